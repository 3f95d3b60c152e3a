// Reads a 16-bit Windows metafile back into a page: text, lines and bitmaps.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/page/page.h"

namespace vta {

// Fills out from the metafile. Records that draw nothing a page holds are
// skipped. Malformed or truncated input yields false and a message in Spanish
// in error (UTF-8, for a person to read); out is then empty.
bool read_wmf(std::span<const std::uint8_t> bytes, Page& out, std::string& error);
// path is a Windows-1252 name, as every file name inside the module; error
// names it in UTF-8 like the rest of its text.
bool read_wmf_file(const std::string& path, Page& out, std::string& error);

}  // namespace vta
