// SPDX-License-Identifier: Apache-2.0
// What decides the advance widths and the pixels Qt gives on this machine, as
// text: two texts alike mean that measuring or decoding again would give the
// same integers, so a measure kept from an earlier run may stand for it.
#pragma once

#include <string>

namespace vta {

// The libraries that measure and decode (Qt, FreeType, fontconfig, libpng and
// the rest, and this runtime), each by its file's identity, the environment
// they read, and the Qt platform that would do the work. Opens no font.
std::string picture_setup();

// fontconfig's view of the fonts: every configuration file it read and every
// one it looked for, its configuration and font folders and every font file,
// each by its identity. Initialises fontconfig (which the PDF writer needs
// too), once per process.
const std::string& font_setup();

// Whether a font_setup() of an earlier process still holds: each file it names
// is as it was then. Only looks at the files, so fontconfig stays asleep.
bool font_setup_holds(const std::string& earlier);

}  // namespace vta
