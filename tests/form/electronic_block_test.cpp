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
    if (const auto* f = std::get_if<FillOp>(&op)) return {f->box.left, f->box.top, f->box.right, f->box.bottom};
    if (const auto* l = std::get_if<LineOp>(&op))
        return {std::min(l->x1, l->x2), std::min(l->y1, l->y2), std::max(l->x1, l->x2) + 1,
                std::max(l->y1, l->y2) + 1};
    const Rect& d = std::get<ImageOp>(op).dest;
    return {d.left, d.top, d.right, d.bottom};
}

// The longest texts a run can give: invoice number and customer at their
// widths, amounts of fifteen digits, the search address as long as the
// settings keep it.
ElectronicMark longest_mark() {
    const std::string cufe(96, 'b');
    ElectronicMark m;
    m.cufe = cufe;
    m.hora = "23:59:59";
    m.qr_text = "NumFac: " + std::string(16, 'W') + "\nFecFac: 2026-12-31\nHorFac: 23:59:59-05:00\nNitFac: " +
                std::string(50, '9') + "\nDocAdq: " + std::string(20, 'W') + "\nValFac: 999999999999.99\nValIva: " +
                "999999999999.99\nValOtroIm: 0.00\nValTolFac: 999999999999.99\nCUFE: " + cufe + "\nQRCode: " +
                std::string(120, 'w') + cufe;
    return m;
}

TEST(ElectronicBlock, LinesFitTheirWidthAndKeepEveryCharacter) {
    const FontMetrics& m = metrics_for(FontSpec::make("Arial", kElectronicLayout.caption.points, false));
    struct Case {
        std::string text;
        int width;
        bool at_blanks;
    };
    const Case cases[] = {
        {std::string(kElectronicCaption), 1005, true},
        {std::string(kElectronicCaption), 300, true},
        {"CUFE: " + std::string(96, 'f'), 1005, false},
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

std::vector<std::string> texts_of(const Page& page) {
    std::vector<std::string> out;
    for (const DrawOp& op : page.ops)
        if (const auto* t = std::get_if<TextOp>(&op)) out.emplace_back(page.text_of(*t));
    return out;
}

bool has(const std::vector<std::string>& texts, const std::string& s) {
    return std::find(texts.begin(), texts.end(), s) != texts.end();
}

// The fills' extent, empty when there are none.
Box fills_of(const Page& page) {
    Box b{0, 0, 0, 0};
    bool any = false;
    for (const DrawOp& op : page.ops)
        if (const auto* f = std::get_if<FillOp>(&op)) {
            const Box e = extent(page, op);
            b = any ? Box{std::min(b.left, e.left), std::min(b.top, e.top), std::max(b.right, e.right),
                          std::max(b.bottom, e.bottom)}
                    : e;
            any = true;
            EXPECT_EQ((f->box.bottom - f->box.top), kQrModule);  // one row of modules, 0.4 mm or more
        }
    return b;
}

// Every text apart from the others, every text and line apart from the QR
// code's square: the electronic texts stand where no control of the form does.
void expect_apart(const Page& page) {
    std::vector<std::pair<Box, std::string>> inked;
    for (const DrawOp& op : page.ops) {
        if (std::holds_alternative<FillOp>(op)) continue;
        const auto* t = std::get_if<TextOp>(&op);
        inked.emplace_back(extent(page, op), t ? std::string(page.text_of(*t)) : "(línea)");
    }
    Box qr = fills_of(page);
    // The quiet zone around the symbol is as light as the symbol needs it.
    constexpr int quiet = kQrQuietModules * kQrModule;
    if (qr.right > qr.left) qr = {qr.left - quiet, qr.top - quiet, qr.right + quiet, qr.bottom + quiet};
    for (std::size_t i = 0; i < inked.size(); ++i) {
        if (qr.right > qr.left) {
            EXPECT_FALSE(inked[i].first.meets(qr)) << inked[i].second;
        }
        for (std::size_t j = i + 1; j < inked.size(); ++j) {
            if (inked[i].second != "(línea)" && inked[j].second != "(línea)") {
                EXPECT_FALSE(inked[i].first.meets(inked[j].first)) << inked[i].second << " | " << inked[j].second;
            }
        }
    }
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
    // One invoice of this many items, its totals and its mark.
    void invoice(const char* n, int items, bool marked = true) {
        number = n;
        for (int i = 0; i < items; ++i) report.print_band(DETAIL1);
        report.print_band(UNNAMED_4);
        if (marked) report.mark_electronic(longest_mark());
        report.invoice_complete();
    }

    test::TempDir tmp;
    CString<100> observations[7]{};
    FixedString<20> fax;
    double retefuente = 0, reteiva = 0;
    CString<17> number{};
    Report report;
    PageImageQueue queue;
};

// Items that fill a page but for the totals band's own height.
int items_that_leave_room_for_the_totals() {
    return (kDetailArea.height - control_def(UNNAMED_4).height) / control_def(DETAIL1).height;
}

TEST_F(ElectronicReport, EveryPageCountsItsInvoicesPagesAndTheQrCodeStandsOnTheLastOne) {
    report.set_electronic({std::string(100, 'W'), std::string(100, 'W'), true});
    invoice("FV-0001", 1);
    invoice("FV-0002", items_that_leave_room_for_the_totals() + 5);  // the totals go to a page of their own
    // An invoice withdrawn halfway leaves nothing, and the next counts from 1 again.
    number = "FV-0003";
    for (int i = 0; i < 30; ++i) report.print_band(DETAIL1);
    report.withdraw_invoice();
    invoice("FV-0004", 2);
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 4u);
    const std::string cufe(96, 'b');
    const std::pair<int, int> numbers[] = {{1, 1}, {1, 2}, {2, 2}, {1, 1}};
    for (std::size_t k = 0; k < p.size(); ++k) {
        SCOPED_TRACE("page " + std::to_string(k + 1));
        const auto texts = texts_of(p[k]);
        EXPECT_TRUE(has(texts, page_of_pages(numbers[k].first, numbers[k].second)));
        for (std::size_t g = 0; g < 96; g += kCufeGroup) EXPECT_TRUE(has(texts, cufe.substr(g, kCufeGroup))) << g;
        EXPECT_TRUE(has(texts, std::string(kElectronicTitle)));
        EXPECT_TRUE(has(texts, std::string(kNumberingAuthorization)));
        EXPECT_FALSE(has(texts, "Facturaci\xF3n Autorizada por Computador"));
        EXPECT_FALSE(has(texts, "FACTURA DE VENTA No."));
        EXPECT_TRUE(has(texts, std::string(kTestEnvironment)));
        EXPECT_TRUE(has(texts, "23:59:59"));
        const Box qr = fills_of(p[k]);
        const bool last = numbers[k].first == numbers[k].second;
        EXPECT_EQ(qr.right > qr.left, last);
        if (last) {
            EXPECT_EQ(qr.right - qr.left, qr.bottom - qr.top);
            EXPECT_LE(qr.right - qr.left + 2 * kQrQuietModules * kQrModule, kElectronicLayout.qr.side);
            EXPECT_LE(qr.bottom, kDetailArea.bottom());
        }
        expect_apart(p[k]);
    }
}

TEST_F(ElectronicReport, TheTotalsTakeRoomForTheQrCodeOnlyOnElectronicInvoices) {
    const int items = items_that_leave_room_for_the_totals();
    invoice("FV-0001", items, false);
    report.set_electronic({});
    invoice("FV-0002", items);
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 3u);  // the paper invoice on one page, the electronic one on two
    EXPECT_TRUE(has(texts_of(p[2]), page_of_pages(2, 2)));
    EXPECT_FALSE(has(texts_of(p[0]), std::string(kCufeLabel)));
    EXPECT_TRUE(has(texts_of(p[0]), "FACTURA DE VENTA No."));
    // No test-environment line, vigencia or provider without their settings.
    for (const std::string& t : texts_of(p[1])) {
        EXPECT_NE(t, std::string(kTestEnvironment));
        EXPECT_FALSE(t.starts_with(kVigenciaLabel) || t.starts_with(kProveedorLabel)) << t;
    }
}

// Landscape paper is too short for the totals band and the QR code below a
// page's first items: they take a page of their own, and the symbol ends above
// the page footer's lines.
TEST_F(ElectronicReport, OnLandscapePaperTheQrCodeStaysAboveThePageFooter) {
    report.set_landscape();
    report.set_electronic({});
    invoice("FV-0001", 3);
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(has(texts_of(p[1]), page_of_pages(2, 2)));
    const Box qr = fills_of(p[1]);
    ASSERT_GT(qr.right, qr.left);
    const int footer_lines = kFooterY - (kLetterHeight - kLetterWidth) + control_def(LINE6).y;
    EXPECT_LE(qr.bottom + kQrQuietModules * kQrModule, footer_lines);
    expect_apart(p[1]);
}

TEST_F(ElectronicReport, AMarkWithoutAnOpenPageIsDropped) {
    report.set_electronic({});
    report.mark_electronic(longest_mark());
    report.print_band(DETAIL1);
    report.invoice_complete();
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(fills_of(p[0]).right, 0);
    EXPECT_FALSE(has(texts_of(p[0]), std::string(kCufeLabel)));
}

}  // namespace
}  // namespace vta
