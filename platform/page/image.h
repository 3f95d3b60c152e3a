// SPDX-License-Identifier: Apache-2.0
// Picture files (the logo) turned into the DIB that a page image holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/page/page.h"

namespace vta {

// A logo is a picture of some hundred kilobytes; a file larger than this is
// not read at all.
inline constexpr long long kLargestPictureFile = 32LL << 20;

// A decoded picture: rows of blue, green, red bytes, top row first, no padding.
struct DecodedPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgr;
};

// What reads the bytes of a BMP, PNG or JPEG file: the drawing system's.
class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // Decodes the picture, turned as its file says, shrunk smoothly to fit
    // within the bounds (in pixels) keeping its proportions, transparent parts
    // on white; false when the bytes are no picture it can read.
    virtual bool decode(std::string_view bytes, int max_width_px, int max_height_px, DecodedPicture& out) const = 0;
};

// Installed once, before any picture is read, by the room that draws; it must
// live as long as the process.
void set_picture_decoder(const PictureDecoder& decoder);

// Decodes a BMP, PNG or JPEG file, shrinks it smoothly to fit within the
// bounds (in pixels; 0 or less: no bound) keeping its proportions, and makes a
// 24-bit bottom-up DIB of it, transparent parts on white. Only a regular file
// of at most kLargestPictureFile bytes is read, and it is opened without
// waiting, so a FIFO or a device named as a picture never holds the run up.
// An error when the file cannot be read as a picture: its message says why in
// Spanish (UTF-8, naming the file, to follow a sentence of the caller's), its
// subject is the file. path is a Windows-1252 name, as every file name inside
// the module.
Result<std::shared_ptr<const Dib>> load_dib(const std::string& path, int max_width_px, int max_height_px);

}  // namespace vta
