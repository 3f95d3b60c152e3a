// What a PDF says about itself, for the archive: title, author, subject and
// the dates, in the document information and in the XMP metadata, which
// PDF/A-1b requires to agree. They are appended to the PDF engine's file as an
// incremental update, so that the file is written once, front to back, and
// never held whole in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace vta {

struct PdfInfo {
    std::string title, author, subject, creator;  // UTF-8
    bool pdf_a = false;                            // declares PDF/A-1b in the metadata
};

// What the trailer at the end of a PDF names.
struct PdfTrailer {
    std::uint64_t size = 0;       // one more than the highest object number
    std::uint64_t root = 0;       // the catalog's object number
    std::uint64_t info = 0;       // the document information's object number
    std::string id;               // the /ID array, as written; empty without one
    std::uint64_t startxref = 0;  // where the cross-reference table starts
};

// The trailer that ends tail, the last bytes of a PDF as the PDF engine writes
// it (objects of generation 0); an error naming shown (UTF-8) otherwise.
Result<PdfTrailer> pdf_trailer(std::string_view tail, const std::string& shown);

// The incremental update that completes a PDF of `length` bytes, whose first
// bytes are head (holding its catalog and information dictionary) and last
// bytes tail: a new information dictionary with info and the engine's producer
// and creation date, the XMP metadata stream, the catalog pointing to it, and
// their cross-reference section and trailer. An error naming shown when the
// PDF is not as expected.
Result<std::string> pdf_info_update(std::string_view head, std::string_view tail, std::uint64_t length,
                                    const PdfInfo& info, const std::string& shown);

}  // namespace vta
