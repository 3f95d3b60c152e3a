// SPDX-License-Identifier: Apache-2.0
// The electronic invoice's block: where it stands on the page, that nothing of
// it is cut, and that the form around it does not move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "form/electronic_block.h"
#include "form/report.h"
#include "platform/page/font_metrics.h"
#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

struct Box {
    int left, top, right, bottom;
    bool inside(const Box& o) const {
        return left >= o.left && top >= o.top && right <= o.right && bottom <= o.bottom;
    }
    bool meets(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

constexpr int kFooterX = 219, kFooterY = 8438;  // the page footer band's origin
constexpr Box kColumn{kFooterX + kElectronicArea.x, kFooterY + kElectronicArea.y,
                      kFooterX + kElectronicArea.x + kElectronicArea.width,
                      kFooterY + kElectronicArea.y + kElectronicArea.height};

// Where an operation puts ink: a text from its ascent to its descent and as
// far as its clip lets it, a line its segment, an image its rectangle.
Box extent(const Page& page, const DrawOp& op) {
    if (const auto* t = std::get_if<TextOp>(&op)) {
        const FontMetrics& m = metrics_for(page.fonts.at(t->font));
        int right = t->x;
        for (std::int16_t d : page.dx_of(*t)) right += d;
        Box b{t->x, t->y - m.ascent, right, t->y + m.descent};
        if (t->clipped) b.right = std::min<int>(b.right, t->clip.right);
        return b;
    }
    if (const auto* l = std::get_if<LineOp>(&op))
        return {std::min(l->x1, l->x2), std::min(l->y1, l->y2), std::max(l->x1, l->x2) + 1,
                std::max(l->y1, l->y2) + 1};
    const Rect& d = std::get<ImageOp>(op).dest;
    return {d.left, d.top, d.right, d.bottom};
}

std::string joined_texts(const Page& page, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < page.ops.size(); ++i)
        if (const auto* t = std::get_if<TextOp>(&page.ops[i])) s.append(page.text_of(*t)).append("|");
    return s;
}

// The longest texts a run can give: invoice number and customer at their
// widths, amounts of fifteen digits, the search address at its longest.
ElectronicMark longest_mark() {
    const std::string cufe(96, 'b');
    ElectronicMark m;
    m.cufe = cufe;
    m.qr_text = "NumFac: " + std::string(16, 'W') + "\nFecFac: 2026-12-31\nHorFac: 23:59:59-05:00\nNitFac: " +
                std::string(50, '9') + "\nDocAdq: " + std::string(20, 'W') + "\nValFac: 999999999999.99\nValIva: " +
                "999999999999.99\nValOtroIm: 0.00\nValTolFac: 999999999999.99\nCUFE: " + cufe + "\nQRCode: " +
                std::string(300, 'w') + cufe;
    return m;
}

TEST(ElectronicBlock, LinesFitTheirWidthAndKeepEveryCharacter) {
    const FontMetrics& m = metrics_for(FontSpec::make("Arial", kElectronicPoints, false));
    struct Case {
        std::string text;
        int width;
        bool at_blanks;
    };
    const Case cases[] = {
        {std::string(kElectronicCaption), kElectronicArea.width, true},
        {std::string(kElectronicCaption), 300, true},
        {"CUFE: " + std::string(96, 'f'), kElectronicArea.width, false},
        {"CUFE: 0123456789abcdef0123456789abcdef", 100, false},
        {"palabra" + std::string(80, 'W') + " corta", 400, true},  // a word longer than a line is cut
        {"abc", 1, false},                                          // narrower than one character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.width));
        const auto lines = break_lines(c.text, m, c.width, c.at_blanks);
        ASSERT_FALSE(lines.empty());
        std::string rejoined;
        for (const auto line : lines) {
            EXPECT_FALSE(line.empty());
            if (line.size() > 1) {
                EXPECT_LE(m.width(line), c.width) << line;
            }
            if (c.at_blanks && !rejoined.empty() && rejoined.size() < c.text.size() && c.text[rejoined.size()] == ' ')
                rejoined += ' ';
            rejoined.append(line);
        }
        EXPECT_EQ(rejoined, c.text);
    }
    EXPECT_EQ(break_lines("abc", m, 1, false).size(), 3u);
    EXPECT_EQ(break_lines("dos palabras", m, m.width("palabras"), true),
              (std::vector<std::string_view>{"dos", "palabras"}));
}

TEST(ElectronicBlock, TheLongestMarkStaysInTheFreeColumnUncut) {
    Page page;
    const ElectronicMark mark = longest_mark();
    draw_electronic_block(page, mark, kFooterX, kFooterY);
    ASSERT_FALSE(page.ops.empty());
    const auto* qr = std::get_if<ImageOp>(&page.ops[0]);
    ASSERT_NE(qr, nullptr);
    ASSERT_NE(qr->dib, nullptr);
    const Box q = extent(page, page.ops[0]);
    EXPECT_EQ(q.right - q.left, q.bottom - q.top);
    EXPECT_GE(q.right - q.left, kQrMinimumSide);
    for (const DrawOp& op : page.ops) {
        const Box b = extent(page, op);
        EXPECT_TRUE(b.inside(kColumn)) << b.left << ',' << b.top << ' ' << b.right << ',' << b.bottom;
        if (const auto* t = std::get_if<TextOp>(&op)) {
            EXPECT_FALSE(t->clipped);
        }
    }
    std::string digits;
    for (const DrawOp& op : page.ops)
        if (const auto* t = std::get_if<TextOp>(&op)) digits.append(page.text_of(*t));
    EXPECT_NE(digits.find(std::string(kElectronicCaption.substr(0, 14))), std::string::npos);
    EXPECT_NE(digits.find("CUFE: " + mark.cufe), std::string::npos) << digits;
}

TEST(ElectronicBlock, AWideTextInPlaceOfTheCufeStopsAtTheColumnsFoot) {
    Page page;
    ElectronicMark mark = longest_mark();
    mark.cufe = std::string(96, 'W');
    draw_electronic_block(page, mark, kFooterX, kFooterY);
    ASSERT_GT(page.ops.size(), 3u);
    for (const DrawOp& op : page.ops) EXPECT_TRUE(extent(page, op).inside(kColumn));
    const Box last = extent(page, page.ops.back());
    EXPECT_GT(last.bottom, kColumn.bottom - 200);  // the column is used to its foot
}

class ElectronicReport : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TMPDIR", tmp.path().c_str(), 1);
        // Every field of the page footer at its widest.
        for (auto& line : observations) line = std::string(99, 'W');
        fax = std::string(20, 'W');
        retefuente = reteiva = 999999999999.99;
        number = "FV-0001";
        Bindings b{};
        for (int i = 0; i < 7; ++i) b[index_of(Field::LOC_OBSERVACIONES_1) + i] = bind(observations[i]);
        b[index_of(Field::LOC_FAX)] = bind(fax);
        b[index_of(Field::LOC_VLR_RETEFUENTE)] = bind(retefuente);
        b[index_of(Field::LOC_VLR_RETEIVA)] = bind(reteiva);
        b[index_of(Field::FCT_N_FACTURA)] = bind(number);
        report.create(b);
        report.open();
        report.attach_page_store(queue);
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    std::vector<Page> pages() const { return test::read_queue(queue); }

    test::TempDir tmp;
    CString<100> observations[7]{};
    FixedString<20> fax;
    double retefuente = 0, reteiva = 0;
    CString<17> number{};
    Report report;
    PageImageQueue queue;
};

bool has_image(const Page& page) {
    return std::any_of(page.ops.begin(), page.ops.end(),
                       [](const DrawOp& op) { return std::holds_alternative<ImageOp>(op); });
}

TEST_F(ElectronicReport, TheMarkGoesOnItsPageOnlyBesideAFormThatDoesNotMove) {
    for (bool marked : {false, true}) {
        report.print_band(DETAIL1);
        report.print_band(UNNAMED_4);
        if (marked) report.mark_electronic(longest_mark());
        report.end_page();
    }
    report.print_band(DETAIL1);
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FALSE(has_image(p[0]));
    EXPECT_FALSE(has_image(p[2]));  // not carried to the next page
    // The form's own operations first, each where it was without the mark; the block after them.
    const std::string plain = dump(p[0]), marked = dump(p[1]);
    EXPECT_EQ(marked.substr(0, plain.size()), plain);
    const std::size_t form_ops = p[0].ops.size();
    ASSERT_GT(p[1].ops.size(), form_ops + 3);
    for (std::size_t i = 0; i < form_ops; ++i)
        EXPECT_FALSE(extent(p[1], p[1].ops[i]).meets(kColumn)) << i << ": " << joined_texts(p[1], i).substr(0, 60);
    for (std::size_t i = form_ops; i < p[1].ops.size(); ++i) EXPECT_TRUE(extent(p[1], p[1].ops[i]).inside(kColumn)) << i;
}

TEST_F(ElectronicReport, AMarkWithoutAnOpenPageIsDropped) {
    report.mark_electronic(longest_mark());
    report.print_band(DETAIL1);
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 1u);
    for (const DrawOp& op : p[0].ops) EXPECT_FALSE(std::holds_alternative<ImageOp>(op));
}

}  // namespace
}  // namespace vta
