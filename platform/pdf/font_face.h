// SPDX-License-Identifier: Apache-2.0
// The font files behind the page fonts, as fontconfig finds them, loaded with
// HarfBuzz for what a PDF needs of them: glyphs, widths, metrics and the font
// program to embed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/page/page.h"

struct hb_face_t;
struct hb_font_t;

namespace vta {

class FontFace {
public:
    // nullptr when the file cannot be read as a font.
    static std::unique_ptr<FontFace> load(const std::string& file, unsigned index);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The glyph of a character; 0 (the missing glyph) when the face has none.
    std::uint32_t glyph(char32_t u) const;
    // Advance width in thousandths of the em, as the font program gives it.
    int width(std::uint32_t glyph) const;
    // The glyph and width of each Windows-1252 byte, looked up once.
    std::uint32_t byte_glyph(unsigned char b) const { return byte_glyph_[b]; }
    int byte_width(unsigned char b) const { return byte_width_[b]; }

    // Metrics in thousandths of the em, y up from the baseline.
    struct Metrics {
        int ascent = 0, descent = 0, cap_height = 0;
        int bbox[4] = {};  // xmin ymin xmax ymax
        double italic_angle = 0;
        int underline_offset = 0, underline_size = 0;
        bool fixed_pitch = false;
        int weight_class = 400;  // 100 to 900
    };
    const Metrics& metrics() const { return metrics_; }
    const std::string& postscript_name() const { return postscript_name_; }
    // The outlines are CFF (an OpenType .otf) rather than TrueType.
    bool cff() const { return cff_; }
    unsigned glyph_count() const { return glyph_count_; }
    // The bytes of a table of the font ("head", "CFF "); empty when it has none.
    std::string table(std::string_view tag) const;
    hb_face_t* hb_face() const { return face_; }
    const std::string& file() const { return file_; }

private:
    FontFace() = default;
    std::string file_;
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    unsigned upem_ = 1000, glyph_count_ = 0;
    bool cff_ = false;
    Metrics metrics_;
    std::string postscript_name_;
    std::uint32_t byte_glyph_[256] = {};
    std::int16_t byte_width_[256] = {};
};

// A page font as the face that draws it, and what has to be made up because
// the face lacks it: a bold or italic that fontconfig has no face for.
struct ResolvedFont {
    const FontFace* face = nullptr;  // nullptr when no font file is found at all
    bool synthetic_bold = false, synthetic_italic = false;
};

// The face fontconfig matches for the font's name, weight and slant, the one Qt
// draws the font with ("Garamond" looked for as Garamond Lining first).
// Cached for the life of the process; thread-safe.
ResolvedFont resolve_font(const FontSpec& font);

// A face that has u, for a character that the font's face lacks, the closest
// to the font's name that fontconfig knows; nullptr when no face has it.
const FontFace* face_with(const FontSpec& font, char32_t u);

}  // namespace vta
