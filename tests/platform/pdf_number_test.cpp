// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/pdf/appender.h"
#include "platform/pdf/pdf_file.h"

namespace vta {
namespace {

// A real is written to the thousandth, rounded half away from zero, without a
// fraction's trailing zeros and without a point when it is whole.
TEST(PdfNumber, RealsAreShortestAtThousandths) {
    const struct {
        double value;
        const char* written;
    } cases[] = {
        {0, "0"},          {3, "3"},           {-3, "-3"},          {0.5, "0.5"},       {-0.5, "-0.5"},
        {0.072, "0.072"},  {-0.072, "-0.072"}, {12.34, "12.34"},    {1.1, "1.1"},       {2.0005, "2.001"},
        {0.0004, "0"},     {-0.0004, "0"},     {0.9996, "1"},       {-1.0004, "-1"},    {612.005, "612.005"},
        {0.01, "0.01"},    {-0.001, "-0.001"}, {1234567.25, "1234567.25"},
    };
    for (const auto& c : cases) {
        std::string out = "x ";
        put_real(out, c.value);
        EXPECT_EQ(out, std::string("x ") + c.written) << c.value;
    }
}

TEST(PdfNumber, WholeNumbersHaveTheirSignAndEveryDigit) {
    const struct {
        long long value;
        const char* written;
    } cases[] = {{0, "0"}, {7, "7"}, {-7, "-7"}, {10, "10"}, {-1000, "-1000"},
                 {1234567890123, "1234567890123"}, {LLONG_MAX, "9223372036854775807"},
                 {LLONG_MIN, "-9223372036854775808"}};
    for (const auto& c : cases) {
        std::string out = "x ";
        put_int(out, c.value);
        EXPECT_EQ(out, std::string("x ") + c.written) << c.value;
    }
}

// A page's contents are written straight into the string's storage: what it
// held stays in front, and its room grows as far as the contents go.
TEST(PdfNumber, AnAppenderKeepsWhatTheStringHeldAndGrowsWithTheContents) {
    std::string appended = "q\n", expected = appended;
    {
        Appender o(appended);
        for (int k = -5000; k < 5000; ++k) {
            o.put_ints({k, k * 7});
            o.put_real(k / 8.0);
            o.put(" re f\n");
            put_ints(expected, {k, k * 7});
            put_real(expected, k / 8.0);
            expected += " re f\n";
        }
    }
    EXPECT_EQ(appended, expected);
}

}  // namespace
}  // namespace vta
