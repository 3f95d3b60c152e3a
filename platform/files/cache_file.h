// SPDX-License-Identifier: Apache-2.0
// Files in the user's cache folder ($XDG_CACHE_HOME/vta51, else
// ~/.cache/vta51) for what is slow to work out and comes out the same from run
// to run. A cache only saves time: a file that is missing, torn or of another
// kind reads as none, and one that cannot be written is left unwritten.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vta {

// A 64-bit FNV-1a hash, for names of cache files and their check sums.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t seed = 0xcbf29ce484222325ull);

// The bytes last written under name, when they are whole.
std::optional<std::string> read_cache_file(std::string_view name);

// Replaces the file name with bytes at once: a reader sees the old file or
// the new one whole, never part of it.
void write_cache_file(std::string_view name, std::string_view bytes);

// A text after its length, for the parts of a cache file.
void put_cache_text(std::string& out, std::string_view text);
// The next text put_cache_text wrote at at, moving at past it; nullopt when
// the bytes end first.
std::optional<std::string> take_cache_text(const std::string& bytes, std::size_t& at);

// A file by what changes when it is replaced, rewritten or removed (not by a
// second name given to it, which changes only its ctime): "path<TAB>identity"
// and a line break, "-" for the identity when there is no such file.
std::string file_identity(std::string_view path);

// The loaded libraries that take part in measuring a glyph, matching a font,
// decoding a picture or compressing it (Qt, FreeType, fontconfig, HarfBuzz,
// libpng, libdeflate and the rest, and this runtime), each by its file's identity, and the environment
// they read. What a kept measure stands on beside its own inputs.
std::string drawing_libraries();

}  // namespace vta
