// SPDX-License-Identifier: Apache-2.0
#include "platform/pdf/pdf_font.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/pdf/deflate.h"

namespace vta {

namespace {

// What a font of a document is made of for the glyphs it used and the
// characters they show, the streams compressed.
struct Subset {
    const FontFace* face;
    std::vector<std::uint32_t> glyphs;  // in order, the missing glyph first
    std::vector<char32_t> shows;        // by the glyphs' order
    std::string program;                // the subset font program; empty when none could be read
    std::size_t length = 0;             // the program uncompressed
    std::string tag;                    // the six letters before the font's name; empty for a whole font
    std::string widths, unicode, glyph_set;
};

// The tables a PDF reader does not use: layout, kerning, signatures, hinting data.
constexpr hb_tag_t kDropped[] = {
    HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'), HB_TAG('J', 'S', 'T', 'F'),
    HB_TAG('B', 'A', 'S', 'E'), HB_TAG('M', 'A', 'T', 'H'), HB_TAG('k', 'e', 'r', 'n'), HB_TAG('D', 'S', 'I', 'G'),
    HB_TAG('L', 'T', 'S', 'H'), HB_TAG('V', 'D', 'M', 'X'), HB_TAG('h', 'd', 'm', 'x'), HB_TAG('g', 'a', 's', 'p'),
};

void put_hex4(std::string& out, std::uint32_t v) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", v & 0xFFFF);
    out += hex;
}

// The character of each glyph, for readers that extract the text.
std::string to_unicode(const std::vector<std::uint32_t>& glyphs, const std::vector<char32_t>& shows) {
    std::string cmap =
        "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
        "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    // The missing glyph shows no character.
    for (std::size_t at = 1; at < glyphs.size(); at += 100) {
        const std::size_t n = std::min<std::size_t>(100, glyphs.size() - at);
        put_int(cmap, static_cast<long long>(n));
        cmap += " beginbfchar\n";
        for (std::size_t i = at; i < at + n; ++i) {
            const char32_t u = shows[i];
            cmap += '<';
            put_hex4(cmap, glyphs[i]);
            cmap += "><";
            if (u > 0xFFFF) {
                put_hex4(cmap, 0xD800 + ((u - 0x10000) >> 10));
                put_hex4(cmap, 0xDC00 + ((u - 0x10000) & 0x3FF));
            } else {
                put_hex4(cmap, u);
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    return cmap;
}

// The widths of the glyphs used, in runs of consecutive numbers.
std::string widths(const FontFace& face, const std::vector<std::uint32_t>& glyphs) {
    std::string w = "[";
    for (std::size_t i = 0; i < glyphs.size();) {
        put_int(w, glyphs[i]);
        w += '[';
        std::size_t j = i;
        do {
            if (j > i) w += ' ';
            put_int(w, face.width(glyphs[j]));
            ++j;
        } while (j < glyphs.size() && glyphs[j] == glyphs[j - 1] + 1);
        w += ']';
        i = j;
    }
    return w + "]";
}

// The subset keeps every glyph at its number, so the codes of the page
// contents stay the glyph numbers of the face. A face that HarfBuzz cannot
// subset goes in whole.
std::shared_ptr<const Subset> make_subset(const FontFace& face, const std::vector<std::uint32_t>& glyphs,
                                          const std::vector<char32_t>& shows) {
    auto s = std::make_shared<Subset>();
    s->face = &face;
    s->glyphs = glyphs;
    s->shows = shows;
    s->widths = widths(face, glyphs);
    flate(to_unicode(glyphs, shows), s->unicode);
    // One bit per glyph number, the highest bit first: the glyphs the subset holds.
    std::string bits((glyphs.back() + 8) / 8, '\0');
    for (const std::uint32_t g : glyphs) bits[g / 8] = static_cast<char>(bits[g / 8] | (0x80 >> (g % 8)));
    flate(bits, s->glyph_set);

    hb_face_t* subset = nullptr;
    if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
        hb_set_t* keep = hb_subset_input_glyph_set(input);
        for (const std::uint32_t g : glyphs) hb_set_add(keep, g);
        hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
        for (const hb_tag_t t : kDropped) hb_set_add(dropped, t);
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
        subset = hb_subset_or_fail(face.hb_face(), input);
        hb_subset_input_destroy(input);
    }
    hb_face_t* program = subset ? subset : hb_face_reference(face.hb_face());
    // A CFF program goes in bare, without its OpenType wrapping.
    hb_blob_t* blob = face.cff() ? hb_face_reference_table(program, HB_TAG('C', 'F', 'F', ' '))
                                 : hb_face_reference_blob(program);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    s->length = length;
    flate(std::string_view(data ? data : "", data ? length : 0), s->program);
    hb_blob_destroy(blob);
    hb_face_destroy(program);
    if (!subset) return s;
    // The tag is the same for the same glyphs of the same face, different for others.
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const char c : face.postscript_name()) mix(static_cast<unsigned char>(c));
    for (const std::uint32_t g : glyphs) mix(g);
    for (int i = 0; i < 6; ++i, h /= 26) s->tag += static_cast<char>('A' + h % 26);
    return s;
}

// Subsets made lately: per-invoice PDFs of one run mostly use the same glyphs.
std::shared_ptr<const Subset> subset_of(const FontFace& face, const std::vector<std::uint32_t>& glyphs,
                                        const std::vector<char32_t>& shows) {
    static std::mutex mutex;
    static std::deque<std::shared_ptr<const Subset>> made;
    {
        const std::lock_guard lock(mutex);
        for (const auto& s : made)
            if (s->face == &face && s->glyphs == glyphs && s->shows == shows) return s;
    }
    auto s = make_subset(face, glyphs, shows);
    const std::lock_guard lock(mutex);
    made.push_front(s);
    if (made.size() > 128) made.pop_back();
    return s;
}

void write_font(PdfFile& pdf, const PdfFonts::Font& f) {
    std::vector<std::uint32_t> glyphs{0};
    std::vector<char32_t> shows{0};
    for (std::uint32_t g = 1; g < f.shows.size(); ++g)
        if (f.shows[g]) {
            glyphs.push_back(g);
            shows.push_back(f.shows[g]);
        }
    const FontFace& face = *f.face;
    const auto subset = subset_of(face, glyphs, shows);
    const bool embedded = subset->length > 0;
    const std::uint32_t cid_font = pdf.reserve(), descriptor = pdf.reserve(), program = pdf.reserve(),
                        unicode = pdf.reserve(), cid_set = pdf.reserve();
    const std::string name = "/" + (subset->tag.empty() ? "" : subset->tag + "+") + face.postscript_name();

    std::string& t = pdf.begin(f.object);
    t += "<</Type/Font/Subtype/Type0/BaseFont" + name + "/Encoding/Identity-H/DescendantFonts[";
    put_int(t, cid_font);
    t += " 0 R]/ToUnicode ";
    put_int(t, unicode);
    t += " 0 R>>";
    pdf.end();

    std::string& c = pdf.begin(cid_font);
    c += face.cff() ? "<</Type/Font/Subtype/CIDFontType0" : "<</Type/Font/Subtype/CIDFontType2/CIDToGIDMap/Identity";
    c += "/BaseFont" + name + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ";
    put_int(c, descriptor);
    c += " 0 R/DW 0/W" + subset->widths + ">>";
    pdf.end();

    const FontFace::Metrics& m = face.metrics();
    std::string& d = pdf.begin(descriptor);
    // Symbolic: the codes are glyph numbers, not a standard encoding.
    const int flags = 4 | (m.fixed_pitch ? 1 : 0) | (m.italic_angle != 0 ? 64 : 0);
    const double weight = (m.weight_class - 50) / 900.0;
    d += "<</Type/FontDescriptor/FontName" + name + "/Flags ";
    put_int(d, flags);
    d += "/FontBBox[";
    put_ints(d, {m.bbox[0], m.bbox[1], m.bbox[2], m.bbox[3]});
    d += "]/ItalicAngle ";
    put_real(d, m.italic_angle);
    d += "/Ascent ";
    put_int(d, m.ascent);
    d += "/Descent ";
    put_int(d, m.descent);
    d += "/CapHeight ";
    put_int(d, m.cap_height);
    // No font program states its stem width; this estimate from the weight class is customary.
    d += "/StemV ";
    put_int(d, std::lround(10 + 220 * weight * weight));
    if (embedded) {
        d += face.cff() ? "/FontFile3 " : "/FontFile2 ";
        put_int(d, program);
        d += " 0 R";
    }
    d += "/CIDSet ";
    put_int(d, cid_set);
    d += " 0 R>>";
    pdf.end();

    // Without a program (the file became unreadable) the reader substitutes a face.
    std::string entries = face.cff() ? "/Subtype/CIDFontType0C" : "/Length1 ";
    if (!face.cff()) put_int(entries, static_cast<long long>(subset->length));
    pdf.stream(program, entries, subset->program, embedded);
    pdf.stream(unicode, "", subset->unicode, true);
    pdf.stream(cid_set, "", subset->glyph_set, true);
}

}  // namespace

PdfFonts::Font& PdfFonts::font(const FontFace& face, PdfFile& pdf) {
    for (Font& f : fonts_)
        if (f.face == &face) return f;
    return fonts_.emplace_back(Font{&face, pdf.reserve(), std::vector<char32_t>(face.glyph_count(), 0)});
}

void PdfFonts::include_ascii(Font& font) {
    for (unsigned char b = 0x21; b < 0x7F; ++b)
        if (const std::uint32_t g = font.face->byte_glyph(b); g != 0 && !font.shows[g]) font.shows[g] = b;
    font.ascii = true;
}

void PdfFonts::write(PdfFile& pdf) const {
    for (const Font& f : fonts_) write_font(pdf, f);
}

}  // namespace vta
