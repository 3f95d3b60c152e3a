// SPDX-License-Identifier: Apache-2.0
// What a PDF says about itself, for the archive: title, author, subject, the
// dates and its language, in the document information (the catalog for the
// language) and in the XMP metadata, which PDF/A-1b requires to agree.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace vta {

struct PdfInfo {
    std::string title, author, subject, creator;  // UTF-8
    bool pdf_a = false;                            // declares PDF/A-1b in the metadata
    std::string language = "es-CO";               // of the texts, as a language tag; empty for none
};

// A moment as a PDF date in local time: D:YYYYMMDDHHmmSS and Z or +HH'mm'.
std::string pdf_date(std::time_t when);
// The same moment as XMP writes it: YYYY-MM-DDTHH:mm:SS and Z or +HH:mm.
std::string xmp_date(std::string_view pdf_date);
// UTF-8 text as a hexadecimal UTF-16BE string, which holds any character.
std::string pdf_text(std::string_view utf8);
// The XMP packet that says what the document information says (created as
// xmp_date gives it, empty for none), and PDF/A-1b conformance when asked.
std::string xmp_packet(const PdfInfo& info, const std::string& producer, const std::string& created);

}  // namespace vta
