// SPDX-License-Identifier: Apache-2.0
// QR code symbols drawn as monochrome bitmaps, which every page reader shows.
#pragma once

#include <memory>
#include <string_view>

#include "platform/page/page.h"

namespace vta {

struct QrSymbol {
    int modules = 0;  // modules per side, quiet zone not included
    std::shared_ptr<const Dib> dib;
};

// The bytes in byte mode with error correction level M, in the smallest
// version that holds them, as a 1-bit DIB of pixels_per_module pixels per
// module: dark modules black, light ones white, no quiet zone. Empty (no dib)
// when the text is longer than the largest version holds (2331 bytes).
QrSymbol qr_symbol(std::string_view bytes, int pixels_per_module);

}  // namespace vta
