// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace vta
