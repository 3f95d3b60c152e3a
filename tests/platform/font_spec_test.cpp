// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "platform/page/page.h"

namespace vta {
namespace {

TEST(FontSpec, HeightIsTheNegativeEmInThousandthsKeptToSixteenBits) {
    const struct {
        int points;
        int height;
    } cases[] = {{8, -111}, {10, -139}, {0, -14}, {-3, -14}, {2000, -27778}, {5000, -27778}};
    for (const auto& c : cases) EXPECT_EQ(FontSpec::make("Arial", c.points, false).height, c.height) << c.points;
}

}  // namespace
}  // namespace vta
