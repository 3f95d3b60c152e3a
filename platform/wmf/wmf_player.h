// SPDX-License-Identifier: Apache-2.0
// Reads a 16-bit Windows metafile back into a page: text, lines and bitmaps.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/base/result.h"
#include "platform/page/page.h"

namespace vta {

// Fills out from the metafile. Records that draw nothing a page holds are
// skipped. Malformed or truncated input is an error whose message says what
// is wrong in Spanish (UTF-8, to follow a sentence of the caller's that names
// the page); out is then empty.
Result<void> read_wmf(std::span<const std::uint8_t> bytes, Page& out);
// path is a Windows-1252 name, as every file name inside the module; the
// error's subject is the file (UTF-8), and a file that cannot be opened or
// read is named in its message too.
Result<void> read_wmf_file(const std::string& path, Page& out);

}  // namespace vta
