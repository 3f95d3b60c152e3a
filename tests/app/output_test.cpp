// SPDX-License-Identifier: Apache-2.0
// Where a run's pages go: exported copies and their list file, print files, the
// plain file, and an independent reader's view of a page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "form/controls.h"
#include "platform/base/encoding.h"
#include "tests/support/company_db.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;
using test::run_process;
using test::vta51;

// Two invoices on three pages: 22 items, then one.
void two_invoices(CompanyDb& db) {
    db.add_invoice("1", "FV-0777");
    test::add_items(db, "1", 22, 10);
    db.add_invoice("2", "FV-0778");
    test::add_items(db, "2", 1, 1234);
    test::add_vat(db, "2", 16);
}

std::string print_args(const CompanyDb& db, const std::string& args) {
    return "imprimir --bd " + quoted(db.path()) + " --compania 01 --sin-ventanas " + args + " 1 2";
}

TEST(Output, MetaFileListNamesEveryCopyByteForByte) {
    for (const char* destination : {"MetaFile", "metafile", "METAFILE  "}) {
        SCOPED_TRACE(destination);
        CompanyDb db;
        two_invoices(db);
        const fs::path base = db.dir / "fac";
        const auto r = run_process(vta51(print_args(db, "--destino " + quoted(destination) + " --archivo " + quoted(base.string()))));
        ASSERT_EQ(r.status, 0) << r.err;
        std::string expected = "#REPORT,AT(271,479,7927,10063),PAPER(PAPER:USER,8500,11000)#DETAIL,AT()\r\n";
        for (int k = 1; k <= 3; ++k) expected += test::copy_name(base, k).string() + "\r\n";
        EXPECT_EQ(test::read_file(base.string() + ".wkr"), expected);
        EXPECT_FALSE(fs::exists(test::copy_name(base, 4)));
        EXPECT_EQ(test::read_copies(base).size(), 3u);
        EXPECT_NE(r.out.find("Facturas impresas: 2; p\xC3\xA1ginas: 3."), std::string::npos) << r.out;
    }
}

std::string pdf_pages(const fs::path& pdf) {
    const auto info = run_process("pdfinfo " + quoted(pdf.string()));
    std::smatch m;
    static const std::regex pages("Pages:\\s+(\\d+)");
    return std::regex_search(info.out, m, pages) ? m[1].str() : "pdfinfo: " + info.err;
}

TEST(Output, PdfHasThePagesOfTheExportAndTheInvoiceNumbers) {
    CompanyDb db;
    two_invoices(db);
    const auto exported = test::export_pages(db.path(), db.dir.path(), "1 2");
    ASSERT_EQ(exported.process.status, 0) << exported.process.err;
    for (int copies : {1, 2}) {
        SCOPED_TRACE(std::to_string(copies) + " copies");
        const fs::path pdf = db.dir / ("facturas" + std::to_string(copies) + ".pdf");
        const auto r = run_process(vta51(print_args(db, "--copias " + std::to_string(copies) + " --pdf " + quoted(pdf.string()))));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(pdf_pages(pdf), std::to_string(copies * exported.pages.size()));
        const auto text = run_process("pdftotext -layout " + quoted(pdf.string()) + " -");
        EXPECT_NE(text.out.find("FV-0777"), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("FV-0778"), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("1,431.00"), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("Ferreter\xC3\xAD" "a El Tornillo"), std::string::npos) << text.out;
    }
}

// The export is not always the pages' last reader: printed after it, every
// page reaches the PDF, and the copies are those of a run that prints nothing.
TEST(Output, PagesPrintedAfterTheExportAreTheExportedOnes) {
    CompanyDb db;
    two_invoices(db);
    const fs::path only = db.dir / "solo", printed = db.dir / "impresa", pdf = db.dir / "facturas.pdf";
    const auto a = run_process(vta51(print_args(db, "--destino MetaFile --archivo " + quoted(only.string()))));
    ASSERT_EQ(a.status, 0) << a.err;
    const auto b = run_process(
        vta51(print_args(db, "--destino MetaFile --archivo " + quoted(printed.string()) + " --pdf " + quoted(pdf.string()))));
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(pdf_pages(pdf), "3");
    EXPECT_EQ(test::read_copies(printed).size(), 3u);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(test::read_file(test::copy_name(printed, k)), test::read_file(test::copy_name(only, k))) << k;
}

TEST(Output, DestinationsWriteOnlyTheirOwnFiles) {
    struct Case {
        std::string args;
        bool print_file;  // a PDF at the base
        bool plain_file;  // base.krt, empty
        bool earlier_plain_file = true;
        int status = 0;
    } cases[] = {
        {"--destino Disco", false, false},
        {"--destino Disco --imprimir", true, false},
        {"--destino Archivo", false, true},
        {"--destino Archivo", false, true, false},
        {"--destino archivo", false, true},
        {"--destino Pantalla", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args + (c.earlier_plain_file ? ", earlier .krt" : ""));
        CompanyDb db;
        two_invoices(db);
        const fs::path base = db.dir / "salida";
        const fs::path plain = base.string() + ".krt";
        if (c.earlier_plain_file) std::ofstream(plain) << "contenido anterior\r\n";
        const auto r = run_process(vta51(print_args(db, c.args + " --archivo " + quoted(base.string()))));
        ASSERT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(fs::exists(base), c.print_file);
        if (c.print_file) {
            EXPECT_EQ(test::read_file(base).substr(0, 5), "%PDF-");
            EXPECT_EQ(pdf_pages(base), "3");
        }
        if (c.plain_file) {
            EXPECT_TRUE(fs::exists(plain));
            EXPECT_EQ(fs::file_size(plain), 0u);
        } else {
            EXPECT_EQ(fs::exists(plain), c.earlier_plain_file);
            if (c.earlier_plain_file) {
                EXPECT_EQ(test::read_file(plain), "contenido anterior\r\n");
            }
        }
        EXPECT_FALSE(fs::exists(test::copy_name(base, 1)));
        EXPECT_FALSE(fs::exists(base.string() + ".wkr"));
    }
}

// One character as the independent reader drew it, in thousandths of an inch.
struct Glyph {
    double x, y;
    std::string bytes;
};

std::string unescape(const std::string& s) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    std::string out = s;
    for (const auto& [from, to] : entities)
        for (std::size_t at; (at = out.find(from)) != std::string::npos;) out.replace(at, std::strlen(from), to);
    return out;
}

// The reader draws one text element per character, in the order of the string;
// a string is a run of them on one baseline going right.
struct SvgText {
    double x, y;
    std::string utf8;
};

std::vector<SvgText> svg_texts(const std::string& svg) {
    static const std::regex glyph(
        "matrix\\([-0-9.]+ [-0-9.]+ [-0-9.]+ [-0-9.]+ ([-0-9.]+) ([-0-9.]+)\\)\"\\s*>([^<]*)</text>");
    std::vector<Glyph> glyphs;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), glyph); it != std::sregex_iterator(); ++it)
        glyphs.push_back({std::stod((*it)[1]), std::stod((*it)[2]), unescape((*it)[3])});
    std::vector<SvgText> texts;
    std::string bytes;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const bool continues = i > 0 && std::abs(glyphs[i].y - glyphs[i - 1].y) < 0.5 && glyphs[i].x > glyphs[i - 1].x;
        if (!continues) {
            if (i > 0) texts.back().utf8 = cp1252_to_utf8(bytes);
            texts.push_back({glyphs[i].x, glyphs[i].y, {}});
            bytes.clear();
        }
        bytes += glyphs[i].bytes;
    }
    if (!texts.empty()) texts.back().utf8 = cp1252_to_utf8(bytes);
    return texts;
}

TEST(Output, AnIndependentReaderFindsTheInvoiceWhereTheFormPutsIt) {
    CompanyDb db;
    db.add_invoice("1", "FV-1234");
    test::add_items(db, "1", 1, 1234);
    test::add_vat(db, "1", 16);
    const auto run = test::export_pages(db.path(), db.dir.path(), "1");
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    ASSERT_EQ(run.pages.size(), 1u);
    const fs::path svg = db.dir / "pagina.svg";
    const auto converted = run_process("wmf2svg --inline --maxwidth=8500 --maxheight=11000 -o " + quoted(svg.string()) +
                                       " " + quoted(test::copy_name(run.base, 1).string()));
    ASSERT_EQ(converted.status, 0) << converted.err;
    const auto texts = svg_texts(test::read_file(svg));
    ASSERT_FALSE(texts.empty());

    const Page& page = run.pages[0];
    const auto totals = test::detail_at(test::kItemHeight + test::kConceptHeight);
    struct Case {
        std::string utf8;
        int control;
        test::Origin band;
    } cases[] = {
        {"ORVANTE COMERCIAL LTDA.", LOC_RAZON, test::kHeader},
        {"FV-1234", FCT_N_FACTURA, test::kHeader},
        {"Ferretería El Tornillo S.A.S.", PRO_RAZONSOCIAL, test::kHeader},
        {"1,431.00", LOC_TOTAL, totals},
        {"197.00", LOC_IVA, totals},
    };
    constexpr double kTolerance = 15;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        const TextOp* ours = test::find_text(page, utf8_to_cp1252(c.utf8));
        ASSERT_NE(ours, nullptr);
        const ControlDef& def = control_def(c.control);
        // Where the form puts the control: at its x (amounts further right), baseline within its first line.
        EXPECT_GE(ours->x, c.band.x + def.x);
        EXPECT_GT(ours->y, c.band.y + def.y);
        EXPECT_LT(ours->y, c.band.y + def.y + 160);
        const SvgText* found = nullptr;
        for (const auto& t : texts)
            if (t.utf8 == c.utf8) found = &t;
        ASSERT_NE(found, nullptr) << "not in the reader's drawing";
        EXPECT_NEAR(found->x, ours->x, kTolerance);
        EXPECT_NEAR(found->y, ours->y, kTolerance);
    }
}

}  // namespace
}  // namespace vta
