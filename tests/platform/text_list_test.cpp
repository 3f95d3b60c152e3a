// SPDX-License-Identifier: Apache-2.0
#include "platform/base/text_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vta {
namespace {

// Texts that fill blocks to the byte, an empty one first and between, and one
// longer than a block: each reads back whole, in order, after all were added.
TEST(TextList, KeepsEveryTextWholeInOrder) {
    std::vector<std::string> texts{""};
    for (int i = 0; i < 9000; ++i) texts.push_back(std::string(static_cast<std::size_t>(i % 17), static_cast<char>('a' + i % 26)));
    texts.push_back("");
    texts.push_back(std::string(100 * 1024, 'L'));
    texts.push_back("después");
    TextList list;
    for (const std::string& t : texts) list.push_back(t);
    ASSERT_EQ(list.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(list[i], texts[i]) << i;
    list.clear();
    EXPECT_TRUE(list.empty());
    list.push_back("otra vez");
    EXPECT_EQ(list[0], "otra vez");
}

}  // namespace
}  // namespace vta
