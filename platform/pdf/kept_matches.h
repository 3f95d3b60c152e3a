// SPDX-License-Identifier: Apache-2.0
// The faces fontconfig matched for the page fonts in earlier runs, kept in the
// user's cache folder under fontconfig's view of the fonts and the libraries
// that match: a run that finds them there writes its PDF without starting
// fontconfig, whose start costs a one-invoice PDF run an eighth of its time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vta {

// What a match gave: the font file and face index, or no file at all, and
// what the face lacks that the font asks for.
struct KeptMatch {
    std::string file;  // empty: no face
    unsigned index = 0;
    bool synthetic_bold = false, synthetic_italic = false;
};

// The match kept under key (what was asked of fontconfig), when the fonts
// are as they were then. Not thread-safe: the caller holds its lock.
std::optional<KeptMatch> kept_match(std::string_view key);

// Keeps what fontconfig gave for key.
void keep_match(std::string_view key, const KeptMatch& match);

}  // namespace vta
