// SPDX-License-Identifier: Apache-2.0
// The device-independent bitmap a page holds (a BMP file without its file
// header): made from picture pixels, and read back into pixels for a PDF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/page/page.h"

namespace vta {

inline constexpr std::size_t kDibHeaderBytes = 40;  // BITMAPINFOHEADER

// A 24-bit bottom-up DIB of width x height pixels given as rows of blue,
// green, red bytes, top row first, row_bytes apart.
std::shared_ptr<const Dib> make_dib(int width, int height, const std::uint8_t* bgr, std::size_t row_bytes);

struct RgbPixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // red, green, blue per pixel, top row first, no padding
};

// The pixels of an uncompressed DIB of 1, 4, 8, 16, 24 or 32 bits per pixel,
// bottom-up or top-down; nothing for any other kind or for one whose bytes
// fall short of what its header says.
std::optional<RgbPixels> dib_pixels(const Dib& dib);

}  // namespace vta
