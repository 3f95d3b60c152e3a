// SPDX-License-Identifier: Apache-2.0
// The fonts of a PDF: each face a document draws with, as a composite font
// whose codes are the face's glyph numbers, embedded at the document's end as
// a subset of the glyphs it used, with the widths of the font program, a
// descriptor of its real metrics and the characters each glyph shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pdf/font_face.h"
#include "platform/pdf/pdf_file.h"

namespace vta {

class PdfFonts {
public:
    struct Font {
        const FontFace* face;
        std::uint32_t object;         // the font dictionary, written at the end
        std::vector<char32_t> shows;  // by glyph: the character it shows; 0 for a glyph not used
        bool ascii = false;           // holds every printable ASCII character
    };

    // The document's font for face (its resource is /F<index>), added on first use.
    Font& font(const FontFace& face, PdfFile& pdf);
    // Adds every printable ASCII character to the font of a page font's own
    // face: the per-invoice PDFs of a run then mostly use the same glyphs, and
    // the same subset serves them all.
    static void include_ascii(Font& font);
    const std::vector<Font>& fonts() const { return fonts_; }

    // Writes every font with its parts.
    void write(PdfFile& pdf) const;

private:
    std::vector<Font> fonts_;
};

}  // namespace vta
