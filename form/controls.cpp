// SPDX-License-Identifier: Apache-2.0
#include "form/controls.h"

#include <array>

namespace vta {

namespace {

constexpr ControlDef band(int number, std::string_view label, BandKind kind, int x, int y, int width, int height) {
    return {number, label, ControlKind::band, kind, 0, x, y, width, height, Field::none, {}, {}, 0, false, {}};
}

constexpr ControlDef image(int number, std::string_view label, int in_band, int x, int y, int width, int height) {
    return {number, label, ControlKind::image, BandKind::none, in_band, x, y, width, height, Field::none, {}, {}, 0, false, {}};
}

constexpr ControlDef line(int number, std::string_view label, int in_band, int x, int y, int width, int height) {
    return {number, label, ControlKind::line, BandKind::none, in_band, x, y, width, height, Field::none, {}, {}, 0, false, {}};
}

constexpr ControlDef text(int number, std::string_view label, int in_band, int x, int y, int width, int height,
                          std::string_view face, int points, bool bold, std::string_view fixed) {
    return {number, label, ControlKind::text, BandKind::none, in_band, x, y, width, height, Field::none, {}, face, points, bold,
            fixed};
}

constexpr ControlDef field(int number, std::string_view label, int in_band, int x, int y, int width, int height,
                           Field shows, std::string_view picture, std::string_view face, int points, bool bold) {
    return {number, label, ControlKind::field, BandKind::none, in_band, x, y, width, height, shows, picture, face, points, bold, {}};
}

constexpr ControlDef wrapping(ControlDef c) {
    c.wraps = true;
    return c;
}

constexpr ControlDef keeping_last_word(ControlDef c) {
    c.keeps_last_word = true;
    return c;
}

constexpr ControlDef indented(ControlDef c, int by) {
    c.indent = by;
    return c;
}

constexpr ControlDef led_by(ControlDef c, std::string_view lead, Field with) {
    c.lead = lead;
    c.shown_with = with;
    return c;
}

// A text control that gives way to a field after the lead when the data has one.
constexpr ControlDef unless_given(ControlDef c, std::string_view lead, Field shows, std::string_view picture) {
    c.lead = lead;
    c.field = shows;
    c.picture = picture;
    return c;
}

constexpr ControlDef grouping_on(ControlDef c, Field f) {
    c.field = f;
    return c;
}

constexpr std::array<ControlDef, kHighestControl> kForm{{
    band(UNNAMED, "?UNNAMED", BandKind::page_header, 229, 844, 7865, 2917),
    image(LOGO, "?LOGO", UNNAMED, 115, 177, 1365, 740),
    field(LOC_RAZON, "?LOC:RAZON", UNNAMED, 1583, 146, 0, 0, Field::LOC_RAZON, "s30", "Arial", 8, true),
    field(LOC_CIUDAD, "?LOC:CIUDAD", UNNAMED, 3479, 344, 2052, 177, Field::LOC_CIUDAD, "s35", "Arial", 8, true),
    text(STRING28, "?STRING28", UNNAMED, 5573, 344, 0, 0, "Arial", 8, true,
         "Segun Resoluci\xF3n DIAN "),
    field(LOC_NIT, "?LOC:NIT", UNNAMED, 1885, 552, 0, 0, Field::LOC_NIT, "s20", "Arial", 8, true),
    field(LOC_TELEFONO, "?LOC:TELEFONO", UNNAMED, 4188, 542, 0, 0, Field::LOC_TELEFONO, "s20", "Arial", 8, true),
    field(LOC_RESOLUCION, "?LOC:RESOLUCION", UNNAMED, 5667, 542, 0, 0, Field::LOC_RESOLUCION, "s25", "Arial", 8, true),
    field(LOC_RAZON_ALT, "?LOC:RAZON_ALT", UNNAMED, 1583, 344, 0, 0, Field::LOC_RAZON_ALT, "s30", "Arial", 8, true),
    field(LOC_DIRECCION, "?LOC:DIRECCION", UNNAMED, 3479, 146, 0, 0, Field::LOC_DIRECCION, "s30", "Arial", 8, true),
    text(STRING27, "?STRING27", UNNAMED, 5427, 146, 0, 0, "Arial", 8, true,
         "Facturaci\xF3n Autorizada por Computador"),
    text(STRING25, "?STRING25", UNNAMED, 3573, 542, 0, 0, "Arial", 8, true,
         "Telefono : "),
    text(STRING21, "?STRING21", UNNAMED, 1583, 552, 0, 0, "Arial", 8, true,
         "NIT : "),
    field(LOC_IVA_REG, "?LOC:IVA_REG", UNNAMED, 1583, 740, 0, 0, Field::LOC_IVA_REG, "s30", "Arial", 8, true),
    text(STRING26, "?STRING26", UNNAMED, 3573, 740, 0, 0, "Arial", 8, true,
         "Fax : "),
    field(LOC_FAX, "?LOC:FAX", UNNAMED, 3875, 740, 0, 0, Field::LOC_FAX, "s20", "Arial", 8, true),
    text(STRING30, "?STRING30", UNNAMED, 5667, 740, 0, 0, "Arial", 8, true,
         "Fecha : "),
    field(LOC_FECHA, "?LOC:FECHA", UNNAMED, 6156, 740, 0, 0, Field::LOC_FECHA, "s20", "Arial", 8, true),
    text(STRING31, "?STRING31", UNNAMED, 5667, 927, 0, 0, "Arial", 8, true,
         "Numeradas Desde : "),
    field(LOC_NUM_DESDE, "?LOC:NUM_DESDE", UNNAMED, 6813, 927, 0, 0, Field::LOC_NUM_DESDE, "s15", "Arial", 8, true),
    text(STRING32, "?STRING32", UNNAMED, 5667, 1104, 0, 0, "Arial", 8, true,
         "Hasta el : "),
    field(LOC_NUM_HASTA, "?LOC:NUM_HASTA", UNNAMED, 6208, 1104, 0, 0, Field::LOC_NUM_HASTA, "s20", "Arial", 8, true),
    line(LINE1, "?LINE1", UNNAMED, 73, 1479, 7927, 0),
    field(LOC_CIUDADFCT, "?LOC:CIUDADFCT", UNNAMED, 167, 1615, 2990, 177, Field::LOC_CIUDADFCT, "s50", "Garamond", 8, true),
    field(FCT_F_FACTURA, "?FCT:F_FACTURA", UNNAMED, 6490, 1844, 0, 0, Field::FCT_F_FACTURA, "d6.", "Garamond", 10, true),
    text(STRING33, "?STRING33", UNNAMED, 4938, 1646, 0, 0, "Arial", 8, true,
         "FACTURA DE VENTA No."),
    indented(field(FCT_N_FACTURA, "?FCT:N_FACTURA", UNNAMED, 6406, 1646, 0, 0, Field::FCT_N_FACTURA, "s16", "Garamond", 10, true), 60),
    text(STRING48, "?STRING48", UNNAMED, 5094, 1844, 0, 0, "Arial", 8, true,
         "FECHA DE FACTURA :"),
    field(PRO_RAZONSOCIAL, "?PRO:RAZONSOCIAL", UNNAMED, 948, 1906, 3063, 167, Field::PRO_RAZONSOCIAL, "s50", "Garamond", 10, true),
    text(STRING43, "?STRING43", UNNAMED, 167, 1906, 0, 0, "Arial", 8, true,
         "EMPRESA :"),
    text(STRING35, "?STRING35", UNNAMED, 167, 2073, 0, 0, "Arial", 8, true,
         "NIT :"),
    field(LOC_IDTERCERO, "?LOC:IDTERCERO", UNNAMED, 948, 2073, 1094, 177, Field::LOC_IDTERCERO, "s16", "Garamond", 10, true),
    text(STRING50, "?STRING50", UNNAMED, 4865, 2073, 0, 0, "Arial", 8, true,
         "FECHA DE VENCIMIENTO :"),
    field(FCT_F_VENCE, "?FCT:F_VENCE", UNNAMED, 6490, 2073, 0, 0, Field::FCT_F_VENCE, "d6.", "Garamond", 10, true),
    field(PRO_DIRECCION, "?PRO:DIRECCION", UNNAMED, 948, 2271, 3073, 177, Field::PRO_DIRECCION, "s50", "Garamond", 10, true),
    text(STRING44, "?STRING44", UNNAMED, 167, 2271, 0, 0, "Arial", 8, true,
         "DIRECCION :"),
    field(CIU_NOMBRE, "?CIU:NOMBRE", UNNAMED, 948, 2448, 3208, 177, Field::CIU_NOMBRE, "s50", "Garamond", 10, true),
    text(STRING45, "?STRING45", UNNAMED, 167, 2458, 0, 0, "Arial", 8, true,
         "CIUDAD :"),
    text(STRING36, "?STRING36", UNNAMED, 156, 2646, 0, 0, "Arial", 8, true,
         "TELEFONO :"),
    field(PRO_TELEFONOS, "?PRO:TELEFONOS", UNNAMED, 948, 2646, 0, 0, Field::PRO_TELEFONOS, "s20", "Garamond", 10, true),
    grouping_on(band(UNNAMED_3, "?UNNAMED:3", BandKind::invoice_break, 0, 0, 0, 0), Field::FCT_N_FACTURA),
    band(DETAIL1, "?DETAIL1", BandKind::detail, 0, 0, 0, 219),
    field(LOC_COD_IPF, "?LOC:COD_IPF", DETAIL1, 448, 21, 0, 0, Field::LOC_COD_IPF, "S10", "Arial", 10, true),
    field(LOC_DES_IPF, "?LOC:DES_IPF", DETAIL1, 1198, 21, 4594, 188, Field::LOC_DES_IPF, "S80", "Arial", 10, true),
    field(LOC_VALOR_IPF, "?LOC:VALOR_IPF", DETAIL1, 6010, 21, 0, 0, Field::LOC_VALOR_IPF, "N15.2", "Garamond", 10, true),
    band(UNNAMED_2, "?UNNAMED:2", BandKind::detail, 0, 0, 0, 177),
    field(LOC_CONCEPTO, "?LOC:CONCEPTO", UNNAMED_2, 448, 10, 6344, 177, Field::LOC_CONCEPTO, "s100", "Arial", 8, false),
    band(UNNAMED_4, "?UNNAMED:4", BandKind::detail, 0, 0, 0, 1531),
    field(LOC_SUBTOTAL, "?LOC:SUBTOTAL", UNNAMED_4, 6010, 63, 0, 0, Field::LOC_SUBTOTAL, "N15.2", "Garamond", 10, true),
    text(STRING37, "?STRING37", UNNAMED_4, 4271, 73, 0, 0, "Arial", 8, true,
         "SUBTOTAL :"),
    line(LINE2, "?LINE2", UNNAMED_4, 4250, 42, 2823, 0),
    field(LOC_IVA, "?LOC:IVA", UNNAMED_4, 6010, 302, 0, 0, Field::LOC_IVA, "N15.2", "Garamond", 10, true),
    line(LINE2_2, "?LINE2:2", UNNAMED_4, 4260, 510, 2823, 0),
    field(LOC_TASA, "?LOC:TASA", UNNAMED_4, 5177, 302, 0, 0, Field::LOC_TASA, "S8", "Arial", 8, false),
    text(STRING38, "?STRING38", UNNAMED_4, 4677, 302, 0, 0, "Arial", 8, true,
         "IVA :"),
    field(LOC_TOTAL, "?LOC:TOTAL", UNNAMED_4, 6010, 542, 0, 0, Field::LOC_TOTAL, "N15.2", "Garamond", 10, true),
    text(STRING70, "?STRING70", UNNAMED_4, 448, 625, 0, 0, "Arial", 8, false,
         "Valor en Letras:"),
    wrapping(field(LOC_TOTALL, "?LOC:TOTALL", UNNAMED_4, 448, 771, 6854, 177, Field::LOC_TOTALL, "s255", "Arial", 8, false)),
    text(STRING63, "?STRING63", UNNAMED_4, 448, 1073, 0, 0, "Arial", 8, false,
         "Retener : "),
    field(LOC_TASARETEF, "?LOC:TASARETEF", UNNAMED_4, 917, 1083, 0, 0, Field::LOC_TASARETEF, "s6", "Arial", 8, false),
    keeping_last_word(field(LOC_DES_RETEFUENTE, "?LOC:DES_RETEFUENTE", UNNAMED_4, 1323, 1083, 3990, 177, Field::LOC_DES_RETEFUENTE, "s70", "Arial", 8, false)),
    field(LOC_TASARETEI, "?LOC:TASARETEI", UNNAMED_4, 917, 1260, 0, 0, Field::LOC_TASARETEI, "s6", "Arial", 8, false),
    keeping_last_word(field(LOC_DES_RETEIVA, "?LOC:DES_RETEIVA", UNNAMED_4, 1323, 1260, 3990, 177, Field::LOC_DES_RETEIVA, "s70", "Arial", 8, false)),
    text(STRING39, "?STRING39", UNNAMED_4, 4490, 542, 0, 0, "Arial", 8, true,
         "TOTAL :"),
    band(RPT_FOOTER, "?RPT:FOOTER", BandKind::group_footer, 0, 0, 0, 94),
    band(UNNAMED_7, "?UNNAMED:7", BandKind::page_footer, 219, 8438, 7885, 2583),
    line(LINE6, "?LINE6", UNNAMED_7, 5323, 198, 2240, 0),
    line(LINE5, "?LINE5", UNNAMED_7, 2323, 198, 2750, 0),
    text(STRING73, "?STRING73", UNNAMED_7, 6021, 250, 0, 0, "Arial", 8, false,
         "Fecha de Recibido"),
    unless_given(text(STRING49, "?STRING49", UNNAMED_7, 510, 271, 0, 0, "Arial", 8, true,
                      "FORMA DE PAGO : CONTADO"), "FORMA DE PAGO : ", Field::FCT_FORMA_PAGO, "s40"),
    text(STRING72, "?STRING72", UNNAMED_7, 3125, 250, 1198, 177, "Arial", 8, false,
         "Firma, C.C. Nit y Sello"),
    field(LOC_VLR_RETEFUENTE, "?LOC:VLR_RETEFUENTE", UNNAMED_7, 5500, 396, 0, 0, Field::LOC_VLR_RETEFUENTE, "n15.2b", "Arial", 8, false),
    field(LOC_VLR_RETEIVA, "?LOC:VLR_RETEIVA", UNNAMED_7, 5500, 531, 0, 0, Field::LOC_VLR_RETEIVA, "n15.2b", "Arial", 8, false),
    text(STRING52, "?STRING52", UNNAMED_7, 490, 1792, 0, 0, "Arial", 8, false,
         "Por Favor enviar consignacion al Fax No. "),
    field(LOC_FAX_2, "?LOC:FAX:2", UNNAMED_7, 2563, 1792, 1281, 177, Field::LOC_FAX, "s20", "Arial", 8, false),
    text(STRING54, "?STRING54", UNNAMED_7, 3875, 1792, 0, 0, "Arial", 8, false,
         "Haciendo referencia al numero de factura."),
    field(LOC_OBSERVACIONES_1, "?LOC:OBSERVACIONES_1", UNNAMED_7, 510, 698, 6344, 177, Field::LOC_OBSERVACIONES_1, "s100", "Arial", 8, false),
    field(LOC_OBSERVACIONES_2, "?LOC:OBSERVACIONES_2", UNNAMED_7, 510, 854, 6344, 177, Field::LOC_OBSERVACIONES_2, "s100", "Arial", 8, false),
    field(LOC_OBSERVACIONES_3, "?LOC:OBSERVACIONES_3", UNNAMED_7, 510, 1010, 6344, 177, Field::LOC_OBSERVACIONES_3, "s100", "Arial", 8, false),
    field(LOC_OBSERVACIONES_4, "?LOC:OBSERVACIONES_4", UNNAMED_7, 510, 1167, 6344, 177, Field::LOC_OBSERVACIONES_4, "s100", "Arial", 8, false),
    field(LOC_OBSERVACIONES_5, "?LOC:OBSERVACIONES_5", UNNAMED_7, 510, 1323, 6344, 177, Field::LOC_OBSERVACIONES_5, "s100", "Arial", 8, false),
    field(LOC_OBSERVACIONES_6, "?LOC:OBSERVACIONES_6", UNNAMED_7, 510, 1479, 6344, 177, Field::LOC_OBSERVACIONES_6, "s100", "Arial", 8, false),
    field(LOC_OBSERVACIONES_7, "?LOC:OBSERVACIONES_7", UNNAMED_7, 510, 1625, 6344, 177, Field::LOC_OBSERVACIONES_7, "s100", "Arial", 8, false),
    line(LINE1_2, "?LINE1:2", UNNAMED_7, 344, 1990, 7302, 0),
    text(STRING40, "?STRING40", UNNAMED_7, 510, 2021, 6969, 177, "Arial", 8, false,
         "Factura de Venta, Apartir de la fecha de Vencimiento de esta Factura se causaran intereses por mora, la tasa maxima legal vigente."),
    text(STRING41, "?STRING41", UNNAMED_7, 510, 2177, 0, 0, "Arial", 8, false,
         "Se hace constar que la firma de una persona distinta al comprador, implica que dicha persona se entiende autorizada expresamente"),
    text(STRING42, "?STRING42", UNNAMED_7, 510, 2344, 0, 0, "Arial", 8, false,
         "por el comprador para firmar, confesar la deuda y obligar al comprador."),
    // The means of payment, on the line under the payment terms that the data gives.
    led_by(field(FCT_MEDIO_PAGO, "?FCT:MEDIO_PAGO", UNNAMED_7, 510, 427, 0, 0, Field::FCT_MEDIO_PAGO, "s40", "Arial", 8, true),
           "MEDIO DE PAGO : ", Field::FCT_FORMA_PAGO),
}};

constexpr bool numbered_in_order() {
    for (std::size_t i = 0; i < kForm.size(); ++i)
        if (kForm[i].number != static_cast<int>(i) + 1) return false;
    return true;
}
static_assert(numbered_in_order());

// Every control names a band of the table that comes before it.
constexpr bool held_by_bands() {
    for (const ControlDef& c : kForm) {
        if (c.kind == ControlKind::band) continue;
        if (c.band < 1 || c.band >= c.number || kForm[static_cast<std::size_t>(c.band - 1)].kind != ControlKind::band)
            return false;
    }
    return true;
}
static_assert(held_by_bands());

constexpr bool one_band_of_each_kind() {
    for (const BandKind kind : {BandKind::page_header, BandKind::invoice_break, BandKind::group_footer,
                                BandKind::page_footer}) {
        int n = 0;
        for (const ControlDef& c : kForm) n += c.kind == ControlKind::band && c.band_kind == kind;
        if (n != 1) return false;
    }
    return true;
}
static_assert(one_band_of_each_kind());

// The table again, each band followed by its controls in number order, so that a
// band's controls are one run however the table numbers them.
struct ByBand {
    std::array<ControlDef, kHighestControl> rows{};
    std::array<std::size_t, kHighestControl + 1> first{}, count{};
};

constexpr ByBand by_band() {
    ByBand b;
    std::size_t n = 0;
    for (const ControlDef& band : kForm) {
        if (band.kind != ControlKind::band) continue;
        b.rows[n++] = band;
        b.first[static_cast<std::size_t>(band.number)] = n;
        for (const ControlDef& c : kForm)
            if (c.kind != ControlKind::band && c.band == band.number) b.rows[n++] = c;
        b.count[static_cast<std::size_t>(band.number)] = n - b.first[static_cast<std::size_t>(band.number)];
    }
    return b;
}

constexpr ByBand kByBand = by_band();

}  // namespace

std::span<const ControlDef> form_controls() { return kForm; }

const ControlDef& control_def(int number) { return kForm[static_cast<std::size_t>(number - 1)]; }

std::span<const ControlDef> controls_of(int band_number) {
    if (band_number < 1 || band_number > kHighestControl) return {};
    const auto i = static_cast<std::size_t>(band_number);
    return std::span<const ControlDef>(kByBand.rows).subspan(kByBand.first[i], kByBand.count[i]);
}

const ControlDef& band_of(BandKind kind) {
    for (const ControlDef& c : kForm)
        if (c.kind == ControlKind::band && c.band_kind == kind) return c;
    return kForm.front();
}

}  // namespace vta
