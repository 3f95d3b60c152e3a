// SPDX-License-Identifier: Apache-2.0
#include "form/electronic_block.h"


#include "platform/base/encoding.h"
#include "platform/page/qr_code.h"

namespace vta {

namespace {

// The longest prefix of text no wider than width, at least one character.
std::size_t fitting(std::string_view text, const FontMetrics& m, int width) {
    std::size_t n = 0;
    int w = 0;
    while (n < text.size()) {
        w += m.advance[static_cast<unsigned char>(text[n])];
        if (w > width && n > 0) break;
        ++n;
    }
    return n;
}

}  // namespace

std::vector<std::string_view> break_lines(std::string_view text, const FontMetrics& metrics, int width,
                                          bool at_blanks) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t n = fitting(text, metrics, width);
        if (at_blanks && n < text.size()) {
            // The line ends before the last blank that fits, or at the one just after it.
            const std::size_t blank = text[n] == ' ' ? n : text.substr(0, n).rfind(' ');
            if (blank != std::string_view::npos && blank > 0) n = blank;
        }
        lines.push_back(text.substr(0, n));
        text.remove_prefix(n);
        if (at_blanks && !text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    return lines;
}

void draw_electronic_block(Page& page, const ElectronicMark& mark, int footer_x, int footer_y) {
    const int left = footer_x + kElectronicArea.x, top = footer_y + kElectronicArea.y;
    const int bottom = top + kElectronicArea.height;
    int y = top;
    const QrSymbol qr = qr_symbol(cp1252_to_utf8(mark.qr_text), kQrPixelsPerModule);
    if (qr.dib) {
        const int module = (kQrMinimumSide + qr.modules - 1) / qr.modules;
        const int side = qr.modules * module;
        const int x = left + (kElectronicArea.width - side) / 2;
        page.image({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + side),
                    static_cast<std::int16_t>(y + side)},
                   qr.dib);
        y += side + kQrQuietModules * module;
    }
    const FontSpec font = FontSpec::make("Arial", kElectronicPoints, false);
    const FontMetrics& m = metrics_for(font);
    const std::uint16_t index = page.font(font);
    std::vector<std::int16_t> advances;
    const auto draw = [&](std::string_view text, bool at_blanks) {
        for (const std::string_view line : break_lines(text, m, kElectronicArea.width, at_blanks)) {
            // A CUFE of hexadecimal digits always fits; a wider text given in its
            // place stops at the column's foot rather than overprint the form.
            if (y + m.ascent + m.descent > bottom) return;
            advances.clear();
            for (char c : line) advances.push_back(m.advance[static_cast<unsigned char>(c)]);
            page.text(left, y + m.ascent, index, line, advances, nullptr);
            y += m.ascent + m.descent;
        }
    };
    draw(kElectronicCaption, true);
    draw(std::string(kCufeLabel) + mark.cufe, false);
}

}  // namespace vta
