// SPDX-License-Identifier: Apache-2.0
// The invoice form as data: its seven bands and all their controls, by
// control number. Painting walks this table; nothing about a control is
// written anywhere else. A new control is one more row: numbered after the
// last, it names its band and is drawn with that band's other controls.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "form/bindings.h"
#include "platform/page/page.h"

namespace vta {

// Control numbers; the label with ':' spelled '_' (?LOC:FAX:2 is LOC_FAX_2).
enum Control : int {
    UNNAMED = 1,
    LOGO = 2,
    LOC_RAZON = 3,
    LOC_CIUDAD = 4,
    STRING28 = 5,
    LOC_NIT = 6,
    LOC_TELEFONO = 7,
    LOC_RESOLUCION = 8,
    LOC_RAZON_ALT = 9,
    LOC_DIRECCION = 10,
    STRING27 = 11,
    STRING25 = 12,
    STRING21 = 13,
    LOC_IVA_REG = 14,
    STRING26 = 15,
    LOC_FAX = 16,
    STRING30 = 17,
    LOC_FECHA = 18,
    STRING31 = 19,
    LOC_NUM_DESDE = 20,
    STRING32 = 21,
    LOC_NUM_HASTA = 22,
    LINE1 = 23,
    LOC_CIUDADFCT = 24,
    FCT_F_FACTURA = 25,
    STRING33 = 26,
    FCT_N_FACTURA = 27,
    STRING48 = 28,
    PRO_RAZONSOCIAL = 29,
    STRING43 = 30,
    STRING35 = 31,
    LOC_IDTERCERO = 32,
    STRING50 = 33,
    FCT_F_VENCE = 34,
    PRO_DIRECCION = 35,
    STRING44 = 36,
    CIU_NOMBRE = 37,
    STRING45 = 38,
    STRING36 = 39,
    PRO_TELEFONOS = 40,
    UNNAMED_3 = 41,
    DETAIL1 = 42,
    LOC_COD_IPF = 43,
    LOC_DES_IPF = 44,
    LOC_VALOR_IPF = 45,
    UNNAMED_2 = 46,
    LOC_CONCEPTO = 47,
    UNNAMED_4 = 48,
    LOC_SUBTOTAL = 49,
    STRING37 = 50,
    LINE2 = 51,
    LOC_IVA = 52,
    LINE2_2 = 53,
    LOC_TASA = 54,
    STRING38 = 55,
    LOC_TOTAL = 56,
    STRING70 = 57,
    LOC_TOTALL = 58,
    STRING63 = 59,
    LOC_TASARETEF = 60,
    LOC_DES_RETEFUENTE = 61,
    LOC_TASARETEI = 62,
    LOC_DES_RETEIVA = 63,
    STRING39 = 64,
    RPT_FOOTER = 65,
    UNNAMED_7 = 66,
    LINE6 = 67,
    LINE5 = 68,
    STRING73 = 69,
    STRING49 = 70,
    STRING72 = 71,
    LOC_VLR_RETEFUENTE = 72,
    LOC_VLR_RETEIVA = 73,
    STRING52 = 74,
    LOC_FAX_2 = 75,
    STRING54 = 76,
    LOC_OBSERVACIONES_1 = 77,
    LOC_OBSERVACIONES_2 = 78,
    LOC_OBSERVACIONES_3 = 79,
    LOC_OBSERVACIONES_4 = 80,
    LOC_OBSERVACIONES_5 = 81,
    LOC_OBSERVACIONES_6 = 82,
    LOC_OBSERVACIONES_7 = 83,
    LINE1_2 = 84,
    STRING40 = 85,
    STRING41 = 86,
    STRING42 = 87,
    FCT_MEDIO_PAGO = 88,
};

inline constexpr int kHighestControl = FCT_MEDIO_PAGO;

enum class ControlKind : std::uint8_t { band, text, field, image, line };

// What a band is to the page composition; none for a control.
enum class BandKind : std::uint8_t {
    none,
    page_header,    // drawn at the top of every page
    invoice_break,  // groups the detail bands by its field (the invoice number); draws nothing
    detail,         // printed by number at the print position of the detail area
    group_footer,   // closes an invoice's group on its last page
    page_footer,    // drawn at the bottom of every page
};

// Positions and sizes in thousandths of an inch from the top-left corner of
// the control's band (a band's own from the page). Width or height 0: auto.
struct ControlDef {
    int number = 0;
    std::string_view label;
    ControlKind kind = ControlKind::band;
    BandKind band_kind = BandKind::none;
    int band = 0;  // the band that holds the control; 0 for a band
    int x = 0, y = 0, width = 0, height = 0;
    Field field = Field::none;
    std::string_view picture;
    std::string_view face;
    int points = 0;
    bool bold = false;
    std::string_view text;  // a text control's fixed text, Windows-1252
    // A field whose text continues on further lines of its width, broken at
    // blanks, rather than being cut; the band grows when they reach the
    // controls below it.
    bool wraps = false;
    int indent = 0;  // the text starts this far right of x
    // A field whose last word, an amount, is never cut: when the text is too
    // long for its picture or its width, what comes before the amount gives way.
    bool keeps_last_word = false;
    // A field shown after this text of the control's own, and only when it is
    // not blank; blank, a text control shows its fixed text instead, a field
    // control nothing.
    std::string_view lead{};
    // A field shown only when this one is not blank either.
    Field shown_with = Field::none;
};

// Every band and control, numbers 1 to kHighestControl in order.
std::span<const ControlDef> form_controls();
const ControlDef& control_def(int number);  // number from 1 to kHighestControl

// The controls a band holds, in control-number order.
std::span<const ControlDef> controls_of(int band);

// The band of this kind; for detail, the first of them.
const ControlDef& band_of(BandKind kind);

// The detail area, from the page's top-left corner; the page header and footer
// stand where their bands' rows in the table put them (on landscape paper the
// footer and the end of the detail area stand higher: page_frame in layout.h).
struct FormArea {
    int x, y, width, height;
    constexpr int bottom() const { return y + height; }
};
inline constexpr FormArea kDetailArea{219, 3792, 7875, 4604};

// Portrait paper; landscape swaps the two.
inline constexpr int kPaperWidth = kLetterWidth, kPaperHeight = kLetterHeight;

}  // namespace vta
