// SPDX-License-Identifier: Apache-2.0
// The electronic invoice on the page: the form's own texts it replaces, the
// texts it adds, each at its place in a band of the form, and the QR code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "form/controls.h"
#include "form/electronic_mark.h"
#include "platform/page/font_metrics.h"
#include "platform/page/page.h"

namespace vta {

// A text of the electronic form: from the origin of the band it is drawn
// with, on one line that ends at right (band coordinates) at the latest.
struct ElectronicText {
    int band;  // the band's control number
    int x, y, right;
    std::string_view face;
    int points;
    bool bold;
};

// The places are where no control of the form stands. The title starts
// further left than the paper form's, so that it ends where that one does.
struct ElectronicLayout {
    ElectronicText title;        // in place of ?STRING33
    ElectronicText hora;         // right of the invoice date
    ElectronicText vigencia;     // under the numbering range
    ElectronicText ambiente;     // under the company's VAT regime
    ElectronicText proveedor;    // under that
    ElectronicText pagina;       // the page footer's free column
    ElectronicText cufe_label;
    ElectronicText cufe;         // its groups one under another
    ElectronicText caption;      // its lines one under another
    // The QR code with its quiet zone, in a square of side at most `side`:
    // right of the withholding lines and under the total in words of the
    // totals band, which takes room on its page for it.
    struct {
        int band, x, y, side;
    } qr;
};

inline constexpr ElectronicLayout kElectronicLayout{
    {UNNAMED, 4060, 1646, 6406, "Arial", 8, true},
    {UNNAMED, 7250, 1844, 7865, "Garamond", 10, true},
    {UNNAMED, 5667, 1281, 7865, "Arial", 8, true},
    {UNNAMED, 1583, 927, 5600, "Arial", 8, true},
    {UNNAMED, 1583, 1104, 5600, "Arial", 8, false},
    {UNNAMED_7, 6880, 470, 7885, "Arial", 8, true},
    {UNNAMED_7, 6880, 650, 7885, "Arial", 7, true},
    {UNNAMED_7, 6880, 790, 7885, "Courier New", 7, false},
    {UNNAMED_7, 6880, 1480, 7885, "Arial", 6, false},
    {UNNAMED_4, 5400, 920, 1424},
};

// The page footer's column ends above ?LINE1:2.
inline constexpr int kElectronicColumnBottom = 1970;
// A module of 16 thousandths of an inch is 0.41 mm; four light modules around
// the symbol are the quiet zone a reader needs.
inline constexpr int kQrModule = 16;
inline constexpr int kQrQuietModules = 4;
// The CUFE's digits in groups of this many, one group a line.
inline constexpr std::size_t kCufeGroup = 16;

inline constexpr std::string_view kElectronicTitle = "FACTURA ELECTR\xD3NICA DE VENTA No.";
inline constexpr std::string_view kNumberingAuthorization =
    "Autorizaci\xF3n de numeraci\xF3n de facturaci\xF3n";
inline constexpr std::string_view kVigenciaLabel = "Vigencia: ";
inline constexpr std::string_view kTestEnvironment = "AMBIENTE DE PRUEBAS: DOCUMENTO SIN VALIDEZ TRIBUTARIA";
inline constexpr std::string_view kProveedorLabel = "Proveedor tecnol\xF3gico: ";
inline constexpr std::string_view kCufeLabel = "CUFE:";
inline constexpr std::string_view kElectronicCaption =
    "Representaci\xF3n gr\xE1" "fica de la factura electr\xF3nica";

// "Página 1 de 2".
std::string page_of_pages(int page, int pages);

// The text cut into lines no wider than width: at blanks when at_blanks (the
// blank where a line ends is dropped; a word longer than a line is cut), else
// after the last character that fits. Every line holds at least one character.
std::vector<std::string_view> break_lines(std::string_view text, const FontMetrics& metrics, int width,
                                          bool at_blanks);

// The text on its line, for its band drawn at (band_x, band_y): whole
// characters up to its right edge.
void draw_electronic_text(Page& page, const ElectronicText& place, int band_x, int band_y, std::string_view text);

// What the run's settings add to the page header drawn at (x, y).
void draw_electronic_header(Page& page, const ElectronicForm& form, int x, int y);

// What one page of the invoice shows of its mark: the issue time in the page
// header drawn at (header_x, header_y); the page's number among the
// invoice's, the CUFE and the caption in the page footer drawn at (footer_x, footer_y).
void draw_electronic_page(Page& page, const ElectronicMark& mark, int number, int pages, int header_x, int header_y,
                          int footer_x, int footer_y);

// The height a totals band of this height needs with the QR code on it.
constexpr int height_with_qr(int band_height, int grown_by) {
    const int end = kElectronicLayout.qr.y + grown_by + kElectronicLayout.qr.side;
    return band_height > end ? band_height : end;
}

// The QR code of the text for the totals band drawn at (band_x, band_y),
// whose controls below its top moved down by grown_by: its modules as filled
// rectangles, one per run of dark modules in a row. Modules are kQrModule
// wide unless the symbol would not fit its square, then as wide as fits.
// Nothing is drawn for a text longer than a QR code holds.
void draw_qr_code(Page& page, std::string_view text, int band_x, int band_y, int grown_by);

}  // namespace vta
