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

// What a face's fonts in a document share for the glyphs they draw, the
// streams compressed.
struct Subset {
    const FontFace* face;
    std::vector<std::uint32_t> glyphs;  // in order, the missing glyph first
    std::string program;                // the subset font program; empty when none could be read
    std::size_t length = 0;             // the program uncompressed
    std::string tag;                    // the six letters before the font's name; empty for a whole font
    std::string widths, glyph_set;
};

// What one font's codes are: the code map to glyph numbers and the one to
// characters, compressed.
struct Encoding {
    std::array<std::uint32_t, 256> glyph;
    std::array<char32_t, 256> shows;
    std::bitset<256> used;
    std::string name;  // the code map's, the same for the same codes
    std::string cmap, unicode;
};

// The tables a PDF reader does not use: layout, kerning, signatures, hinting data.
constexpr hb_tag_t kDropped[] = {
    HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'), HB_TAG('J', 'S', 'T', 'F'),
    HB_TAG('B', 'A', 'S', 'E'), HB_TAG('M', 'A', 'T', 'H'), HB_TAG('k', 'e', 'r', 'n'), HB_TAG('D', 'S', 'I', 'G'),
    HB_TAG('L', 'T', 'S', 'H'), HB_TAG('V', 'D', 'M', 'X'), HB_TAG('h', 'd', 'm', 'x'), HB_TAG('g', 'a', 's', 'p'),
};

constexpr const char* kSystemInfo = "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>";

void put_hex(std::string& out, std::uint32_t v, int digits) {
    char hex[12];
    std::snprintf(hex, sizeof hex, "%0*X", digits, v);
    out += hex;
}

void put_unicode(std::string& out, char32_t u) {
    if (u > 0xFFFF) {
        put_hex(out, 0xD800 + ((u - 0x10000) >> 10), 4);
        put_hex(out, 0xDC00 + ((u - 0x10000) & 0x3FF), 4);
    } else {
        put_hex(out, u, 4);
    }
}

// Six letters, the same for the same values, different for others.
class Tag {
public:
    void mix(std::uint64_t v) { h_ = (h_ ^ v) * 1099511628211ull; }
    std::string letters() const {
        std::string s;
        for (std::uint64_t h = h_; s.size() < 6; h /= 26) s += static_cast<char>('A' + h % 26);
        return s;
    }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

// A code map of one-byte codes: runs of codes whose targets follow each other
// as ranges, the rest one by one, in the blocks of at most 100 that a map holds.
// target(c) is the target of code c; follows(c) whether c's follows c - 1's.
template <class Target, class Follows>
void put_codes(std::string& out, const std::bitset<256>& codes, const char* kind, Target target, Follows follows) {
    struct Run {
        unsigned first, last;
    };
    std::vector<Run> ranges, singles;
    for (unsigned c = 0; c < 256;) {
        if (!codes[c]) {
            ++c;
            continue;
        }
        unsigned last = c;
        while (last + 1 < 256 && codes[last + 1] && follows(last + 1)) ++last;
        (last > c ? ranges : singles).push_back({c, last});
        c = last + 1;
    }
    const auto block = [&](const std::vector<Run>& runs, const std::string& name, bool range) {
        for (std::size_t at = 0; at < runs.size(); at += 100) {
            const std::size_t n = std::min<std::size_t>(100, runs.size() - at);
            put_int(out, static_cast<long long>(n));
            out += " begin" + name + "\n";
            for (std::size_t i = at; i < at + n; ++i) {
                out += '<';
                put_hex(out, runs[i].first, 2);
                out += '>';
                if (range) {
                    out += '<';
                    put_hex(out, runs[i].last, 2);
                    out += '>';
                }
                target(out, runs[i].first);
                out += '\n';
            }
            out += "end" + name + "\n";
        }
    };
    block(ranges, std::string(kind) + "range", true);
    block(singles, std::string(kind) + "char", false);
}

std::string code_map(const std::string& name, int type, const std::string& codes) {
    return "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n" + std::string(kSystemInfo) +
           "def\n/CMapName/" + name + " def\n/CMapType " + std::to_string(type) +
           " def\n" + (type == 1 ? "/WMode 0 def\n" : "") + "1 begincodespacerange\n<00><FF>\nendcodespacerange\n" +
           codes + "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
}

std::shared_ptr<const Encoding> make_encoding(const PdfFonts::Font& f) {
    auto e = std::make_shared<Encoding>();
    e->glyph = f.glyph;
    e->shows = f.shows;
    e->used = f.used;
    Tag tag;
    for (unsigned c = 0; c < 256; ++c)
        if (f.used[c]) tag.mix(c << 24 ^ f.glyph[c]), tag.mix(f.shows[c]);
    e->name = "Bytes-" + tag.letters();
    std::string glyphs;
    put_codes(
        glyphs, f.used, "cid",
        [&](std::string& out, unsigned c) {
            out += ' ';
            put_int(out, f.glyph[c]);
        },
        [&](unsigned c) { return f.glyph[c] == f.glyph[c - 1] + 1; });
    flate(code_map(e->name, 1, glyphs), e->cmap);
    // The missing glyph shows no character.
    std::bitset<256> showing;
    for (unsigned c = 0; c < 256; ++c) showing[c] = f.used[c] && f.shows[c] != 0;
    std::string characters;
    put_codes(
        characters, showing, "bf",
        [&](std::string& out, unsigned c) {
            out += '<';
            put_unicode(out, f.shows[c]);
            out += '>';
        },
        // A range steps the last byte of its character only.
        [&](unsigned c) {
            return f.shows[c] <= 0xFFFF && f.shows[c - 1] <= 0xFFFF && f.shows[c] == f.shows[c - 1] + 1 &&
                   (f.shows[c] & 0xFF) != 0;
        });
    flate(code_map("Adobe-Identity-UCS", 2, characters), e->unicode);
    return e;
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

// The subset keeps every glyph at its number, so that the code maps take
// codes to the glyph numbers of the face. A face that HarfBuzz cannot subset
// goes in whole.
std::shared_ptr<const Subset> make_subset(const FontFace& face, const std::vector<std::uint32_t>& glyphs) {
    auto s = std::make_shared<Subset>();
    s->face = &face;
    s->glyphs = glyphs;
    s->widths = widths(face, glyphs);

    hb_face_t* subset = nullptr;
    // The glyphs the subset holds: those drawn and the parts of composite
    // glyphs that the subsetter keeps with them; every glyph of a whole font.
    std::vector<bool> kept(face.glyph_count(), true);
    if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
        hb_set_t* keep = hb_subset_input_glyph_set(input);
        for (const std::uint32_t g : glyphs) hb_set_add(keep, g);
        hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
        for (const hb_tag_t t : kDropped) hb_set_add(dropped, t);
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
        if (hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(face.hb_face(), input)) {
            subset = hb_subset_plan_execute_or_fail(plan);
            if (subset) {
                const hb_map_t* numbers = hb_subset_plan_old_to_new_glyph_mapping(plan);
                for (std::uint32_t g = 0; g < kept.size(); ++g) kept[g] = hb_map_has(numbers, g);
            }
            hb_subset_plan_destroy(plan);
        }
        hb_subset_input_destroy(input);
    }
    // One bit per glyph number, the highest bit first, up to the last glyph held.
    std::uint32_t last = 0;
    for (std::uint32_t g = 0; g < kept.size(); ++g)
        if (kept[g]) last = g;
    std::string bits(last / 8 + 1, '\0');
    for (std::uint32_t g = 0; g <= last; ++g)
        if (kept[g]) bits[g / 8] = static_cast<char>(bits[g / 8] | (0x80 >> (g % 8)));
    flate(bits, s->glyph_set);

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
    Tag tag;
    for (const char c : face.postscript_name()) tag.mix(static_cast<unsigned char>(c));
    for (const std::uint32_t g : glyphs) tag.mix(g);
    s->tag = tag.letters();
    return s;
}

// Subsets and code maps made lately: per-invoice PDFs of one run mostly use
// the same glyphs and codes. Each caller's lambdas make it a cache of its own.
template <class T, class Same, class Make>
std::shared_ptr<const T> made_lately(Same same, Make make) {
    static std::mutex mutex;
    static std::deque<std::shared_ptr<const T>> made;
    {
        const std::lock_guard lock(mutex);
        for (const auto& m : made)
            if (same(*m)) return m;
    }
    auto m = make();
    const std::lock_guard lock(mutex);
    made.push_front(m);
    if (made.size() > 128) made.pop_back();
    return m;
}

void write_encoding(PdfFile& pdf, const PdfFonts::Font& f, const std::string& name, std::uint32_t cid_font) {
    const auto e = made_lately<Encoding>(
        [&](const Encoding& m) { return m.used == f.used && m.glyph == f.glyph && m.shows == f.shows; },
        [&] { return make_encoding(f); });
    const std::uint32_t cmap = pdf.reserve(), unicode = pdf.reserve();
    std::string& t = pdf.begin(f.object);
    t += "<</Type/Font/Subtype/Type0/BaseFont" + name + "/Encoding ";
    put_int(t, cmap);
    t += " 0 R/DescendantFonts[";
    put_int(t, cid_font);
    t += " 0 R]/ToUnicode ";
    put_int(t, unicode);
    t += " 0 R>>";
    pdf.end();
    pdf.stream(cmap, "/Type/CMap/CMapName/" + e->name + kSystemInfo + "/WMode 0", e->cmap, true);
    pdf.stream(unicode, "", e->unicode, true);
}

// The fonts of one face: their shared subset and each one's codes.
void write_face(PdfFile& pdf, const std::vector<const PdfFonts::Font*>& fonts) {
    std::vector<std::uint32_t> glyphs{0};
    for (const PdfFonts::Font* f : fonts)
        for (unsigned c = 0; c < 256; ++c)
            if (f->used[c]) glyphs.push_back(f->glyph[c]);
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    const FontFace& face = *fonts.front()->face;
    const auto subset = made_lately<Subset>([&](const Subset& m) { return m.face == &face && m.glyphs == glyphs; },
                                            [&] { return make_subset(face, glyphs); });
    const bool embedded = subset->length > 0;
    const std::uint32_t cid_font = pdf.reserve(), descriptor = pdf.reserve(), program = pdf.reserve(),
                        cid_set = pdf.reserve();
    const std::string name = "/" + (subset->tag.empty() ? "" : subset->tag + "+") + face.postscript_name();
    for (const PdfFonts::Font* f : fonts) write_encoding(pdf, *f, name, cid_font);

    std::string& c = pdf.begin(cid_font);
    c += face.cff() ? "<</Type/Font/Subtype/CIDFontType0" : "<</Type/Font/Subtype/CIDFontType2/CIDToGIDMap/Identity";
    c += "/BaseFont" + name + kSystemInfo + "/FontDescriptor ";
    put_int(c, descriptor);
    c += " 0 R/DW 0/W" + subset->widths + ">>";
    pdf.end();

    const FontFace::Metrics& m = face.metrics();
    std::string& d = pdf.begin(descriptor);
    // Symbolic: the codes are the document's own, not a standard encoding.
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
    pdf.stream(cid_set, "", subset->glyph_set, true);
}

}  // namespace

PdfFonts::Font& PdfFonts::add(const FontFace& face, PdfFile& pdf) {
    Font& f = fonts_.emplace_back();
    f.face = &face;
    f.object = pdf.reserve();
    return f;
}

PdfFonts::Code PdfFonts::code(const FontFace& face, std::uint32_t glyph, char32_t shows, unsigned char preferred,
                              PdfFile& pdf) {
    const Drawn drawn{&face, glyph, shows};
    if (const auto it = codes_.find(drawn); it != codes_.end()) return it->second;
    const auto take = [&](std::size_t k, unsigned c) {
        Font& f = fonts_[k];
        f.used.set(c);
        f.glyph[c] = glyph;
        f.shows[c] = shows;
        return codes_[drawn] = Code{static_cast<int>(k), static_cast<unsigned char>(c)};
    };
    // The code preferred, in the first of the face's fonts where it is free ...
    for (std::size_t k = 0; k < fonts_.size(); ++k)
        if (fonts_[k].face == &face && !fonts_[k].used[preferred]) return take(k, preferred);
    // ... else a code still free ...
    for (std::size_t k = 0; k < fonts_.size(); ++k)
        if (fonts_[k].face == &face && !fonts_[k].used.all())
            for (unsigned c = 0; c < 256; ++c)
                if (!fonts_[k].used[c]) return take(k, c);
    // ... else a further font of the face.
    add(face, pdf);
    return take(fonts_.size() - 1, preferred);
}

void PdfFonts::include_ascii(const FontFace& face, PdfFile& pdf) {
    if (std::find(with_ascii_.begin(), with_ascii_.end(), &face) != with_ascii_.end()) return;
    with_ascii_.push_back(&face);
    for (unsigned char b = 0x21; b < 0x7F; ++b)
        if (const std::uint32_t g = face.byte_glyph(b); g != 0) code(face, g, b, b, pdf);
}

void PdfFonts::write(PdfFile& pdf) const {
    std::vector<const FontFace*> faces;
    for (const Font& f : fonts_)
        if (std::find(faces.begin(), faces.end(), f.face) == faces.end()) faces.push_back(f.face);
    for (const FontFace* face : faces) {
        std::vector<const Font*> of_face;
        for (const Font& f : fonts_)
            if (f.face == face) of_face.push_back(&f);
        write_face(pdf, of_face);
    }
}

}  // namespace vta
