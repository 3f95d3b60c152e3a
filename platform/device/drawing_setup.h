// SPDX-License-Identifier: Apache-2.0
// What decides the advance widths and the pixels Qt gives on this machine, as
// one text: two texts alike mean that measuring or decoding again would give
// the same integers, so a measure kept from an earlier run may stand for it.
#pragma once

#include <string>

namespace vta {

// The libraries that measure and decode (Qt, FreeType, fontconfig, libpng and
// the rest, and this runtime), each by its file's identity, the environment
// they read, and the Qt platform that would do the work. Cheap: no fonts are
// opened.
std::string picture_setup();

// picture_setup() and fontconfig's view of the fonts: its configuration files
// and folders, the font folders and every font file, each by its identity.
// Initialises fontconfig (the PDF writer needs it too), once per process.
std::string font_setup();

}  // namespace vta
