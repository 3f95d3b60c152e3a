// What a PDF says about itself, for the archive: title, author, subject and
// the dates, in the document information and in the XMP metadata, which
// PDF/A-1b requires to agree.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace vta {

struct PdfInfo {
    std::string title, author, subject, creator;  // UTF-8
    bool pdf_a = false;                            // declares PDF/A-1b in the metadata
};

// The PDF (whole, as the PDF engine made it) with the information set, keeping
// its creation date and producer. An error naming the file (shown, UTF-8) when
// it cannot be read back.
Result<std::string> pdf_with_info(std::string_view pdf, const PdfInfo& info, const std::string& shown);

}  // namespace vta
