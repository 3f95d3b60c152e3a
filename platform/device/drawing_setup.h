// SPDX-License-Identifier: Apache-2.0
// What decides the advance widths and the pixels Qt gives on this machine,
// besides the fonts fontconfig finds (pdf/font_setup.h): two texts alike mean
// that measuring or decoding again would give the same integers.
#pragma once

#include <string>

namespace vta {

// The libraries and environment of drawing_libraries(), Qt's version, its
// image format plugins and the Qt platform that would do the work. Opens no font.
std::string picture_setup();

}  // namespace vta
