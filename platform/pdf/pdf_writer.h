// SPDX-License-Identifier: Apache-2.0
// Pages into a PDF file, written as they come: each page's contents go out
// compressed (in batches on threads of the writer's own, while the next pages are drawn),
// the bitmaps once per document, the fonts (subsets of what the pages used)
// and the document's information at its end. PDF/A-1b when the information asks for it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/files/whole_file.h"
#include "platform/page/page.h"
#include "platform/pdf/pdf_info.h"

namespace vta {

class PdfWriter {
public:
    // Writes into file, already created.
    PdfWriter(WholeFile& file, PdfInfo info);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    void add(const Page& page);
    // Whether a write failed, or a page held what the PDF cannot show, so far;
    // finish tells which.
    bool failed() const;
    // Whether a write failed so far: the file, not a page, is at fault.
    bool write_failed() const;
    // What the document tells of itself, for one known only once its pages are in.
    void set_info(PdfInfo info);
    // Writes what completes the document; the first failure of any write.
    Result<void> finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace vta
