// SPDX-License-Identifier: Apache-2.0
// The fonts of a PDF: each face a document draws with, as composite fonts of
// one-byte codes (a code is mostly the Windows-1252 byte it draws, so that a
// text's string reads as the text), whose embedded code map takes each code
// to a glyph number of the face. A face's fonts share its subset, embedded at
// the document's end with the glyphs it used, the widths of the font program,
// a descriptor of its real metrics and the characters each code shows.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/pdf/font_face.h"
#include "platform/pdf/pdf_file.h"

namespace vta {

class PdfFonts {
public:
    struct Font {
        const FontFace* face = nullptr;
        std::uint32_t object = 0;                // the font dictionary, written at the end
        std::array<std::uint32_t, 256> glyph{};  // by code: the glyph it draws
        std::array<char32_t, 256> shows{};       // by code: the character; 0 for none (the missing glyph)
        std::bitset<256> used;                   // the codes given out
    };
    // Where a glyph is drawn: the font's resource /F<font> and the code in it.
    struct Code {
        int font;
        unsigned char code;
    };

    // The font and code that draw glyph of face showing the character shows:
    // the ones given before, else preferably the code preferred; a face whose
    // codes are all taken gets a further font. Fonts are added, their objects
    // reserved in pdf, on first use.
    Code code(const FontFace& face, std::uint32_t glyph, char32_t shows, unsigned char preferred, PdfFile& pdf);
    // Gives every printable ASCII character its code in the first font of a
    // page font's own face: the per-invoice PDFs of a run then mostly use the
    // same glyphs and codes, and the same subset serves them all.
    void include_ascii(const FontFace& face, PdfFile& pdf);
    const std::vector<Font>& fonts() const { return fonts_; }

    // Writes every font with its parts.
    void write(PdfFile& pdf) const;

private:
    Font& add(const FontFace& face, PdfFile& pdf);
    using Drawn = std::tuple<const FontFace*, std::uint32_t, char32_t>;
    std::vector<Font> fonts_;
    std::map<Drawn, Code> codes_;  // every code given out
    std::vector<const FontFace*> with_ascii_;
};

}  // namespace vta
