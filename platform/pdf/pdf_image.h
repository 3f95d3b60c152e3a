// SPDX-License-Identifier: Apache-2.0
// The pixels of a PDF: bitmaps as image streams, and the colour profile
// that PDF/A's output intent names.
#pragma once

#include <memory>
#include <string>

#include "platform/page/page.h"

namespace vta {

// A bitmap's pixels as an image stream: 8-bit RGB rows, top first, each row
// filtered as PNG does (a PDF reader undoes that by the stream's predictor
// 15), compressed.
struct ImageStream {
    std::shared_ptr<const Dib> dib;
    int width = 0, height = 0;
    std::string pixels;
};

// The stream of a bitmap; nullptr when it cannot be decoded. Thread-safe.
std::shared_ptr<const ImageStream> image_stream(const std::shared_ptr<const Dib>& dib);

// The sRGB profile (ICC), compressed once.
const std::string& srgb_profile();

}  // namespace vta
