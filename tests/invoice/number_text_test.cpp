// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "invoice/invoice_step.h"
#include "invoice/number_text.h"
#include "platform/base/date.h"

namespace vta {
namespace {

TEST(VatTotals, VatIsRoundedHalfAwayFromZeroAfterTheRateIsDividedBy100) {
    struct Case { double base, rate, iva, total; };
    const Case cases[] = {
        {1234, 16, 197, 1431},                   // 197.44
        {1000000, 16, 160000, 1160000},
        {10, 5, 1, 11},                          // 0.5 exactly: away from zero, not to even
        {50, 5, 3, 53},                          // 2.5
        {-50, 5, -3, -53},
        {250, 19, 48, 298},                      // 47.5
        {1234, 0, 0, 1234},
        {0, 19, 0, 0},
        {-1, 19, 0, -1},                         // -0.19 gives zero, not minus zero
        {99.99, 19, 19, 118.99},                 // 18.9981
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.base) + " at " + std::to_string(c.rate));
        WorkingRecord LOC;
        LOC.VALOR = c.base;
        LOC.TASA1 = c.rate;
        compute_totals(LOC);
        EXPECT_EQ(LOC.IVA, c.iva);
        EXPECT_FALSE(std::signbit(LOC.IVA) && LOC.IVA == 0);
        EXPECT_EQ(LOC.SUBTOTAL, c.base);
        EXPECT_DOUBLE_EQ(LOC.TOTAL, c.total);
    }
}

TEST(VatTotals, RoundingWorksOnTheShortestDecimalOfTheProduct) {
    struct Case { double x, whole; };
    const Case cases[] = {
        {0.5, 1}, {1.5, 2}, {2.5, 3}, {-2.5, -3}, {0.49999999999999994, 0},
        {2.4999999999999996, 2}, {1e20, 1e20}, {4503599627370495.5, 4503599627370496},
        {999.5, 1000}, {0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(round_whole(c.x), c.whole);
    }
}

TEST(DollarAmount, RightAlignedInFifteenWithTheSignBeforeTheDollar) {
    struct Case { double amount; const char* text; };
    const Case cases[] = {
        {1000, "      $1,000.00"},
        {-1000, "     -$1,000.00"},
        {0, "          $0.00"},
        {0.005, "          $0.01"},
        {0.125, "          $0.13"},
        {-0.001, "          $0.00"},
        {12.3, "         $12.30"},
        {999.995, "      $1,000.00"},
        {123456789.12, "$123,456,789.12"},
        {1234567890.5, "$1,234,567,890.50"},
    };
    for (const auto& c : cases) {
        char buf[kNumberTextCapacity];
        EXPECT_EQ(dollar_amount_text(c.amount, buf), c.text) << c.amount;
    }
}

TEST(RateText, WholeRatesWithoutDecimalsOthersWithUpToTwo) {
    struct Case { double rate; const char* text; };
    const Case cases[] = {
        {16, "16 %"}, {19, "19 %"}, {5, "5 %"}, {0, "0 %"}, {2.5, "2.5 %"}, {0.75, "0.75 %"},
        {3.5, "3.5 %"}, {11.005, "11.01 %"}, {-16, "-16 %"}, {100, "100 %"},
        {1234567.25, "1234567.25 %"},
    };
    for (const auto& c : cases) {
        char buf[kNumberTextCapacity];
        EXPECT_EQ(rate_text(c.rate, buf), c.text) << c.rate;
    }
}

}  // namespace
}  // namespace vta
