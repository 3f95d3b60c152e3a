// SPDX-License-Identifier: Apache-2.0
// A finished page as plain draw operations in thousandths of an inch
// (x right, y down). The report composes it, the WMF writer stores it, the
// WMF player reads it back, and the Qt painter shows or prints it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vta {

struct Rect {
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};

// A font as a WMF font object holds it.
struct FontSpec {
    char face[32] = {};          // NUL-padded, Windows-1252
    std::int16_t height = 0;     // negative: em height in logical units
    std::int16_t weight = 400;   // 700 is bold
    std::uint8_t italic = 0, underline = 0, strikeout = 0;
    std::uint8_t charset = 0;    // 0: ANSI (Windows-1252)
    std::uint8_t pitch_family = 0;
    std::uint32_t color = 0;     // COLORREF 0x00BBGGRR, drawn as the text colour

    bool operator==(const FontSpec&) const = default;
    std::string_view face_name() const;
    // height = -round(points * 1000 / 72)
    static FontSpec make(std::string_view face, int points, bool bold);
};

// Text drawn left-aligned with its baseline at y; dx gives the advance of each
// character (empty when the file carried none).
struct TextOp {
    std::int16_t x = 0, y = 0;
    std::uint16_t font = 0;      // index into Page::fonts
    bool clipped = false;
    Rect clip;                   // right and bottom edges excluded
    std::uint32_t text_at = 0, text_len = 0;  // into Page::chars
    std::uint32_t dx_at = 0, dx_len = 0;      // into Page::dx
};

struct LineOp {
    std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A device-independent bitmap, ready for a STRETCHDIB record: the 40-byte
// BITMAPINFOHEADER, the palette if any, then the pixel rows.
struct Dib {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
};

struct ImageOp {
    Rect dest;
    std::shared_ptr<const Dib> dib;
};

// A rectangle filled black, without an outline: a QR code's dark modules,
// which every reader draws as they are, where a bitmap may be resampled.
struct FillOp {
    Rect box;  // right and bottom edges excluded
};

using DrawOp = std::variant<TextOp, LineOp, ImageOp, FillOp>;

// The handlers of std::visit over a DrawOp, one lambda per kind: a reader that
// lacks one for a new kind of operation does not compile.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Clang 14 does not deduce an aggregate's arguments by itself.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Letter paper upright, in thousandths of an inch: the form's paper, and a
// page's size until it says otherwise.
inline constexpr std::int16_t kLetterWidth = 8500, kLetterHeight = 11000;

class Page {
public:
    std::int16_t width = kLetterWidth, height = kLetterHeight;
    std::vector<FontSpec> fonts;
    std::vector<DrawOp> ops;
    std::string chars;
    std::vector<std::int16_t> dx;

    // Index of the font, added when the page does not hold it yet.
    std::uint16_t font(const FontSpec& f);
    void text(int x, int y, std::uint16_t font, std::string_view s, std::span<const std::int16_t> advances,
              const Rect* clip);
    void line(int x1, int y1, int x2, int y2);
    void image(const Rect& dest, std::shared_ptr<const Dib> dib);
    void fill(const Rect& box);

    std::string_view text_of(const TextOp& t) const { return {chars.data() + t.text_at, t.text_len}; }
    std::span<const std::int16_t> dx_of(const TextOp& t) const { return {dx.data() + t.dx_at, t.dx_len}; }

    // Empties the page and keeps its storage, so that composing the next page allocates nothing.
    void clear();
};

// Structural text form of a page, one line per draw operation, integers only;
// what tests compare.
std::string dump(const Page& page);

}  // namespace vta
