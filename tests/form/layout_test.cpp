// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <vector>

#include "form/controls.h"
#include "form/layout.h"

namespace vta {
namespace {

constexpr int kTop = kDetailArea.y;
constexpr int kBottom = kDetailArea.bottom();

TEST(Layout, DetailAreaHoldsTwentyOneItemBands) {
    const int item = control_def(DETAIL1).height;
    EXPECT_TRUE(band_fits(kTop + 20 * item, item, kBottom));
    EXPECT_FALSE(band_fits(kTop + 21 * item, item, kBottom));
}

TEST(Layout, BandFits) {
    struct {
        int print_y, height;
        bool fits;
    } const cases[] = {
        {kTop, 4604, true},             // exactly the whole area
        {kTop, 4605, false},
        {kBottom - 1531, 1531, true},   // totals band ending on the edge
        {kBottom - 1530, 1531, false},
        {kBottom, 0, true},
        {kTop + 15 * 219, 1531, false}, // 1319 left after 15 items
        {kTop + 14 * 219, 1531, true},  // 1538 left after 14 items
    };
    for (const auto& c : cases)
        EXPECT_EQ(band_fits(c.print_y, c.height, kBottom), c.fits) << c.print_y << " + " << c.height;
}

TEST(Layout, InvoiceChanged) {
    struct {
        bool printed_before;
        bool last_whole;
        const char* last;
        const char* now;
        bool changed;
    } const cases[] = {
        {false, false, "", "FV-1", false},     // the first band of the run
        {true, false, "FV-1", "FV-1", false},
        {true, false, "FV-1", "FV-1  ", false},  // trailing blanks do not count
        {true, false, "FV-1", "FV-2", true},
        {true, false, "FV-1", "fv-1", true},   // case counts
        {true, false, "", "FV-1", true},
        {true, false, "FV-1", "", true},
        {true, false, "", "", false},
        {true, true, "1001", "1001", true},    // another invoice of the same number
        {true, true, "1001", "1002", true},
        {false, true, "", "1001", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(invoice_changed(c.printed_before, c.last_whole, c.last, c.now), c.changed)
            << c.last << " -> " << c.now << (c.last_whole ? " after a whole invoice" : "");
}

TEST(Layout, PlanDetailBand) {
    using P = DetailPlan;
    struct {
        bool page_open;
        int print_y, height;
        bool invoice_break;
        DetailPlan plan;
    } const cases[] = {
        {false, kTop, 219, false, P{false, false, true}},        // first band of a run
        {false, kTop, 219, true, P{false, false, true}},         // break after the page was already finished
        {true, kTop + 219, 219, false, P{false, false, false}},  // room left: same page
        {true, kTop + 219, 219, true, P{true, false, true}},     // new invoice: footer, new page
        {true, kTop + 21 * 219, 219, false, P{false, true, true}},  // 22nd item: new page
        {true, kTop + 21 * 219, 219, true, P{true, false, true}},   // a break finishes the page only once
        {true, kTop + 15 * 219, 1531, false, P{false, true, true}},
        {true, kTop + 14 * 219, 1531, false, P{false, false, false}},
    };
    for (const auto& c : cases) {
        const DetailPlan got = plan_detail_band(c.page_open, c.print_y, c.height, kBottom, c.invoice_break);
        EXPECT_EQ(got.break_footer, c.plan.break_footer) << c.page_open << ' ' << c.print_y << ' ' << c.invoice_break;
        EXPECT_EQ(got.overflow, c.plan.overflow) << c.page_open << ' ' << c.print_y << ' ' << c.invoice_break;
        EXPECT_EQ(got.begin_page, c.plan.begin_page) << c.page_open << ' ' << c.print_y << ' ' << c.invoice_break;
    }
}

TEST(Layout, CharsBeforeEdge) {
    const std::vector<std::int16_t> adv{100, 100, 100, 100};
    struct {
        int x, right;
        std::size_t n;
    } const cases[] = {
        {0, 1000, 4},  // all fit
        {0, 400, 4},   // the last ends on the edge
        {0, 301, 4},   // the last starts before the edge
        {0, 300, 3},   // a character starting on the edge is dropped
        {0, 1, 1},
        {0, 0, 0},
        {500, 400, 0}, // starts beyond the edge
    };
    for (const auto& c : cases) EXPECT_EQ(chars_before_edge(adv, c.x, c.right), c.n) << c.x << ".." << c.right;
}

TEST(Layout, CharsWithin) {
    const std::int16_t adv[] = {10, 10, 10};
    struct {
        int x, right;
        std::size_t n;
    } const cases[] = {{0, 30, 3}, {0, 29, 2}, {0, 20, 2}, {0, 9, 0}, {25, 30, 0}, {-10, 20, 3}};
    for (const auto& c : cases) EXPECT_EQ(chars_within(adv, c.x, c.right), c.n) << c.x << " to " << c.right;
}

TEST(Layout, BreakLine) {
    struct {
        const char* text;
        int width;  // every character is 10 wide
        LineBreak line;
    } const cases[] = {
        {"UNO DOS TRES", 120, {12, 12}},  // all of it fits
        {"UNO DOS TRES", 110, {7, 8}},    // "UNO DOS", then "TRES"
        {"UNO DOS TRES", 70, {7, 8}},     // the blank after DOS need not fit
        {"UNO DOS TRES", 60, {3, 4}},
        {"UNO  DOS", 40, {3, 5}},         // every blank between the lines is skipped
        {"PALABRALARGA", 50, {5, 5}},     // a word wider than the line is cut inside
        {"A", 5, {1, 1}},                 // at least one character
        {"", 50, {0, 0}},
    };
    for (const auto& c : cases) {
        const std::string_view s = c.text;
        const std::vector<std::int16_t> adv(s.size(), 10);
        EXPECT_EQ(break_line(s, adv, c.width), c.line) << c.text << " in " << c.width;
    }
}

TEST(Layout, KeepLastWord) {
    struct {
        const char* text;
        std::size_t chars;
        int width;  // every character is 10 wide; 0: any width
        KeptEnd kept;
    } const cases[] = {
        {"RETE   $5.00", 12, 120, {12, 12}},   // fits: the padding stays
        {"RETE   $5.00", 10, 0, {4, 7}},       // the padding goes first
        {"RETE   $5.00", 12, 100, {4, 7}},
        {"RETENCION $5.00", 12, 0, {6, 10}},   // then the end of the description
        {"RETENCION $5.00", 15, 90, {3, 10}},
        {"R N $5.00", 8, 0, {1, 4}},           // no blank left at the end of what stays
        {"RETE $5.00", 5, 0, {0, 5}},          // the amount alone
        {"RETE $1,000.00", 5, 0, {0, 5}},      // an amount longer than the picture is cut as any text is
        {"SINESPACIOS", 5, 0, {11, 11}},
    };
    for (const auto& c : cases) {
        const std::string_view s = c.text;
        const std::vector<std::int16_t> adv(s.size(), 10);
        EXPECT_EQ(keep_last_word(s, adv, c.chars, c.width), c.kept) << c.text << " in " << c.chars << ", " << c.width;
    }
}

TEST(Layout, LandscapeLiftsTheFooterAndTheEndOfTheDetailArea) {
    EXPECT_EQ(page_frame(false, kBottom, 8438), (PageFrame{8500, 11000, 8396, 8438}));
    // 2500 higher: the footer keeps its distance from the paper's bottom edge.
    EXPECT_EQ(page_frame(true, kBottom, 8438), (PageFrame{11000, 8500, 5896, 5938}));
    // Nine item bands fit, not ten; the totals band fits below one item and a concept line.
    const int item = control_def(DETAIL1).height;
    const int bottom = page_frame(true, kBottom, 8438).detail_bottom;
    EXPECT_TRUE(band_fits(kTop + 8 * item, item, bottom));
    EXPECT_FALSE(band_fits(kTop + 9 * item, item, bottom));
    EXPECT_TRUE(band_fits(kTop + item + 177, 1531, bottom));
}

TEST(Layout, FitImage) {
    const Rect box{100, 200, 1465, 940};  // the logo's 1365 x 740
    struct {
        int w, h;
        Rect expected;
    } const cases[] = {
        {1365, 740, {100, 200, 1465, 940}},  // same shape: fills the box
        {200, 200, {412, 200, 1152, 940}},   // square: full height, centred across
        {400, 100, {100, 399, 1465, 740}},   // wide: full width, centred down
        {273, 148, {100, 200, 1465, 940}},
        {0, 10, {100, 200, 100, 200}},       // no pixels: nothing
    };
    for (const auto& c : cases) EXPECT_EQ(fit_image(box, c.w, c.h), c.expected) << c.w << 'x' << c.h;
}

}  // namespace
}  // namespace vta
