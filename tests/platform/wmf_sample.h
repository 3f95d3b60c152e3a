// SPDX-License-Identifier: Apache-2.0
// A sample page and a record walker shared by the metafile tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/page/page.h"

namespace vta::test {

inline std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
inline std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return le16(b, at) | static_cast<std::uint32_t>(le16(b, at + 2)) << 16;
}

struct RecordAt {
    std::size_t at;      // byte offset of the record
    std::uint32_t words;
    std::uint16_t function;
};

// The records of a written page, placeable header and META_HEADER skipped.
inline std::vector<RecordAt> records_of(const std::vector<std::uint8_t>& b) {
    std::vector<RecordAt> out;
    std::size_t at = 22 + 18;
    while (at + 6 <= b.size()) {
        const RecordAt r{at, le32(b, at), le16(b, at + 4)};
        out.push_back(r);
        if (r.function == 0 || r.words < 3) break;
        at += r.words * 2;
    }
    return out;
}

// A 24-bit bottom-up DIB whose top half is red and bottom half blue.
inline std::shared_ptr<const Dib> two_colour_dib(int w, int h) {
    auto dib = std::make_shared<Dib>();
    dib->width = w;
    dib->height = h;
    const std::size_t stride = (static_cast<std::size_t>(w) * 24 + 31) / 32 * 4;
    auto& b = dib->bytes;
    b.assign(40 + stride * h, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, w);
    put32(8, h);
    b[12] = 1;
    b[14] = 24;
    put32(20, static_cast<std::uint32_t>(stride * h));
    for (int row = 0; row < h; ++row) {
        const bool bottom_half = row < h / 2;  // rows are stored bottom first
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &b[40 + stride * row + 3 * x];
            p[0] = bottom_half ? 0xFF : 0;  // blue
            p[2] = bottom_half ? 0 : 0xFF;  // red
        }
    }
    return dib;
}

// Several fonts (with switches back and forth), a colour change, accents,
// clipped and unclipped text, texts with and without advances, lines and an image.
inline Page sample_page() {
    Page p;
    const auto arial_bold = p.font(FontSpec::make("Arial", 8, true));
    const auto garamond = p.font(FontSpec::make("Garamond", 10, true));
    FontSpec red = FontSpec::make("Arial", 8, false);
    red.color = 0x000000FF;
    const auto arial_red = p.font(red);
    const Rect cell{167, 1615 - 150, 167 + 2990, 1615 + 60};
    p.text(5427, 146, arial_bold, "Facturaci\xF3n Autorizada por Computador", {}, nullptr);
    p.text(167, 1615, garamond, "CALI \xD1o\xF1o", {}, &cell);
    p.line(73, 1479, 8000, 1479);
    const std::int16_t advances[] = {100, 90, 80, 70, 60};
    p.text(6010, 302, garamond, "1.234", advances, nullptr);
    p.text(448, 3000, arial_red, "Valor en Letras:", {}, nullptr);
    p.text(4271, 73, arial_bold, "SUBTOTAL :", {}, nullptr);
    p.line(4250, 42, 7073, 42);
    p.image(Rect{115, 177, 115 + 1365, 177 + 740}, two_colour_dib(45, 24));
    p.text(156, 2646, garamond, "x", {}, nullptr);
    return p;
}

}  // namespace vta::test
