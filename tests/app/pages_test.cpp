// SPDX-License-Identifier: Apache-2.0
// What a run of the vta51 command puts on its pages, read back from the exported copies.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "form/controls.h"
#include "platform/page/font_metrics.h"
#include "tests/support/company_db.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

using test::CompanyDb;
using test::detail_at;
using test::export_pages;
using test::kFooter;
using test::kHeader;
using test::kItemHeight;
using test::text_at;
using test::TempDir;

constexpr int kObservationControls[] = {LOC_OBSERVACIONES_1, LOC_OBSERVACIONES_2, LOC_OBSERVACIONES_3,
                                        LOC_OBSERVACIONES_4, LOC_OBSERVACIONES_5, LOC_OBSERVACIONES_6,
                                        LOC_OBSERVACIONES_7};

std::vector<std::string> footer_observations(const Page& page) {
    std::vector<std::string> lines;
    for (int control : kObservationControls) lines.push_back(text_at(page, control, kFooter));
    return lines;
}

std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> lines;
    for (int k = 1; k <= count; ++k) lines.push_back(prefix + std::to_string(k));
    return lines;
}

// Seven footer lines: the given ones, then empty.
std::vector<std::string> seven(std::vector<std::string> lines) {
    lines.resize(7);
    return lines;
}

int right_edge(const Page& page, const TextOp& t) {
    int x = t.x;
    for (std::int16_t d : page.dx_of(t)) x += d;
    return x;
}

struct Invoice {
    std::string cnsfct, n_factura;
    int items = 1;
    std::vector<std::string> observations;
    std::string customer = "800123";
};

void add(CompanyDb& db, const Invoice& inv) {
    db.add_invoice(inv.cnsfct, inv.n_factura, inv.customer);
    test::add_items(db, inv.cnsfct, inv.items, 100);
    test::set_observations(db, inv.cnsfct, inv.observations);
}

TEST(Pages, EachInvoicesLastPageShowsItsOwnFirstSevenObservationLines) {
    struct Case {
        std::string name;
        std::vector<Invoice> invoices;
        std::vector<std::vector<std::string>> footers;  // the observation lines of each page
    } cases[] = {
        {"two invoices, each its own lines",
         {{"1", "F-001", 1, numbered("Alfa ", 7)}, {"2", "F-002", 1, numbered("Beta ", 3)}},
         {seven(numbered("Alfa ", 7)), seven(numbered("Beta ", 3))}},
        {"the first invoice ends on its second page",
         {{"1", "F-001", 22, numbered("Alfa ", 2)}, {"2", "F-002", 1, numbered("Beta ", 2)}},
         {seven({}), seven(numbered("Alfa ", 2)), seven(numbered("Beta ", 2))}},
        {"two invoices of the same number, each on its own page with its own lines",
         {{"1", "F-010", 1, numbered("Alfa ", 5)}, {"2", "F-010", 1, numbered("Beta ", 2)}},
         {seven(numbered("Alfa ", 5)), seven(numbered("Beta ", 2))}},
        {"the same number after it prints nothing (its customer is missing): the page keeps the first lines",
         {{"1", "F-010", 1, numbered("Alfa ", 3)}, {"2", "F-010", 1, numbered("Beta ", 2), "999999"}},
         {seven(numbered("Alfa ", 3))}},
        {"the same number after it, whose first band does not fit: the full page keeps the first lines",
         {{"1", "F-010", 13, numbered("Alfa ", 3)}, {"2", "F-010", 1, numbered("Beta ", 2)}},
         {seven(numbered("Alfa ", 3)), seven(numbered("Beta ", 2))}},
        {"a missing customer between two invoices of one number leaves each its own page",
         {{"1", "F-010", 1, numbered("Alfa ", 3)},
          {"2", "F-011", 1, numbered("Beta ", 2), "999999"},
          {"3", "F-010", 1, numbered("Gamma ", 4)}},
         {seven(numbered("Alfa ", 3)), seven(numbered("Gamma ", 4))}},
        {"leading blanks stay, trailing blanks go, a line led by a tab is emptied",
         {{"1", "F-001", 1, {"  Sangria", "Fin   ", "\tTabulado", "", "Ultima"}}},
         {seven({"  Sangria", "Fin", "", "", "Ultima"})}},
        {"ten lines show their first seven",
         {{"1", "F-001", 1, numbered("Linea ", 10)}},
         {numbered("Linea ", 7)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompanyDb db;
        std::string selection;
        for (const auto& inv : c.invoices) {
            add(db, inv);
            selection += inv.cnsfct + " ";
        }
        const auto run = export_pages(db.path(), db.dir.path(), selection);
        ASSERT_EQ(run.pages.size(), c.footers.size()) << run.process.err;
        for (std::size_t p = 0; p < c.footers.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            EXPECT_EQ(footer_observations(run.pages[p]), c.footers[p]);
            for (const char* hidden : {"Linea 8", "Linea 9", "Linea 10"})
                EXPECT_FALSE(test::has_text(run.pages[p], hidden)) << hidden;
        }
    }
}

// Two prefixes may number their invoices alike: each invoice still begins on
// a page of its own, under its own customer, with its items alone.
TEST(Pages, InvoicesOfOneNumberEachBeginAPageUnderTheirOwnHeader) {
    CompanyDb db;
    db.sql("INSERT INTO PRO(IDTERCERO, RAZONSOCIAL, DV, DIRECCION, CIUDAD, TELEFONOS) VALUES "
           "('900456', 'Hotel Brisas S.A.S.', '2', 'Calle 5', '11001', '605 5550166');");
    db.add_invoice("FV1001", "1001", "800123");
    test::add_items(db, "FV1001", 1, 100);
    db.add_invoice("FE1001", "1001", "900456");
    test::add_items(db, "FE1001", 2, 100, "FE");
    const auto run = export_pages(db.path(), db.dir.path(), "FV1001 FE1001");
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    ASSERT_EQ(run.pages.size(), 2u);
    const struct {
        const char *customer, *item, *not_item;
    } expected[] = {{"Ferreter\xED" "a El Tornillo S.A.S.", "ART01", "FE01"},
                    {"Hotel Brisas S.A.S.", "FE02", "ART01"}};
    for (std::size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_EQ(text_at(run.pages[p], PRO_RAZONSOCIAL, kHeader), expected[p].customer);
        EXPECT_TRUE(test::has_text(run.pages[p], expected[p].item));
        EXPECT_FALSE(test::has_text(run.pages[p], expected[p].not_item));
    }
}

TEST(Pages, TwentyOneItemsFitThePageAndTheNextRepeatsTheHeader) {
    struct Case {
        int items;
        std::vector<int> items_per_page;
    } cases[] = {{21, {21, 0}}, {22, {21, 1}}, {5, {5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items");
        CompanyDb db;
        db.add_invoice("7", "FV-0777");
        test::add_items(db, "7", c.items, 10);
        const auto run = export_pages(db.path(), db.dir.path(), "7");
        ASSERT_EQ(run.process.status, 0) << run.process.err;
        ASSERT_EQ(run.pages.size(), c.items_per_page.size());
        int item = 0;
        for (std::size_t p = 0; p < run.pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            const Page& page = run.pages[p];
            EXPECT_EQ(text_at(page, FCT_N_FACTURA, kHeader), "FV-0777");
            EXPECT_EQ(text_at(page, PRO_RAZONSOCIAL, kHeader), "Ferreter\xED" "a El Tornillo S.A.S.");
            for (int k = 0; k < c.items_per_page[p]; ++k) {
                ++item;
                const std::string code = (item < 10 ? "ART0" : "ART") + std::to_string(item);
                EXPECT_EQ(text_at(page, LOC_COD_IPF, detail_at(k * kItemHeight)), code) << "line " << k + 1;
            }
            // Below the last item of the page: the concept line on the invoice's last page, else nothing.
            const auto below = detail_at(c.items_per_page[p] * kItemHeight);
            if (p + 1 == run.pages.size())
                EXPECT_EQ(text_at(page, LOC_CONCEPTO, below), "Venta de mercanc\xED" "a");
            else
                EXPECT_EQ(text_at(page, LOC_VALOR_IPF, below), "");
        }
        EXPECT_EQ(item, c.items);
        EXPECT_EQ(text_at(run.pages.back(), LOC_TOTAL, detail_at(c.items_per_page.back() * kItemHeight + test::kConceptHeight)),
                  c.items == 5 ? "50.00" : c.items == 21 ? "210.00" : "220.00");
    }
}

TEST(Pages, TotalsThatDoNotFitBelowTheItemsGoToANewPage) {
    // 13 items and the concept leave 1580 of the detail area, 14 leave 1361; the totals take 1531.
    struct Case {
        int items;
        std::size_t pages;
        int totals_at;  // on the last page
    } cases[] = {{13, 1, 13 * kItemHeight + test::kConceptHeight}, {14, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items");
        CompanyDb db;
        db.add_invoice("1", "FV-1");
        test::add_items(db, "1", c.items, 10);
        const auto run = export_pages(db.path(), db.dir.path(), "1");
        ASSERT_EQ(run.process.status, 0) << run.process.err;
        ASSERT_EQ(run.pages.size(), c.pages);
        EXPECT_EQ(text_at(run.pages.back(), LOC_TOTAL, detail_at(c.totals_at)), std::to_string(c.items * 10) + ".00");
        EXPECT_EQ(text_at(run.pages.back(), FCT_N_FACTURA, kHeader), "FV-1");
        EXPECT_EQ(text_at(run.pages.front(), LOC_CONCEPTO, detail_at(c.items * kItemHeight)), "Venta de mercanc\xED" "a");
    }
}

TEST(Pages, DifferentInvoiceNumbersNeverShareAPage) {
    CompanyDb db;
    for (const char* n : {"1", "2", "3"}) {
        db.add_invoice(n, std::string("FV-") + n);
        test::add_items(db, n, 1, 10);
    }
    const auto run = export_pages(db.path(), db.dir.path(), "1 2 3");
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    ASSERT_EQ(run.pages.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(text_at(run.pages[p], FCT_N_FACTURA, kHeader), "FV-" + std::to_string(p + 1));
        EXPECT_EQ(text_at(run.pages[p], LOC_COD_IPF, detail_at(0)), "ART01");
        EXPECT_EQ(text_at(run.pages[p], LOC_CONCEPTO, detail_at(kItemHeight)), "Venta de mercanc\xED" "a");
    }
}

TEST(Pages, MissingCustomerPrintsNothingOfThatInvoiceAndTheNextPrints) {
    CompanyDb db;
    add(db, {"1", "FV-SIN", 3, {"Sin tercero"}, "999999"});
    add(db, {"2", "FV-CON", 1, {"Con tercero"}});
    const auto run = export_pages(db.path(), db.dir.path(), "1 2");
    ASSERT_EQ(run.process.status, 5) << run.process.err;
    EXPECT_NE(run.process.err.find("Tercero No Encontrado "), std::string::npos) << run.process.err;
    EXPECT_NE(run.process.err.find("La factura 1 no se imprimió: tercero no encontrado."), std::string::npos)
        << run.process.err;
    ASSERT_EQ(run.pages.size(), 1u);
    EXPECT_EQ(text_at(run.pages[0], FCT_N_FACTURA, kHeader), "FV-CON");
    EXPECT_EQ(text_at(run.pages[0], LOC_OBSERVACIONES_1, kFooter), "Con tercero");
    EXPECT_FALSE(test::has_text(run.pages[0], "FV-SIN"));
    EXPECT_FALSE(test::has_text(run.pages[0], "ART02"));
}

TEST(Pages, CompanySettingsShowOnEveryPageCutToTheirPictures) {
    struct Case {
        const char* key;
        std::string value;
        int control;
        std::string shown;
    } cases[] = {
        {"Fct:Razon_Social", "Comercializadora Andina de Aceros S.A.", LOC_RAZON, "Comercializadora Andina de Ace"},
        {"Fct:Razon_Social_Alt", "Distribuciones y Representaciones Andina", LOC_RAZON_ALT,
         "Distribuciones y Representacio"},
        {"Fct:Nit", "901.234.567 - 8", LOC_NIT, "901.234.567 - 8"},
        {"Fct:Ciudad", "Medellín - Antioquia - Colombia", LOC_CIUDAD, "Medell\xEDn - Antioquia - Colombia"},
        {"Fct:Telefono", "(57 4) 4440000", LOC_TELEFONO, "(57 4) 4440000"},
        {"Fct:Fax", "(57 4) 4440001", LOC_FAX, "(57 4) 4440001"},
        {"Fct:Resolucion", "No. 18760000001234567890123", LOC_RESOLUCION, "No. 187600000012345678901"},
        {"Fct:Num_Desde", "FV-0000000000000001", LOC_NUM_DESDE, "FV-000000000000"},
        {"Fct:Num_Hasta", "FV-0000000000000009999", LOC_NUM_HASTA, "FV-00000000000000099"},
    };
    CompanyDb db;
    std::string sql;
    for (const auto& c : cases)
        sql += "INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', '" + std::string(c.key) + "', '" + c.value + "');";
    db.sql(sql);
    db.add_invoice("1", "FV-1");
    test::add_items(db, "1", 22, 10);
    db.add_invoice("2", "FV-2");
    test::add_items(db, "2", 1, 10);
    const auto run = export_pages(db.path(), db.dir.path(), "1 2");
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    ASSERT_EQ(run.pages.size(), 3u);
    for (std::size_t p = 0; p < run.pages.size(); ++p) {
        for (const auto& c : cases) {
            SCOPED_TRACE("page " + std::to_string(p + 1) + ", " + c.key);
            EXPECT_EQ(text_at(run.pages[p], c.control, kHeader), c.shown);
        }
        EXPECT_EQ(text_at(run.pages[p], LOC_FAX_2, kFooter), "(57 4) 4440001");
    }
}

TEST(Pages, ASettingChangedBetweenRunsChangesTheNextRunsHeader) {
    CompanyDb db;
    db.add_invoice("1", "FV-1");
    test::add_items(db, "1", 1, 10);
    db.sql("INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Fct:Direccion', 'Calle 1 No. 2 - 3');");
    const auto first = export_pages(db.path(), db.dir.path(), "1");
    db.sql("UPDATE VSV SET VALOR = 'Avenida 4 No. 5 - 6' WHERE CLAVE = 'Fct:Direccion';");
    const TempDir other;
    const auto second = export_pages(db.path(), other.path(), "1");
    ASSERT_EQ(first.pages.size(), 1u);
    ASSERT_EQ(second.pages.size(), 1u);
    EXPECT_EQ(text_at(first.pages[0], LOC_DIRECCION, kHeader), "Calle 1 No. 2 - 3");
    EXPECT_EQ(text_at(second.pages[0], LOC_DIRECCION, kHeader), "Avenida 4 No. 5 - 6");
}

TEST(Pages, TheLogoSettingPutsItsImageOnEveryPage) {
    CompanyDb db;
    const std::string logo = (db.dir / "logo.png").string();
    // The settings hold UTF-8 like the rest of the database: "logoñ.png" is a file of that name.
    const std::string accented = (db.dir / "logo\xC3\xB1.png").string();
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(QString::fromStdString(logo), "PNG"));
    ASSERT_TRUE(image.save(QString::fromStdString(accented), "PNG"));
    struct Case {
        std::string setting;
        bool drawn;
    } cases[] = {{"", false}, {(db.dir / "no-existe.png").string(), false}, {logo, true}, {accented, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("Rpt:logo = " + c.setting);
        db.sql("DELETE FROM VSV WHERE CLAVE = 'Rpt:logo'; DELETE FROM FCT; DELETE FROM FCTI;");
        if (!c.setting.empty()) db.sql("INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Rpt:logo', '" + c.setting + "');");
        db.add_invoice("1", "FV-1");
        test::add_items(db, "1", 22, 10);
        const TempDir out;
        const auto run = export_pages(db.path(), out.path(), "1");
        ASSERT_EQ(run.process.status, 0) << run.process.err;
        ASSERT_EQ(run.pages.size(), 2u);
        const ControlDef& box = control_def(LOGO);
        for (const Page& page : run.pages) {
            int images = 0;
            for (const DrawOp& op : page.ops) {
                const auto* i = std::get_if<ImageOp>(&op);
                if (!i) continue;
                ++images;
                EXPECT_GE(i->dest.left, kHeader.x + box.x);
                EXPECT_LE(i->dest.right, kHeader.x + box.x + box.width);
                EXPECT_GE(i->dest.top, kHeader.y + box.y);
                EXPECT_LE(i->dest.bottom, kHeader.y + box.y + box.height);
            }
            EXPECT_EQ(images, c.drawn ? 1 : 0);
        }
    }
}

TEST(Pages, TotalsAndTheTotalInWords) {
    struct Case {
        double base, rate;
        std::string subtotal, vat, rate_text, total, words;
    } cases[] = {
        {1234, 16, "1,234.00", "197.00", "16 %", "1,431.00", "MIL CUATROCIENTOS TREINTA Y UN PESOS M/CTE"},
        {1000000, 16, "1,000,000.00", "160,000.00", "16 %", "1,160,000.00", ""},
        {500, 0, "500.00", "0.00", "", "500.00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtotal + " at " + std::to_string(c.rate));
        CompanyDb db;
        db.add_invoice("1", "FV-1");
        test::add_items(db, "1", 1, c.base);
        if (c.rate != 0) test::add_vat(db, "1", c.rate);
        const auto run = export_pages(db.path(), db.dir.path(), "1");
        ASSERT_EQ(run.process.status, 0) << run.process.err;
        ASSERT_EQ(run.pages.size(), 1u);
        const Page& page = run.pages[0];
        const auto totals = detail_at(kItemHeight + test::kConceptHeight);
        EXPECT_EQ(text_at(page, LOC_VALOR_IPF, detail_at(0)), c.subtotal);
        EXPECT_EQ(text_at(page, LOC_SUBTOTAL, totals), c.subtotal);
        EXPECT_EQ(text_at(page, LOC_IVA, totals), c.vat);
        EXPECT_EQ(text_at(page, LOC_TASA, totals), c.rate_text);
        EXPECT_EQ(text_at(page, LOC_TOTAL, totals), c.total);
        if (!c.words.empty()) {
            EXPECT_EQ(text_at(page, LOC_TOTALL, totals), c.words);
        }
        EXPECT_FALSE(text_at(page, LOC_TOTALL, totals).empty());
        // The amounts of one column end at one right edge.
        const TextOp* vat = test::find_text(page, c.vat);
        const TextOp* total = test::find_text(page, c.total);
        ASSERT_TRUE(vat && total);
        EXPECT_EQ(right_edge(page, *vat), right_edge(page, *total));
    }
}

// The amount in words is never cut: it continues on further lines of its
// width, one line of its font apart, and the withholding rows move down when
// the lines reach them. The longest amounts below 10^15, with and without
// cents, take three lines.
TEST(Pages, TheAmountInWordsIsShownWholeOnAsManyLinesAsItNeeds) {
    struct Case {
        double amount;
        int lines;
        std::string words;
    } cases[] = {
        {100000000, 1, "CIEN MILLONES DE PESOS M/CTE"},
        {987654.32, 1,
         "NOVECIENTOS OCHENTA Y SIETE MIL SEISCIENTOS CINCUENTA Y CUATRO PESOS CON TREINTA Y DOS CENTAVOS M/CTE"},
        {377377377, 2,
         "TRESCIENTOS SETENTA Y SIETE MILLONES TRESCIENTOS SETENTA Y SIETE MIL TRESCIENTOS SETENTA Y SIETE "
         "PESOS M/CTE"},
        {454454454454454, 3,
         "CUATROCIENTOS CINCUENTA Y CUATRO BILLONES CUATROCIENTOS CINCUENTA Y CUATRO MIL CUATROCIENTOS "
         "CINCUENTA Y CUATRO MILLONES CUATROCIENTOS CINCUENTA Y CUATRO MIL CUATROCIENTOS CINCUENTA Y CUATRO "
         "PESOS M/CTE"},
        // A binary fraction, so the cents survive the double exactly.
        {454454454454454.4375, 3,
         "CUATROCIENTOS CINCUENTA Y CUATRO BILLONES CUATROCIENTOS CINCUENTA Y CUATRO MIL CUATROCIENTOS "
         "CINCUENTA Y CUATRO MILLONES CUATROCIENTOS CINCUENTA Y CUATRO MIL CUATROCIENTOS CINCUENTA Y CUATRO "
         "PESOS CON CUARENTA Y CUATRO CENTAVOS M/CTE"},
    };
    const ControlDef& words = control_def(LOC_TOTALL);
    const FontMetrics& m = metrics_for(FontSpec::make(words.face, words.points, words.bold));
    const int pitch = m.ascent + m.descent;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        CompanyDb db;
        db.add_invoice("1", "FV-1");
        test::add_items(db, "1", 1, c.amount);
        const auto run = export_pages(db.path(), db.dir.path(), "1");
        ASSERT_EQ(run.process.status, 0) << run.process.err;
        ASSERT_EQ(run.pages.size(), 1u);
        const Page& page = run.pages[0];
        const auto totals = detail_at(kItemHeight + test::kConceptHeight);
        const int left = totals.x + words.x, top = totals.y + words.y;
        std::vector<const TextOp*> lines;
        for (const DrawOp& op : page.ops) {
            const auto* t = std::get_if<TextOp>(&op);
            if (t && t->x == left && t->y >= top + m.ascent && t->y < top + m.ascent + 3 * pitch &&
                page.text_of(*t) != "Retener :")
                lines.push_back(t);
        }
        ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i]->y, top + m.ascent + static_cast<int>(i) * pitch);
            EXPECT_LE(right_edge(page, *lines[i]), left + words.width);
            joined += (i ? " " : "") + std::string(page.text_of(*lines[i]));
        }
        EXPECT_EQ(joined, c.words);
        // The withholding rows stand below the last line, moved down only when needed.
        const TextOp* retener = test::find_text(page, "Retener :");
        ASSERT_NE(retener, nullptr);
        const int retener_top = retener->y - m.ascent;
        EXPECT_GE(retener_top, lines.back()->y + m.descent);
        EXPECT_EQ(retener_top, std::max(totals.y + control_def(STRING63).y, top + c.lines * pitch));
    }
}

}  // namespace
}  // namespace vta
