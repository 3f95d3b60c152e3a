// SPDX-License-Identifier: Apache-2.0
// Options of the vta51 command as they show on the pages, the demo company, and
// what the module library exports.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "form/controls.h"
#include "tests/support/company_db.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::detail_at;
using test::export_pages;
using test::kFooter;
using test::kHeader;
using test::kItemHeight;
using test::quoted;
using test::run_process;
using test::text_at;

void one_invoice(CompanyDb& db) {
    db.add_invoice("1", "FV-1");
    test::add_items(db, "1", 3, 1234);
    test::add_vat(db, "1", 16);
}

// Landscape paper is 2500 shorter: the page footer moves up onto it and the
// detail area ends above it, so the invoice takes two pages here.
TEST(Options, LandscapeTurnsThePaperAndKeepsItsFooterOnIt) {
    CompanyDb db;
    one_invoice(db);
    const auto portrait = export_pages(db.path(), db.dir.path(), "1");
    const test::TempDir other;
    const auto landscape = export_pages(db.path(), other.path(), "--horizontal 1");
    ASSERT_EQ(portrait.process.status, 0) << portrait.process.err;
    ASSERT_EQ(landscape.process.status, 0) << landscape.process.err;
    ASSERT_EQ(portrait.pages.size(), 1u);
    ASSERT_EQ(landscape.pages.size(), 2u);
    EXPECT_EQ(portrait.pages[0].width, 8500);
    EXPECT_EQ(portrait.pages[0].height, 11000);
    constexpr test::Origin lifted{kFooter.x, kFooter.y - 2500};
    for (const Page& page : landscape.pages) {
        EXPECT_EQ(page.width, 11000);
        EXPECT_EQ(page.height, 8500);
        EXPECT_EQ(text_at(page, STRING33, kHeader), "FACTURA DE VENTA No.");
        EXPECT_EQ(text_at(page, STRING42, lifted), text_at(portrait.pages[0], STRING42, kFooter));
        for (const DrawOp& op : page.ops)
            if (const auto* t = std::get_if<TextOp>(&op)) {
                EXPECT_LT(t->y, 8500) << page.text_of(*t);
            }
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(text_at(landscape.pages[0], LOC_COD_IPF, detail_at(k * kItemHeight)),
                  text_at(portrait.pages[0], LOC_COD_IPF, detail_at(k * kItemHeight)));
    EXPECT_EQ(text_at(landscape.pages[1], STRING39, detail_at(0)), "TOTAL :");

    const struct {
        std::string args, size;
    } printed[] = {{"", "612 x 792 pts"}, {"--horizontal ", "792 x 612 pts"}};
    for (const auto& c : printed) {
        SCOPED_TRACE(c.args);
        const fs::path pdf = other / "facturas.pdf";
        const auto r = run_process(test::vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas " + c.args +
                                               "--pdf " + quoted(pdf.string()) + " 1"));
        ASSERT_EQ(r.status, 0) << r.err;
        const auto info = run_process("pdfinfo " + quoted(pdf.string()));
        EXPECT_NE(info.out.find("Page size:       " + c.size), std::string::npos) << info.out;
    }
}

TEST(Options, FontOverrideReachesEveryText) {
    struct Case {
        std::string font;
        std::string face;
        int points;
    } cases[] = {{"Courier New,9", "Courier New", 9}, {"Liberation Serif,12", "Liberation Serif", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        CompanyDb db;
        one_invoice(db);
        const auto run = export_pages(db.path(), db.dir.path(), "--fuente " + quoted(c.font) + " 1");
        ASSERT_EQ(run.process.status, 0) << run.process.err;
        ASSERT_EQ(run.pages.size(), 1u);
        const Page& page = run.pages[0];
        const int height = -static_cast<int>(std::lround(c.points * 1000.0 / 72));
        int texts = 0;
        for (const DrawOp& op : page.ops) {
            const auto* t = std::get_if<TextOp>(&op);
            if (!t) continue;
            ++texts;
            ASSERT_LT(t->font, page.fonts.size());
            EXPECT_EQ(page.fonts[t->font].face_name(), c.face) << page.text_of(*t);
            // Its size, or a smaller one of 6 pt at least where the text must end before the next control.
            EXPECT_GE(page.fonts[t->font].height, height) << page.text_of(*t);
            EXPECT_LE(page.fonts[t->font].height, -84) << page.text_of(*t);
        }
        EXPECT_GT(texts, 40);
        // Fixed texts and fields keep their places; a wider font is made
        // smaller where a text would not end before the next control of its row.
        const struct {
            int control;
            test::Origin band;
            std::string whole;
        } shown[] = {{STRING33, kHeader, "FACTURA DE VENTA No."},
                     {LOC_RAZON, kHeader, "ORVANTE COMERCIAL LTDA."},
                     {LOC_COD_IPF, detail_at(2 * kItemHeight), "ART03"}};
        for (const auto& s : shown) {
            const std::string text = text_at(page, s.control, s.band);
            EXPECT_EQ(text, s.whole);
        }
    }
}

// Rows whose effect depends on the classification mode:
// IA: master DB, row DB: a line in both modes, counted -100 by item nature, +100 by master nature.
// IB: master CR, row CR: a line counted +300 by item nature; nothing by master nature.
// IC: master DB, row CR, left out: nothing by item nature; a line of +50 by master nature.
// IV: a VAT rate of 10 in both modes.
void item_nature_invoice(CompanyDb& db) {
    db.add_invoice("1", "FV-1");
    db.sql("INSERT INTO IPF(CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES "
           "('01', 'ia', 'Articulo a', 'N', 'DB', ''), ('01', 'ib', 'Articulo b', 'N', 'CR', ''),"
           "('01', 'ic', 'Articulo c', 'N', 'DB', ''), ('01', 'iv', 'Iva', 'C', 'DB', 'A');"
           "INSERT INTO FCTI(CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) VALUES "
           "('1', 'ia', 100, 'DB', 0, '', ''), ('1', 'ib', 300, 'CR', 0, '', ''),"
           "('1', 'ic', 50, 'CR', 0, '', '1'), ('1', 'iv', 0, 'CR', 10, '', '');");
}

TEST(Options, ApplicationTypeOneClassifiesByTheItemsNature) {
    struct Case {
        std::string args;
        std::vector<std::string> lines;
        std::string subtotal, total;
    } cases[] = {
        {"", {"IA", "IC"}, "150.00", "165.00"},
        {"--tipo-aplicacion 2", {"IA", "IC"}, "150.00", "165.00"},
        {"--tipo-aplicacion 1", {"IA", "IB"}, "200.00", "220.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        CompanyDb db;
        item_nature_invoice(db);
        const auto run = export_pages(db.path(), db.dir.path(), c.args + " 1");
        ASSERT_EQ(run.process.status, 0) << run.process.err;
        ASSERT_EQ(run.pages.size(), 1u);
        const Page& page = run.pages[0];
        for (std::size_t k = 0; k < c.lines.size(); ++k)
            EXPECT_EQ(text_at(page, LOC_COD_IPF, detail_at(static_cast<int>(k) * kItemHeight)), c.lines[k]);
        const int items = static_cast<int>(c.lines.size()) * kItemHeight;
        EXPECT_EQ(text_at(page, LOC_CONCEPTO, detail_at(items)), "Venta de mercanc\xED" "a");
        const auto totals = detail_at(items + test::kConceptHeight);
        EXPECT_EQ(text_at(page, LOC_SUBTOTAL, totals), c.subtotal);
        EXPECT_EQ(text_at(page, LOC_TOTAL, totals), c.total);
    }
}

// The pieces between line ends; the last is what follows the last line end.
std::vector<std::string> lines_of(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t next; (next = text.find(end, at)) != std::string::npos; at = next + end.size())
        lines.push_back(text.substr(at, next - at));
    lines.push_back(text.substr(at));
    return lines;
}

TEST(Demo, PrintsTheDemoCompanyWithItsLogo) {
    test::TempDir dir;
    const fs::path folder = dir / "demo";
    const auto r = run_process(test::vta51("demo " + quoted(folder.string()) + " --sin-ventanas"));
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path base = folder / "factura";
    const auto pages = test::read_copies(base);
    EXPECT_GE(pages.size(), 25u);

    const auto list = lines_of(test::read_file(base.string() + ".wkr"), "\r\n");
    ASSERT_EQ(list.size(), pages.size() + 2) << "header, one line per copy, and nothing after the last line end";
    EXPECT_EQ(list.front(), "#REPORT,AT(271,479,7927,10063),PAPER(PAPER:USER,8500,11000)#DETAIL,AT()");
    for (std::size_t k = 1; k <= pages.size(); ++k) EXPECT_EQ(list[k], test::copy_name(base, static_cast<int>(k)).string());
    EXPECT_EQ(list.back(), "");

    std::smatch m;
    static const std::regex closing("Facturas impresas: (\\d+); p\xC3\xA1ginas: (\\d+)\\. P\xC3\xA1ginas exportadas: ");
    ASSERT_TRUE(std::regex_search(r.out, m, closing)) << r.out;
    EXPECT_GE(std::stoi(m[1]), 25);
    EXPECT_EQ(m[2].str(), std::to_string(pages.size()));

    const ControlDef& logo = control_def(LOGO);
    const Rect box{static_cast<std::int16_t>(kHeader.x + logo.x), static_cast<std::int16_t>(kHeader.y + logo.y),
                   static_cast<std::int16_t>(kHeader.x + logo.x + logo.width),
                   static_cast<std::int16_t>(kHeader.y + logo.y + logo.height)};
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const ImageOp* image = nullptr;
        for (const DrawOp& op : pages[p].ops)
            if (const auto* i = std::get_if<ImageOp>(&op)) image = i;
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->dib);
        EXPECT_GT(image->dib->width, 0);
        EXPECT_GE(image->dest.left, box.left);
        EXPECT_GE(image->dest.top, box.top);
        EXPECT_LE(image->dest.right, box.right);
        EXPECT_LE(image->dest.bottom, box.bottom);
    }
}

TEST(Library, ExportsOnlyTheEntryProcedure) {
    const auto r = run_process("nm -D --defined-only " + quoted((test::binary_dir() / "run" / "libvta51.so").string()));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> symbols;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        symbols.push_back(line.substr(line.find_last_of(' ') + 1));
    }
    EXPECT_EQ(symbols, std::vector<std::string>{"VTA51"}) << r.out;
}

}  // namespace
}  // namespace vta
