// SPDX-License-Identifier: Apache-2.0
#include "platform/page/page.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vta {

// The name ends at the first NUL, or fills all 32 bytes when there is none, so a face without a
// terminator is not read past its end. The view points into this FontSpec and is good only while
// that lives and stays unchanged.
std::string_view FontSpec::face_name() const {
    const void* nul = std::memchr(face, 0, sizeof face);
    return {face, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - face) : sizeof face};
}

FontSpec FontSpec::make(std::string_view face_name, int points, bool bold) {
    // The face starts as all zeros, so the bytes after a copied name are equal too, which the
    // member-by-member == relies on.
    FontSpec f;
    // The last byte stays NUL: the font object's face field is NUL-terminated.
    const std::size_t n = std::min(face_name.size(), sizeof f.face - 1);
    std::memcpy(f.face, face_name.data(), n);
    // The font object holds a 16-bit height: sizes are kept between 1 and 2000 points.
    const int kept = std::clamp(points, 1, 2000);
    // 10 points give 138.89, stored as -139; the upper limit of 2000 gives -27778, which still
    // fits 16 bits.
    f.height = static_cast<std::int16_t>(-std::lround(kept * 1000.0 / 72.0));
    f.weight = bold ? 700 : 400;
    // Family hints help a reader that lacks the face pick a like substitute.
    constexpr std::uint8_t kSwissVariable = 0x22, kRomanVariable = 0x12;
    if (face_name == "Arial") f.pitch_family = kSwissVariable;
    else if (face_name == "Garamond") f.pitch_family = kRomanVariable;
    return f;
}

// Equality takes in every field, colour and italic included, so one face in two colours takes two
// entries. Entries are only appended here, which keeps the indexes held by earlier text operations
// right until clear().
std::uint16_t Page::font(const FontSpec& f) {
    // A page's fonts mostly differ by size or weight: those are compared
    // before the face's name, which takes longer.
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].height == f.height && fonts[i].weight == f.weight && fonts[i] == f)
            return static_cast<std::uint16_t>(i);
    fonts.push_back(f);
    return static_cast<std::uint16_t>(fonts.size() - 1);
}

// The characters and advances are copied into buffers all texts of the page share, so the caller's
// own may go afterwards. x and y must fit 16 bits. A null clip means the text is not clipped.
void Page::text(int x, int y, std::uint16_t font_index, std::string_view s, std::span<const std::int16_t> advances,
                const Rect* clip) {
    TextOp t;
    t.x = static_cast<std::int16_t>(x);
    t.y = static_cast<std::int16_t>(y);
    t.font = font_index;
    if (clip) {
        t.clipped = true;
        t.clip = *clip;
    }
    // Offsets are taken before the append: with 5 characters held, "abc" gets text_at 5 and
    // text_len 3. They are offsets, not pointers, because a growing buffer may move.
    t.text_at = static_cast<std::uint32_t>(chars.size());
    t.text_len = static_cast<std::uint32_t>(s.size());
    chars.append(s);
    t.dx_at = static_cast<std::uint32_t>(dx.size());
    t.dx_len = static_cast<std::uint32_t>(advances.size());
    dx.insert(dx.end(), advances.begin(), advances.end());
    ops.emplace_back(t);
}

void Page::line(int x1, int y1, int x2, int y2) {
    ops.emplace_back(LineOp{static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
                            static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2)});
}

// The operation shares ownership of the bitmap, so its pixels are not copied and live at least as
// long as the operation.
void Page::image(const Rect& dest, std::shared_ptr<const Dib> dib) {
    ops.emplace_back(ImageOp{dest, std::move(dib)});
}

void Page::fill(const Rect& box) { ops.emplace_back(FillOp{box}); }

// All four go together, since text operations index into the other three. The page's width and
// height stay as they were set.
void Page::clear() {
    fonts.clear();
    ops.clear();
    chars.clear();
    dx.clear();
}

namespace {

void append_rect(std::string& out, const Rect& r) {
    out += std::to_string(r.left) + ',' + std::to_string(r.top) + ',' + std::to_string(r.right) + ',' +
           std::to_string(r.bottom);
}

// Printable ASCII as is; quote, backslash and every other byte as \xNN, so the
// dump is plain ASCII whatever the code page.
void append_quoted(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (char c : s) {
        // Unsigned, so that a byte from 0x80 up gives table indexes from 0 to 15: 0xE9 becomes
        // \xE9.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    out += '"';
}

// The font is written out by its fields, not its index, so the order in which fonts were added
// does not show: font=Arial/-139/400/0 for a regular black Arial of 10 points.
void append_text(std::string& out, const Page& page, const TextOp& t) {
    out += "text x=" + std::to_string(t.x) + " y=" + std::to_string(t.y) + " font=";
    if (t.font < page.fonts.size()) {
        const FontSpec& f = page.fonts[t.font];
        out.append(f.face_name());
        out += '/' + std::to_string(f.height) + '/' + std::to_string(f.weight) + '/' +
               std::to_string(f.color);
        if (f.italic) out += "/italic";
        if (f.underline) out += "/underline";
        if (f.strikeout) out += "/strikeout";
    } else {
        // An index the page has no font for is written as a number, such as #7, instead of being
        // looked up.
        out += '#' + std::to_string(t.font);
    }
    if (t.clipped) {
        out += " clip=";
        append_rect(out, t.clip);
    }
    out += ' ';
    append_quoted(out, page.text_of(t));
}

}  // namespace

std::string dump(const Page& page) {
    std::string out = "page " + std::to_string(page.width) + 'x' + std::to_string(page.height) + '\n';
    for (const DrawOp& op : page.ops) {
        std::visit(Overloaded{
                       [&](const TextOp& t) { append_text(out, page, t); },
                       [&](const LineOp& l) {
                           out += "line " + std::to_string(l.x1) + ',' + std::to_string(l.y1) + ' ' +
                                  std::to_string(l.x2) + ',' + std::to_string(l.y2);
                       },
                       [&](const ImageOp& im) {
                           out += "image ";
                           append_rect(out, im.dest);
                           out += ' ';
                           // Only the bitmap's size is written, not its pixels.
                           if (im.dib) out += std::to_string(im.dib->width) + 'x' + std::to_string(im.dib->height);
                           else out += "none";
                       },
                       [&](const FillOp& f) {
                           out += "fill ";
                           append_rect(out, f.box);
                       },
                   },
                   op);
        out += '\n';
    }
    return out;
}

}  // namespace vta
