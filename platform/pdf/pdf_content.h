// SPDX-License-Identifier: Apache-2.0
// A page's draw operations as the content stream of a PDF page, in the page's
// own thousandths of an inch with y down, as the page holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/result.h"
#include "platform/page/page.h"

namespace vta {

class DrawnTexts;
class PdfFile;
class PdfFonts;

// What the contents name and the document holds once: the image XObject
// of a bitmap (its resource is /I<number>); an error saying why (a phrase to
// follow the page it is on) when the bitmap cannot be read.
class PdfImages {
public:
    virtual ~PdfImages() = default;
    virtual Result<int> image(const std::shared_ptr<const Dib>& dib) = 0;
};

// Appends the contents of page to out: its fonts are added to fonts (new ones
// reserved in pdf), its bitmaps to images. What the page holds and the PDF
// cannot show (a bitmap that cannot be read, a text whose face has no font
// file here) is an error whose message is a phrase saying what it is; the
// first such is told and the rest of the page still drawn. A text drawn before
// in the document where it stands, from the same state, is drawn as it was then.
Result<void> page_content(const Page& page, PdfFonts& fonts, PdfImages& images, PdfFile& pdf, DrawnTexts& drawn,
                          std::string& out);

}  // namespace vta
