// SPDX-License-Identifier: Apache-2.0
// A PDF run's text, as an independent reader (pdftotext) extracts it, is the
// text of the run's pages, word for word, where the pages put it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/encoding.h"
#include "tests/support/company_db.h"
#include "tests/support/pages.h"
#include "tests/support/pdf_words.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::quoted;
using test::run_process;
using test::vta51;

// A character of a page as its metafile holds it, where the advances put it.
struct Glyph {
    char c;        // Windows-1252
    double x, y;   // points: the left edge and the baseline
    bool seen = false;
};
using Line = std::vector<Glyph>;

// Each text of a page as a line of its characters; blanks draw nothing and the
// reader may join the words beside one.
std::vector<Line> page_lines(const Page& page) {
    std::vector<Line> lines;
    for (const DrawOp& op : page.ops) {
        const auto* t = std::get_if<TextOp>(&op);
        if (!t) continue;
        const std::string_view s = page.text_of(*t);
        const auto dx = page.dx_of(*t);
        EXPECT_GE(dx.size(), s.size()) << "every text of a page carries its advances";
        Line& line = lines.emplace_back();
        long x = t->x;
        for (std::size_t i = 0; i < s.size() && i < dx.size(); ++i) {
            if (s[i] != ' ') line.push_back({s[i], x * 0.072, t->y * 0.072});
            x += dx[i];
        }
    }
    return lines;
}

using test::Box;
using test::pdf_words;

TEST(PdfText, EveryWordStandsWhereThePageDrawsIt) {
    test::TempDir dir;
    const auto demo = run_process(vta51("demo " + quoted(dir.path().string()) + " --sin-ventanas"));
    ASSERT_EQ(demo.status, 0) << demo.err;
    const std::vector<Page> pages = test::read_copies(dir / "factura");
    ASSERT_GT(pages.size(), 20u);
    const fs::path pdf = dir / "facturas.pdf";
    const auto run = run_process(vta51("imprimir --bd " + quoted((dir / "empresa.db").string()) +
                                       " --compania 01 --sin-ventanas --todas --pdf " + quoted(pdf.string())));
    ASSERT_EQ(run.status, 0) << run.err;

    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        std::vector<Line> lines = page_lines(pages[p]);
        // The reader cuts words at blanks and where characters overlap: each
        // word is a run of one text, its first character within half a point
        // of where the page puts it, its box across the text's baseline.
        for (const Box& b : pdf_words(pdf, static_cast<int>(p) + 1)) {
            const std::string word = utf8_to_cp1252(b.text);
            bool placed = false;
            for (Line& line : lines) {
                for (std::size_t i = 0; !placed && i + word.size() <= line.size(); ++i) {
                    const Glyph& g = line[i];
                    if (g.seen || std::abs(g.x - b.x_min) >= 0.5 || g.y <= b.y_min || g.y >= b.y_max) continue;
                    bool same = true;
                    for (std::size_t k = 0; same && k < word.size(); ++k) same = line[i + k].c == word[k] && !line[i + k].seen;
                    if (!same) continue;
                    for (std::size_t k = 0; k < word.size(); ++k) line[i + k].seen = true;
                    placed = true;
                }
                if (placed) break;
            }
            EXPECT_TRUE(placed) << "\"" << b.text << "\" at " << b.x_min << ", " << b.y_min;
        }
        // Every character the page draws was read.
        for (const Line& line : lines)
            for (const Glyph& g : line)
                EXPECT_TRUE(g.seen) << "'" << g.c << "' at " << g.x << ", " << g.y;
    }
}

// A text made smaller to fit its row is drawn in the PDF at the size the page
// gives it, on the baseline the page gives it: its box stands to its size as
// the box of a text of the same face at its own size on that row does to its.
TEST(PdfText, ATextMadeSmallerStandsOnItsBaselineAtItsSize) {
    test::CompanyDb db;
    db.sql("UPDATE VSV SET VALOR = 'COMERCIALIZADORA INTERNACIONAL' WHERE CLAVE = 'Fct:Razon_Social';");
    db.add_invoice("1", "FV-1");
    test::add_items(db, "1", 1, 1000);
    const fs::path pdf = db.dir / "factura.pdf";
    const auto run = test::export_pages(db.path(), db.dir.path(), "--pdf " + quoted(pdf.string()) + " 1");
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    ASSERT_EQ(run.pages.size(), 1u);
    const Page& page = run.pages[0];
    const std::vector<Box> words = pdf_words(pdf, 1);
    struct Measured {
        double size;            // points
        double above, below;    // of the word's box from the baseline, in points per point of size
    };
    const auto measured = [&](std::string_view text, std::string_view word) {
        Measured m{};
        for (const DrawOp& op : page.ops) {
            const auto* t = std::get_if<TextOp>(&op);
            if (!t || page.text_of(*t) != text) continue;
            m.size = std::abs(page.fonts.at(t->font).height) * 0.072;
            const double baseline = t->y * 0.072;
            for (const Box& b : words)
                if (b.text == word && std::abs(b.x_min - t->x * 0.072) < 0.5) {
                    m.above = (baseline - b.y_min) / m.size;
                    m.below = (b.y_max - baseline) / m.size;
                }
        }
        return m;
    };
    const Measured smaller = measured("COMERCIALIZADORA INTERNACIONAL", "COMERCIALIZADORA");
    const Measured own = measured("CLL 10 A No. 20 - 30", "CLL");
    ASSERT_GT(own.size, 0);
    ASSERT_GT(smaller.size, 0);
    EXPECT_LT(smaller.size, own.size);
    ASSERT_GT(own.above, 0.5);
    EXPECT_NEAR(smaller.above, own.above, 0.01);
    EXPECT_NEAR(smaller.below, own.below, 0.01);
}

}  // namespace
}  // namespace vta
