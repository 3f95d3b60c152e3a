// A page's draw operations as the content stream of a PDF page, in the page's
// own thousandths of an inch with y down, as the page holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/page/page.h"

namespace vta {

class PdfFile;
class PdfFonts;

// What the contents name and the document holds once: the image XObject
// of a bitmap (its resource is /I<number>).
class PdfImages {
public:
    virtual ~PdfImages() = default;
    virtual int image(const std::shared_ptr<const Dib>& dib) = 0;
};

// Appends the contents of page to out: its fonts are added to fonts (new ones
// reserved in pdf), its bitmaps to images.
void page_content(const Page& page, PdfFonts& fonts, PdfImages& images, PdfFile& pdf, std::string& out);

}  // namespace vta
