// SPDX-License-Identifier: Apache-2.0
#include "form/electronic_block.h"

#include <algorithm>

#include "form/layout.h"
#include "platform/base/encoding.h"
#include "platform/page/qr_code.h"

namespace vta {

namespace {

// The longest prefix of text no wider than width, at least one character.
std::size_t fitting(std::string_view text, const FontMetrics& m, int width) {
    // With advances of 60 and a width of 200, the sums run 60, 120, 180, 240, so n ends at 3.
    // Empty text gives 0.
    std::size_t n = 0;
    int w = 0;
    while (n < text.size()) {
        // The cast matters for accented letters: where char is signed, \xF3 would otherwise be a
        // negative index.
        w += m.advance[static_cast<unsigned char>(text[n])];
        // The first character is accepted even if it is too wide; otherwise break_lines would
        // remove nothing and loop forever.
        if (w > width && n > 0) break;
        ++n;
    }
    return n;
}

// Measuring and drawing both take their font from here, so lines are cut by the widths they are
// drawn with.
FontSpec font_of(const ElectronicText& place) { return FontSpec::make(place.face, place.points, place.bold); }

// One line at (x, baseline - ascent), whole characters up to right.
void draw_line(Page& page, const FontSpec& font, int x, int top, int right, std::string_view text) {
    const FontMetrics& m = metrics_for(font);
    std::vector<std::int16_t> advances;
    for (char c : text) advances.push_back(m.advance[static_cast<unsigned char>(c)]);
    std::size_t n = chars_within(advances, x, right);
    while (n > 0 && text[n - 1] == ' ') --n;
    // Text that is empty, all blanks or without room for one character draws nothing.
    if (n == 0) return;
    // The page wants the baseline, so the ascent is added to top; the advances are cut to the same
    // n as the text.
    page.text(x, top + m.ascent, page.font(font), text.substr(0, n), std::span(advances).first(n), nullptr);
}

}  // namespace

// The accent is a Windows-1252 byte, as the metrics lookup by byte expects.
std::string page_of_pages(int page, int pages) {
    return "P\xE1gina " + std::to_string(page) + " de " + std::to_string(pages);
}

std::vector<std::string_view> break_lines(std::string_view text, const FontMetrics& metrics, int width,
                                          bool at_blanks) {
    // The lines are views into text, so its storage must outlive them. Empty text gives no lines.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t n = fitting(text, metrics, width);
        if (at_blanks && n < text.size()) {
            // The line ends before the last blank that fits, or at the one just after it.
            const std::size_t blank = text[n] == ' ' ? n : text.substr(0, n).rfind(' ');
            // With room for 5 characters, "uno dos tres" first gives n = 5; the last blank is at
            // 3, so the line is "uno". With no blank, or only one at the very start, n stands and
            // the word is cut.
            if (blank != std::string_view::npos && blank > 0) n = blank;
        }
        lines.push_back(text.substr(0, n));
        text.remove_prefix(n);
        // Just one blank goes; any further ones open the next line.
        if (at_blanks && !text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    return lines;
}

// place.band is not consulted: the caller must pass the origin of that very band.
void draw_electronic_text(Page& page, const ElectronicText& place, int band_x, int band_y, std::string_view text) {
    draw_line(page, font_of(place), band_x + place.x, band_y + place.y, band_x + place.right, text);
}

void draw_electronic_header(Page& page, const ElectronicForm& form, int x, int y) {
    const ElectronicLayout& l = kElectronicLayout;
    // An empty setting leaves out its label too.
    if (!form.vigencia.empty()) draw_electronic_text(page, l.vigencia, x, y, std::string(kVigenciaLabel) + form.vigencia);
    if (form.test_environment) draw_electronic_text(page, l.ambiente, x, y, kTestEnvironment);
    if (!form.proveedor.empty())
        draw_electronic_text(page, l.proveedor, x, y, std::string(kProveedorLabel) + form.proveedor);
}

void draw_electronic_page(Page& page, const ElectronicMark& mark, int number, int pages, int header_x, int header_y,
                          int footer_x, int footer_y) {
    const ElectronicLayout& l = kElectronicLayout;
    if (!mark.hora.empty()) draw_electronic_text(page, l.hora, header_x, header_y, mark.hora);
    // Page number and CUFE label are drawn even when the mark is empty.
    draw_electronic_text(page, l.pagina, footer_x, footer_y, page_of_pages(number, pages));
    draw_electronic_text(page, l.cufe_label, footer_x, footer_y, kCufeLabel);
    const int bottom = footer_y + kElectronicColumnBottom;
    const auto lines = [&](const ElectronicText& place, int y, const std::vector<std::string_view>& texts) {
        const FontSpec font = font_of(place);
        const FontMetrics& m = metrics_for(font);
        for (const std::string_view line : texts) {
            // A CUFE of hexadecimal digits always fits; a wider text given in
            // its place stops at the column's foot rather than overprint the form.
            if (y + m.ascent + m.descent > bottom) return;
            draw_line(page, font, footer_x + place.x, y, footer_x + place.right, line);
            y += m.ascent + m.descent;
        }
    };
    std::vector<std::string_view> groups;
    // 40 characters give groups of 16, 16 and 8. The min is needed for the last one, as
    // remove_prefix must not exceed what is left.
    for (std::string_view rest = mark.cufe; !rest.empty(); rest.remove_prefix(std::min(rest.size(), kCufeGroup)))
        groups.push_back(rest.substr(0, kCufeGroup));
    lines(l.cufe, footer_y + l.cufe.y, groups);
    const FontMetrics& caption = metrics_for(font_of(l.caption));
    lines(l.caption, footer_y + l.caption.y, break_lines(kElectronicCaption, caption, l.caption.right - l.caption.x, true));
}

void draw_qr_code(Page& page, std::string_view text, int band_x, int band_y, int grown_by) {
    const QrSymbol qr = qr_symbol(cp1252_to_utf8(text));
    if (qr.modules == 0) return;
    const auto& place = kElectronicLayout.qr;
    // Rounds down, so the symbol and its quiet zone stay inside the square: 81 modules give 1424 /
    // 89 = 16, and 85 give 1424 / 93 = 15.
    const int module = std::min(kQrModule, place.side / (qr.modules + 2 * kQrQuietModules));
    const int left = band_x + place.x + kQrQuietModules * module;
    const int top = band_y + place.y + grown_by + kQrQuietModules * module;
    const auto at = [](int v) { return static_cast<std::int16_t>(v); };
    for (int y = 0; y < qr.modules; ++y)
        for (int x = 0; x < qr.modules;) {
            if (!qr.is_dark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < qr.modules && qr.is_dark(x, y)) ++x;
            // Seven dark modules of 16 from x = 0 become one rectangle 112 wide; its bottom is the
            // next row's top, leaving no gap.
            page.fill({at(left + start * module), at(top + y * module), at(left + x * module), at(top + (y + 1) * module)});
        }
}

}  // namespace vta
