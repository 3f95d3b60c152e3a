// Flate compression (the zlib format PDF streams use) through libdeflate.
#pragma once

#include <string>
#include <string_view>

namespace vta {

// The level PDF streams are compressed at: measured on invoice pages, higher
// levels cost several times the time for a few percent of size.
inline constexpr int kFlateLevel = 6;

// Compresses bytes into out, replacing what it held.
void flate(std::string_view bytes, std::string& out, int level = kFlateLevel);

}  // namespace vta
