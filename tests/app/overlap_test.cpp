// SPDX-License-Identifier: Apache-2.0
// No text of a page prints over another: each text's box, from its advances
// and its font's ascent and descent (cut to its clip rectangle), meets no other.
// Checked on the demo company and on a company whose every field is as wide
// as it can be.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "form/controls.h"
#include "form/electronic_block.h"
#include "platform/page/font_metrics.h"
#include "tests/support/company_db.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;

struct Box {
    int left, top, right, bottom;
    std::string text;
};

std::vector<Box> text_boxes(const Page& page) {
    std::vector<Box> boxes;
    for (const DrawOp& op : page.ops) {
        const auto* t = std::get_if<TextOp>(&op);
        if (!t || t->font >= page.fonts.size()) continue;
        const FontMetrics& m = metrics_for(page.fonts[t->font]);
        Box b{t->x, t->y - m.ascent, t->x, t->y + m.descent, std::string(page.text_of(*t))};
        for (const std::int16_t a : page.dx_of(*t)) b.right += a;
        if (t->clipped) {
            b.left = std::max<int>(b.left, t->clip.left);
            b.top = std::max<int>(b.top, t->clip.top);
            b.right = std::min<int>(b.right, t->clip.right);
            b.bottom = std::min<int>(b.bottom, t->clip.bottom);
        }
        if (b.left < b.right && b.top < b.bottom) boxes.push_back(std::move(b));
    }
    return boxes;
}

// "A | B" for every two texts whose boxes share some area.
std::vector<std::string> overlaps(const Page& page) {
    const std::vector<Box> boxes = text_boxes(page);
    std::vector<std::string> found;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                found.push_back(a.text + " | " + b.text);
        }
    return found;
}

void expect_no_overlaps(const std::vector<Page>& pages) {
    ASSERT_FALSE(pages.empty());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        EXPECT_GT(text_boxes(pages[p]).size(), 20u);
        EXPECT_EQ(overlaps(pages[p]), std::vector<std::string>{}) << "page " << p + 1;
    }
}

// The check itself finds texts that meet, and only those.
TEST(NoOverlap, TheCheckFindsTextsThatMeet) {
    Page page;
    const auto arial = page.font(FontSpec::make("Arial", 10, false));
    const std::int16_t adv[] = {100, 100, 100};
    page.text(1000, 1000, arial, "AAA", adv, nullptr);
    page.text(1250, 1000, arial, "BBB", adv, nullptr);  // begins inside AAA
    page.text(1550, 1000, arial, "CCC", adv, nullptr);  // begins where BBB ends
    const Rect clip{1000, 1500, 1100, 1700};
    page.text(1000, 1600, arial, "DDD", adv, &clip);    // cut before it reaches EEE
    page.text(1100, 1600, arial, "EEE", adv, nullptr);
    EXPECT_EQ(overlaps(page), std::vector<std::string>{"AAA | BBB"});
}

// The demo company fits its own form: no text meets another, none is cut by
// its rectangle, and the company's settings show whole.
TEST(NoOverlap, DemoCompanyFitsItsOwnForm) {
    test::TempDir dir;
    const fs::path folder = dir / "demo";
    const auto r = test::run_process(test::vta51("demo " + quoted(folder.string()) + " --sin-ventanas"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto pages = test::read_copies(folder / "factura");
    expect_no_overlaps(pages);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const Page& page = pages[p];
        for (const DrawOp& op : page.ops) {
            const auto* t = std::get_if<TextOp>(&op);
            if (!t || !t->clipped) continue;
            int right = t->x;
            for (const std::int16_t a : page.dx_of(*t)) right += a;
            EXPECT_LE(right, t->clip.right) << page.text_of(*t);
        }
        for (const char* whole : {"INSUMOS TARMENA S.A.S.", "Suministros de oficina", "18764000055501", "01.12.2025",
                                  "Carrera 43A No. 14 - 109", "Medell\xEDn - Antioquia - Colombia", "FV-1001", "FV-5000",
                                  "RESPONSABLE DE IVA", "901.555.218 - 9"})
            EXPECT_TRUE(test::has_text(page, whole)) << whole;
    }
}

// The longest legal name of wide capitals and item codes of ten characters
// fit their rows only in a smaller size: whole, and over nothing else.
TEST(NoOverlap, TextsMadeSmallerToFitMeetNothing) {
    CompanyDb db;
    db.sql("UPDATE VSV SET VALOR = 'COMERCIALIZADORA INTERNACIONAL' WHERE CLAVE = 'Fct:Razon_Social';");
    db.add_invoice("1", "FV-1");
    std::string sql;
    for (const char* code : {"SKU-000123", "MWM-450098"})
        sql += "INSERT INTO IPF(CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES ('01', '" +
               std::string(code) + "', 'Articulo', 'N', 'DB', '');"
               "INSERT INTO FCTI(CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) VALUES ('1', '" + code +
               "', 1000, 'DB', 0, '', '');";
    db.sql(sql);
    const auto run = test::export_pages(db.path(), db.dir.path(), "1");
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    ASSERT_EQ(run.pages.size(), 1u);
    for (const char* whole : {"COMERCIALIZADORA INTERNACIONAL", "SKU-000123", "MWM-450098"})
        EXPECT_TRUE(test::has_text(run.pages[0], whole)) << whole;
    expect_no_overlaps(run.pages);
}

// Every setting, customer field, item, concept, observation line and payment term as long
// as its picture lets it be, in the widest capital; the widest amounts and the
// longest amount in words.
void widest_company(CompanyDb& db) {
    const std::string w100(100, 'W');
    std::string sql;
    for (const char* key : {"Fct:Resolucion", "Fct:Fecha_Res", "Fct:Razon_Social", "Fct:Razon_Social_Alt", "Fct:Nit",
                            "Fct:Iva_Reg", "Fct:Direccion", "Fct:Ciudad", "Fct:Telefono", "Fct:Fax", "Fct:Num_Desde",
                            "Fct:Num_Hasta"})
        sql += "INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', '" + std::string(key) + "', '" + w100 + "');";
    sql += "INSERT INTO CIU(CODIGO, NOMBRE) VALUES ('99999', '" + w100 + "');";
    sql += "INSERT INTO PRO(IDTERCERO, RAZONSOCIAL, DV, DIRECCION, CIUDAD, TELEFONOS) VALUES ('" +
           std::string(16, 'W') + "', '" + w100 + "', 'W', '" + w100 + "', '99999', '" + std::string(35, 'W') + "');";
    std::string observations;
    for (int k = 0; k < 10; ++k) observations += (k ? "\r\n" : "") + std::string(99, 'W');
    sql += "INSERT INTO FCT(CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, OBSERVACIONES, CIUDAD, CONCEPTO) "
           "VALUES ('1', '" + std::string(16, 'W') + "', '" + std::string(16, 'W') + "', '2026-12-28', '2026-12-29', '" +
           observations + "', '99999', '" + std::string(99, 'W') + "\r\n" + std::string(99, 'W') + "');";
    sql += "UPDATE FCT SET FORMA_PAGO = '" + std::string(40, 'W') + "', MEDIO_PAGO = '" + std::string(40, 'W') + "';";
    for (int k = 0; k < 3; ++k) {
        const std::string code = std::string(15, 'W') + std::to_string(k);
        sql += "INSERT INTO IPF(CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES ('01', '" + code + "', '" +
               std::string(60, 'W') + "', 'N', 'DB', '');"
               "INSERT INTO FCTI(CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) VALUES ('1', '" + code +
               "', 151484818151484.8125, 'DB', 0, '', '');";
    }
    db.sql(sql);
}

TEST(NoOverlap, WorstCaseWidths) {
    CompanyDb db;
    widest_company(db);
    const auto run = test::export_pages(db.path(), db.dir.path(), "1");
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    // Three items of 151,484,818,151,484.81: the total, 454,454,454,454,454.44, has the longest words.
    ASSERT_TRUE(test::has_text(run.pages.back(), "454,454,454,454,454.44"));
    expect_no_overlaps(run.pages);
}

// The electronic invoice's texts of its own too, at their widest: the
// vigencia and the provider as long as a setting, the test environment, the
// issue time.
TEST(NoOverlap, WorstCaseWidthsOfAnElectronicInvoice) {
    CompanyDb db;
    widest_company(db);
    const std::string w100(100, 'W');
    std::string sql = "UPDATE FCT SET H_FACTURA = '23:59:59';";
    for (const char* key : {"Fct:Vigencia_Res", "Fct:Proveedor"})
        sql += "INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', '" + std::string(key) + "', '" + w100 + "');";
    sql += "INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Fct:Electronica', '1'), ('01', 'Fct:Ambiente', '2');";
    db.sql(sql);
    const auto run = test::export_pages(db.path(), db.dir.path(), "1");
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    ASSERT_TRUE(test::has_text(run.pages.back(), "454,454,454,454,454.44"));
    ASSERT_TRUE(test::has_text(run.pages.back(), "23:59:59"));
    ASSERT_TRUE(test::has_text(run.pages.back(), std::string(kTestEnvironment)));
    expect_no_overlaps(run.pages);
}

}  // namespace
}  // namespace vta
