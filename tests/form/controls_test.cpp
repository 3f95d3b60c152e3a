// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "form/controls.h"
#include "form/pictures.h"

namespace vta {
namespace {

// The enumeration spells each label: '?' dropped, ':' as '_'.
TEST(Controls, EnumerationSpellsTheLabels) {
    struct {
        int number;
        const char* label;
    } const cases[] = {
        {LOC_FAX_2, "?LOC:FAX:2"}, {STRING28, "?STRING28"},   {UNNAMED_3, "?UNNAMED:3"},
        {LINE2_2, "?LINE2:2"},     {RPT_FOOTER, "?RPT:FOOTER"}, {LOC_OBSERVACIONES_7, "?LOC:OBSERVACIONES_7"},
        {STRING42, "?STRING42"},   {LOGO, "?LOGO"},            {FCT_N_FACTURA, "?FCT:N_FACTURA"},
    };
    for (const auto& c : cases) EXPECT_EQ(control_def(c.number).label, c.label);
    EXPECT_EQ(kHighestControl, 88);
}

TEST(Controls, BandsHoldTheirControls) {
    struct {
        int band, first, last;
    } const cases[] = {
        {UNNAMED, 2, 40}, {DETAIL1, 43, 45}, {UNNAMED_2, 47, 47}, {UNNAMED_4, 49, 64}, {UNNAMED_7, 67, 88},
    };
    for (const auto& c : cases) {
        const auto controls = controls_of(c.band);
        ASSERT_FALSE(controls.empty()) << c.band;
        EXPECT_EQ(controls.front().number, c.first);
        EXPECT_EQ(controls.back().number, c.last);
    }
    EXPECT_TRUE(controls_of(UNNAMED_3).empty());
    EXPECT_TRUE(controls_of(RPT_FOOTER).empty());
    EXPECT_EQ(control_def(DETAIL1).height, 219);
    EXPECT_EQ(control_def(UNNAMED_2).height, 177);
    EXPECT_EQ(control_def(UNNAMED_4).height, 1531);
    EXPECT_EQ(control_def(RPT_FOOTER).height, 94);
}

TEST(Controls, EachBandSaysWhatItIsToThePage) {
    struct {
        int band;
        BandKind kind;
    } const cases[] = {
        {UNNAMED, BandKind::page_header}, {UNNAMED_3, BandKind::invoice_break}, {DETAIL1, BandKind::detail},
        {UNNAMED_2, BandKind::detail},    {UNNAMED_4, BandKind::detail},        {RPT_FOOTER, BandKind::group_footer},
        {UNNAMED_7, BandKind::page_footer},
    };
    for (const auto& c : cases) EXPECT_EQ(control_def(c.band).band_kind, c.kind) << c.band;
    EXPECT_EQ(band_of(BandKind::page_header).number, UNNAMED);
    EXPECT_EQ(band_of(BandKind::group_footer).number, RPT_FOOTER);
    EXPECT_EQ(band_of(BandKind::page_footer).number, UNNAMED_7);
    for (const ControlDef& c : form_controls()) {
        if (c.kind != ControlKind::band) {
            EXPECT_EQ(c.band_kind, BandKind::none) << c.label;
        }
    }
    EXPECT_EQ(band_of(BandKind::invoice_break).field, Field::FCT_N_FACTURA);
    // Only the amount in words continues on further lines; only the invoice number starts right of its x.
    for (const ControlDef& c : form_controls()) {
        EXPECT_EQ(c.wraps, c.number == LOC_TOTALL) << c.label;
        EXPECT_EQ(c.indent, c.number == FCT_N_FACTURA ? 60 : 0) << c.label;
    }
}

// Every field control, and every text control that gives way to a field,
// shows a field under a picture the formatters know, and every field but
// LOC:FAX is shown once.
TEST(Controls, FieldsAndPictures) {
    std::multiset<Field> shown;
    for (const ControlDef& c : form_controls()) {
        if (c.kind == ControlKind::text && c.field == Field::none) continue;
        if (c.kind != ControlKind::field && c.kind != ControlKind::text) continue;
        EXPECT_NE(c.field, Field::none) << c.label;
        EXPECT_NE(parse_picture(c.picture).kind, PictureKind::none) << c.label;
        EXPECT_FALSE(c.face.empty()) << c.label;
        shown.insert(c.field);
    }
    // The payment terms and their means each follow their own words.
    EXPECT_EQ(control_def(STRING49).field, Field::FCT_FORMA_PAGO);
    EXPECT_EQ(control_def(STRING49).lead, "FORMA DE PAGO : ");
    EXPECT_EQ(control_def(FCT_MEDIO_PAGO).lead, "MEDIO DE PAGO : ");
    for (const ControlDef& c : form_controls()) {
        if (c.number != STRING49 && c.number != FCT_MEDIO_PAGO) {
            EXPECT_TRUE(c.lead.empty()) << c.label;
        }
    }
    for (std::size_t i = 0; i < field_count; ++i) {
        const auto f = static_cast<Field>(i);
        EXPECT_EQ(shown.count(f), f == Field::LOC_FAX ? 2u : 1u) << i;
    }
}

TEST(Controls, FixedTextsAreWindows1252) {
    EXPECT_EQ(control_def(STRING28).text, "Segun Resoluci\xF3n DIAN ");
    EXPECT_EQ(control_def(STRING27).text, "Facturaci\xF3n Autorizada por Computador");
    EXPECT_EQ(control_def(STRING63).text, "Retener : ");
    EXPECT_EQ(control_def(STRING52).text, "Por Favor enviar consignacion al Fax No. ");
    for (const ControlDef& c : form_controls()) {
        if (c.kind == ControlKind::text) {
            EXPECT_FALSE(c.text.empty()) << c.label;
        }
    }
}

}  // namespace
}  // namespace vta
