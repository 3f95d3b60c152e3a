#include "platform/pdf_content.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/font_face.h"
#include "platform/font_metrics.h"
#include "platform/pdf_file.h"
#include "platform/pdf_font.h"

namespace vta {

namespace {

// The slant of an italic made up from an upright face, as fontconfig gives it.
constexpr double kSyntheticSlant = 0.2;
// The stroke that makes a bold up from a regular face, in ems: it adds about
// the weight that the preview's emboldening adds, side by side with it.
constexpr double kSyntheticBoldStroke = 1.0 / 64;

void put_colour(std::string& o, std::uint32_t c, const char* op) {
    for (int shift = 0; shift <= 16; shift += 8) {
        put_real(o, ((c >> shift) & 0xFF) / 255.0);
        o += ' ';
    }
    o += op;
    o += '\n';
}

class Content {
public:
    Content(const Page& page, PdfFonts& fonts, PdfImages& images, PdfFile& pdf, std::string& out)
        : page_(page), fonts_(fonts), images_(images), pdf_(pdf), o_(out), resolved_(page.fonts.size()) {}

    void begin() {
        o_ += "0.072 0 0 -0.072 0 ";
        put_real(o_, page_.height * 0.072);
        // Lines end square, as the painter draws them.
        o_ += " cm\n2 J\n";
    }

    void line(const LineOp& l) {
        stroke(0);
        width(1);
        put_ints(o_, {l.x1, l.y1});
        o_ += "m ";
        put_ints(o_, {l.x2, l.y2});
        o_ += "l S\n";
    }

    void image(const ImageOp& im) {
        if (!im.dib) return;
        const int n = images_.image(im.dib);
        if (n < 0) return;
        const Rect& d = im.dest;
        // The image's unit square, its first row on top, onto the rectangle.
        o_ += "q ";
        put_ints(o_, {d.right - d.left, 0, 0, d.top - d.bottom, d.left, d.bottom});
        o_ += "cm/I";
        put_int(o_, n);
        o_ += " Do Q\n";
    }

    void text(const TextOp& t);

private:
    void fill(std::uint32_t c) {
        if (c != fill_) put_colour(o_, c, "rg");
        fill_ = c;
    }
    void stroke(std::uint32_t c) {
        if (c != stroke_) put_colour(o_, c, "RG");
        stroke_ = c;
    }
    void width(double w) {
        if (w == width_) return;
        put_real(o_, w);
        o_ += " w\n";
        width_ = w;
    }
    void render(int mode) {
        if (mode == render_) return;
        put_int(o_, mode);
        o_ += " Tr\n";
        render_ = mode;
    }
    const ResolvedFont& resolved(std::uint16_t font) {
        std::optional<ResolvedFont>& r = resolved_[font];
        if (!r) r = resolve_font(page_.fonts[font]);
        return *r;
    }
    // A filled bar across the text, centred at offset (thousandths of the em, up).
    void bar(double x, double y, double length, double size, int offset, int thickness) {
        const double h = std::max(1.0, thickness * size / 1000);
        put_real(o_, x);
        o_ += ' ';
        put_real(o_, y - offset * size / 1000 - h / 2);
        o_ += ' ';
        put_real(o_, length);
        o_ += ' ';
        put_real(o_, h);
        o_ += " re f\n";
    }

    const Page& page_;
    PdfFonts& fonts_;
    PdfImages& images_;
    PdfFile& pdf_;
    std::string& o_;
    std::vector<std::optional<ResolvedFont>> resolved_;  // by page font, looked up on first use
    std::uint32_t fill_ = 0, stroke_ = 0;
    double width_ = 1;
    int render_ = 0;
};

// A glyph code, two bytes, inside a literal string.
void put_code(std::string& o, std::uint32_t glyph) {
    const char code[2] = {static_cast<char>(glyph >> 8), static_cast<char>(glyph & 0xFF)};
    const auto plain = [](char c) { return c != '(' && c != ')' && c != '\\' && c != '\r'; };
    if (plain(code[0]) && plain(code[1])) {
        o.append(code, 2);
        return;
    }
    for (const char c : code) {
        if (!plain(c)) o += '\\';
        o += c == '\r' ? 'r' : c;
    }
}

long long rounded(double v) { return static_cast<long long>(v < 0 ? v - 0.5 : v + 0.5); }

void Content::text(const TextOp& t) {
    if (t.font >= page_.fonts.size()) return;
    const FontSpec& spec = page_.fonts[t.font];
    const ResolvedFont& r = resolved(t.font);
    if (!r.face) return;
    const std::string_view s = page_.text_of(t);
    const auto dx = page_.dx_of(t);
    if (s.find_first_not_of(' ') == std::string_view::npos) return;
    const FontFace& face = *r.face;
    const double size = std::max(1, std::abs(static_cast<int>(spec.height)));
    const bool given = dx.size() >= s.size();

    fill(spec.color);
    if (r.synthetic_bold) {
        stroke(spec.color);
        width(size * kSyntheticBoldStroke);
    }
    render(r.synthetic_bold ? 2 : 0);
    if (t.clipped) {
        // Right and bottom edges are outside the rectangle, as in GDI.
        o_ += "q ";
        put_ints(o_, {t.clip.left, t.clip.top, t.clip.right - t.clip.left, t.clip.bottom - t.clip.top});
        o_ += "re W n\n";
    }
    o_ += "BT\n";
    PdfFonts::Font* current = nullptr;
    bool first = true;
    // Where the next glyph would go by the widths shown so far, and where the
    // page wants it, in thousandths of the em (the unit of widths and adjustments).
    const double em_per_unit = 1000 / size;
    double pen = 0, target = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        const double advance = given ? dx[i] * em_per_unit : face.byte_width(b);
        if (b == ' ') {
            target += advance;
            continue;
        }
        const FontFace* drawn = &face;
        std::uint32_t glyph = face.byte_glyph(b);
        if (glyph == 0) {
            const char16_t u = cp1252_unicode(b);
            if (const FontFace* other = face_with(spec, u)) {
                drawn = other;
                glyph = other->glyph(u);
            }
        }
        if (!current || current->face != drawn) {
            if (current) o_ += ")]TJ\n";
            current = &fonts_.font(*drawn, pdf_);
            o_ += "/F";
            put_int(o_, current - fonts_.fonts().data());
            o_ += ' ';
            put_real(o_, size);
            o_ += " Tf\n";
            if (first) {
                first = false;
                o_ += "1 0 ";
                put_real(o_, r.synthetic_italic ? kSyntheticSlant : 0);
                o_ += " -1 ";
                put_ints(o_, {t.x, t.y});
                o_ += "Tm\n";
            }
            o_ += "[(";
        }
        if (glyph < current->shows.size() && glyph != 0) current->shows[glyph] = cp1252_unicode(b);
        // The adjustment that moves the pen to the target.
        const long long adjust = rounded(pen - target);
        if (adjust != 0) {
            o_ += ')';
            put_int(o_, adjust);
            o_ += '(';
            pen -= static_cast<double>(adjust);
        }
        put_code(o_, glyph);
        pen += drawn == &face ? face.byte_width(b) : drawn->width(glyph);
        target += advance;
    }
    o_ += ")]TJ\nET\n";
    const FontFace::Metrics& m = face.metrics();
    const double length = target / em_per_unit;
    if (spec.underline) bar(t.x, t.y, length, size, m.underline_offset, m.underline_size);
    if (spec.strikeout) bar(t.x, t.y, length, size, m.ascent / 3, m.underline_size);
    if (t.clipped) o_ += "Q\n";
}

}  // namespace

void page_content(const Page& page, PdfFonts& fonts, PdfImages& images, PdfFile& pdf, std::string& out) {
    Content c(page, fonts, images, pdf, out);
    c.begin();
    for (const DrawOp& op : page.ops)
        std::visit(Overloaded{[&](const TextOp& t) { c.text(t); }, [&](const LineOp& l) { c.line(l); },
                              [&](const ImageOp& im) { c.image(im); }},
                   op);
}

}  // namespace vta
