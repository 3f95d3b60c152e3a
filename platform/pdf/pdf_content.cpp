// SPDX-License-Identifier: Apache-2.0
#include "platform/pdf/pdf_content.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/pdf/appender.h"
#include "platform/pdf/drawn_texts.h"
#include "platform/pdf/font_face.h"
#include "platform/pdf/pdf_file.h"
#include "platform/pdf/pdf_font.h"

namespace vta {

namespace {

// The slant of an italic made up from an upright face, as fontconfig gives it.
constexpr double kSyntheticSlant = 0.2;
// The stroke that makes a bold up from a regular face, in ems: it adds about
// the weight that the preview's emboldening adds, side by side with it.
constexpr double kSyntheticBoldStroke = 1.0 / 64;
// How far, in thousandths of an inch, the glyphs may drift from where the
// page puts them before a position correction brings them back: a correction
// at every glyph took two fifths of a page's content.
constexpr double kLargestDrift = 0.5;

void put_colour(Appender& o, std::uint32_t c, std::string_view op) {
    for (int shift = 0; shift <= 16; shift += 8) {
        o.put_real(((c >> shift) & 0xFF) / 255.0);
        o.put(' ');
    }
    o.put(op);
    o.put('\n');
}

class Content {
public:
    Content(const Page& page, PdfFonts& fonts, PdfImages& images, PdfFile& pdf, DrawnTexts& drawn, std::string& out)
        : page_(page), fonts_(fonts), images_(images), pdf_(pdf), o_(out), resolved_(page.fonts.size()), drawn_(drawn) {}

    void begin() {
        o_.put("0.072 0 0 -0.072 0 ");
        o_.put_real(page_.height * 0.072);
        // Lines end square, as the painter draws them.
        o_.put(" cm\n2 J\n");
    }

    void line(const LineOp& l) {
        stroke(0);
        width(1);
        o_.put_ints({l.x1, l.y1});
        o_.put("m ");
        o_.put_ints({l.x2, l.y2});
        o_.put("l S\n");
    }

    void image(const ImageOp& im) {
        if (!im.dib) return;
        const Result<int> n = images_.image(im.dib);
        if (!n) return unplaced(n.error().message);
        const Rect& d = im.dest;
        // The image's unit square, its first row on top, onto the rectangle.
        o_.put("q ");
        o_.put_ints({d.right - d.left, 0, 0, d.top - d.bottom, d.left, d.bottom});
        o_.put("cm/I");
        o_.put_int(*n);
        o_.put(" Do Q\n");
    }

    void box(const FillOp& f) {
        fill(0);
        const Rect& b = f.box;
        o_.put_ints({b.left, b.top, b.right - b.left, b.bottom - b.top});
        o_.put("re f\n");
    }

    void text(const TextOp& t);

    Result<void> placed() const {
        if (unplaced_.empty()) return {};
        return Error{unplaced_, {}};
    }

private:
    void draw(const TextOp& t, std::string_view s, std::span<const std::int16_t> dx, const FontSpec& font_spec,
              const ResolvedFont& r);
    void unplaced(std::string what) {
        if (unplaced_.empty()) unplaced_ = std::move(what);
    }
    void fill(std::uint32_t c) {
        if (c != st_.fill) put_colour(o_, c, "rg");
        st_.fill = c;
    }
    void stroke(std::uint32_t c) {
        if (c != st_.stroke) put_colour(o_, c, "RG");
        st_.stroke = c;
    }
    void width(double w) {
        if (w == st_.width) return;
        o_.put_real(w);
        o_.put(" w\n");
        st_.width = w;
    }
    // The font and size, kept from one text to the next like the colours.
    void select(int font, double size) {
        if (font == st_.font && size == st_.size) return;
        o_.put("/F");
        o_.put_int(font);
        o_.put(' ');
        o_.put_real(size);
        o_.put(" Tf\n");
        st_.font = font;
        st_.size = size;
    }
    // The character spacing, in thousandths of an inch, kept like the font.
    void spacing(double v) {
        if (v == st_.spacing) return;
        o_.put_real(v);
        o_.put(" Tc\n");
        st_.spacing = v;
    }
    void render(int mode) {
        if (mode == st_.render) return;
        o_.put_int(mode);
        o_.put(" Tr\n");
        st_.render = mode;
    }
    // A code inside a literal string, which is never longer than the
    // hexadecimal one: a byte takes one character, or two where it is escaped.
    void code(unsigned char c) {
        // The bytes a literal string escapes: its delimiters, the escape and a carriage return.
        static constexpr std::array<bool, 256> escaped = [] {
            std::array<bool, 256> e{};
            for (const unsigned char c : {'(', ')', '\\', '\r'}) e[c] = true;
            return e;
        }();
        o_.room(2);
        char*& at = o_.next();
        if (escaped[c]) *at++ = '\\';
        *at++ = c == '\r' ? 'r' : static_cast<char>(c);
    }
    // An adjustment between two strings of a text's array.
    void adjustment(long long v) {
        o_.room(kNumberRoom + 2);
        char*& at = o_.next();
        *at++ = ')';
        at = write_int(at, v);
        *at++ = '(';
    }
    const ResolvedFont& resolved(std::uint16_t font) {
        std::optional<ResolvedFont>& r = resolved_[font];
        if (!r) r = resolve_font(page_.fonts[font]);
        return *r;
    }
    // A filled bar across the text, centred at offset (thousandths of the em, up).
    void bar(double x, double y, double length, double size, int offset, int thickness) {
        const double h = std::max(1.0, thickness * size / 1000);
        o_.put_real(x);
        o_.put(' ');
        o_.put_real(y - offset * size / 1000 - h / 2);
        o_.put(' ');
        o_.put_real(length);
        o_.put(' ');
        o_.put_real(h);
        o_.put(" re f\n");
    }

    const Page& page_;
    PdfFonts& fonts_;
    PdfImages& images_;
    PdfFile& pdf_;
    Appender o_;
    std::vector<std::optional<ResolvedFont>> resolved_;  // by page font, looked up on first use
    DrawingState st_;
    DrawnTexts& drawn_;
    std::string unplaced_;  // the first thing of the page left out, or empty
};

long long rounded(double v) { return static_cast<long long>(v < 0 ? v - 0.5 : v + 0.5); }

// The page places each character at whole thousandths of an inch, so that
// within a word every glyph stands off the face's own advance by about the
// same fraction: the mean of it, in hundredths of a thousandth of an inch,
// spaces the glyphs so that few corrections are left.
double mean_spacing(std::string_view s, std::span<const std::int16_t> dx, const FontFace& face, double size) {
    double sum = 0;
    int n = 0;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == ' ' || s[i + 1] == ' ') continue;
        sum += dx[i] - face.byte_width(b) * size / 1000;
        ++n;
    }
    return n == 0 ? 0 : static_cast<double>(rounded(sum / n * 100)) / 100;
}

void Content::text(const TextOp& t) {
    const std::string_view s = page_.text_of(t);
    if (s.find_first_not_of(' ') == std::string_view::npos) return;
    if (t.font >= page_.fonts.size()) return unplaced("un texto sin fuente: «" + cp1252_to_utf8(s) + "»");
    const FontSpec& font_spec = page_.fonts[t.font];
    const auto dx = page_.dx_of(t);
    if (const DrawnText* before = drawn_.find(t.x, t.y); before && before->is(t, s, dx, font_spec, st_)) {
        o_.put(before->bytes);
        st_ = before->after;
        return;
    }
    const ResolvedFont& r = resolved(t.font);
    if (!r.face)
        return unplaced("el texto «" + cp1252_to_utf8(s) + "» en " + cp1252_to_utf8(font_spec.face_name()) +
                        ", y no hay en este equipo ninguna fuente que el PDF pueda incluir");
    DrawnText* const keeper = drawn_.keeper(t.x, t.y);
    const std::size_t from = o_.size();
    const DrawingState state = st_;
    draw(t, s, dx, font_spec, r);
    if (keeper) keeper->keep(t, s, dx, font_spec, state, st_, o_.since(from));
}

void Content::draw(const TextOp& t, std::string_view s, std::span<const std::int16_t> dx, const FontSpec& font_spec,
                   const ResolvedFont& r) {
    const FontFace& face = *r.face;
    const double size = std::max(1, std::abs(static_cast<int>(font_spec.height)));
    const bool given = dx.size() >= s.size();

    fill(font_spec.color);
    if (r.synthetic_bold) {
        stroke(font_spec.color);
        width(size * kSyntheticBoldStroke);
    }
    render(r.synthetic_bold ? 2 : 0);
    // The clip's state ends with it, the font selected within it too.
    const int font_before = st_.font;
    const double size_before = st_.size, spacing_before = st_.spacing;
    if (t.clipped) {
        // Right and bottom edges are outside the rectangle, as in GDI.
        o_.put("q ");
        o_.put_ints({t.clip.left, t.clip.top, t.clip.right - t.clip.left, t.clip.bottom - t.clip.top});
        o_.put("re W n\n");
    }
    o_.put("BT\n");
    int current = -1;  // the font drawing, its resource number
    const FontFace* current_face = nullptr;
    bool first = true, with_ascii = false;
    // Where the next glyph would go by the widths shown so far, and where the
    // page wants it, in thousandths of the em (the unit of widths and adjustments).
    const double em_per_unit = 1000 / size;
    const double largest_drift = kLargestDrift * em_per_unit;
    spacing(given ? mean_spacing(s, dx, face, size) : 0);
    const double spacing_em = st_.spacing * em_per_unit;
    double pen = 0, target = 0;
    // A blank between two glyphs of the face is its space glyph, one byte
    // where a correction by its width took several; the blanks before the
    // first glyph and after the last only move the pen.
    const std::size_t last = s.find_last_not_of(' ');
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        const double advance = given ? dx[i] * em_per_unit : face.byte_width(b);
        if (b == ' ' && (current_face != &face || i > last || face.byte_glyph(b) == 0)) {
            target += advance;
            continue;
        }
        const FontFace* drawn = &face;
        std::uint32_t glyph = face.byte_glyph(b);
        if (glyph == 0) {
            const char16_t u = cp1252_unicode(b);
            if (const FontFace* other = face_with(font_spec, u)) {
                drawn = other;
                glyph = other->glyph(u);
            }
        }
        if (drawn == &face && !with_ascii) {
            fonts_.include_ascii(face, pdf_);
            with_ascii = true;
        }
        // The code is the byte where the font has it free, so that the string reads as the text.
        const char32_t shows = glyph != 0 ? cp1252_unicode(b) : 0;
        PdfFonts::Code coded{current, b};
        if (const auto& f = fonts_.fonts(); current < 0 || f[current].face != drawn || !f[current].used[b] ||
                                             f[current].glyph[b] != glyph || f[current].shows[b] != shows)
            coded = fonts_.code(*drawn, glyph, shows, b, pdf_);
        if (coded.font != current) {
            if (current >= 0) o_.put(")]TJ\n");
            current = coded.font;
            current_face = drawn;
            select(current, size);
            if (first) {
                first = false;
                o_.put("1 0 ");
                o_.put_real(r.synthetic_italic ? kSyntheticSlant : 0);
                o_.put(" -1 ");
                o_.put_ints({t.x, t.y});
                o_.put("Tm\n");
            }
            o_.put("[(");
        }
        // The adjustment that moves the pen to the target, once it has drifted
        // too far; a smaller drift is carried on to the next glyph.
        const long long adjust = std::abs(pen - target) < largest_drift ? 0 : rounded(pen - target);
        if (adjust != 0) {
            adjustment(adjust);
            pen -= static_cast<double>(adjust);
        }
        code(coded.code);
        pen += (drawn == &face ? face.byte_width(b) : drawn->width(glyph)) + spacing_em;
        target += advance;
    }
    o_.put(")]TJ\nET\n");
    const FontFace::Metrics& m = face.metrics();
    const double length = target / em_per_unit;
    if (font_spec.underline) bar(t.x, t.y, length, size, m.underline_offset, m.underline_size);
    if (font_spec.strikeout) bar(t.x, t.y, length, size, m.ascent / 3, m.underline_size);
    if (t.clipped) {
        o_.put("Q\n");
        st_.font = font_before;
        st_.size = size_before;
        st_.spacing = spacing_before;
    }
}

}  // namespace

Result<void> page_content(const Page& page, PdfFonts& fonts, PdfImages& images, PdfFile& pdf, DrawnTexts& drawn,
                          std::string& out) {
    drawn.next_page();
    Content c(page, fonts, images, pdf, drawn, out);
    c.begin();
    for (const DrawOp& op : page.ops)
        std::visit(Overloaded{[&](const TextOp& t) { c.text(t); }, [&](const LineOp& l) { c.line(l); },
                              [&](const ImageOp& im) { c.image(im); }, [&](const FillOp& f) { c.box(f); }},
                   op);
    return c.placed();
}

}  // namespace vta
