// SPDX-License-Identifier: Apache-2.0
// The names the command's output goes under, checked before the run.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace vta {

// An output name as typed (UTF-8). Refused when it holds a control character
// (a line end would break the list file's lines) or a character that
// Windows-1252, in which the module names its files, cannot write.
Result<void> output_name_ok(std::string_view utf8);

// The files the destination writes from the base (both Windows-1252): each one
// that exists must be a regular file, and none may be the company database.
Result<void> outputs_allowed(std::string_view destino, std::string_view base, const std::string& database);

// The folder of the per-invoice PDFs (Windows-1252) must not hold the company
// database under a name that an invoice's PDF could take.
Result<void> per_invoice_folder_allowed(std::string_view folder, const std::string& database);

// The print file of --pdf (Windows-1252) must be none of the destination's own
// files nor stand in the folder of the per-invoice PDFs: one would replace the other.
Result<void> print_file_apart(std::string_view destino, std::string_view base, std::string_view print_file,
                              std::string_view per_invoice_folder);

}  // namespace vta
