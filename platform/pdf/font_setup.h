// SPDX-License-Identifier: Apache-2.0
// fontconfig's view of the fonts, as text: two views alike mean that
// fontconfig would find the same faces, so what it found in an earlier run
// may stand for what it would find now.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vta {

// Every configuration file fontconfig read and every one it looked for, its
// configuration and font folders and every font file, each by its identity.
// Initialises fontconfig, once per process.
const std::string& font_setup();

// Whether a font_setup() of an earlier process still holds: each file it names
// is as it was then. Only looks at the files, so fontconfig stays asleep.
bool font_setup_holds(const std::string& earlier);

// The head of a cache file whose contents stand on the fonts: the libraries it
// is made under and fontconfig's view (font_setup(), kept in fonts when empty).
std::string font_setup_head(const std::string& libraries, std::string& fonts);
// The fonts' view of the head at at, when it was made under these libraries
// and still holds, at moved past it; nullopt otherwise.
std::optional<std::string> take_font_setup_head(const std::string& bytes, std::size_t& at,
                                                const std::string& libraries);

}  // namespace vta
