// SPDX-License-Identifier: Apache-2.0
#include "host/page_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vta {
namespace {

TEST(PageImageQueue, KeepsEveryNameInPageOrderWithoutItsBlanks) {
    // Names of two folders taking turns, one without a folder, the longest a
    // FILENAME holds, and enough pages to fill several blocks.
    std::vector<std::string> names{"/tmp/a/pagina0001.wmf", "/tmp/b/pagina0001.wmf", "/tmp/a/pagina0002.wmf",
                                   "pagina.wmf", "/" + std::string(250, 'x') + ".wmf", std::string(256, 'y')};
    for (int i = 0; i < 20000; ++i) names.push_back("/tmp/vta51-Qad/pagina" + std::to_string(i) + ".wmf");
    PageImageQueue queue;
    for (const std::string& n : names) queue.push_back(PageImageEntry{FixedString<256>(n)});
    ASSERT_EQ(queue.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) ASSERT_EQ(queue.name(i), names[i]) << i;
    std::size_t i = 0;
    for (const PageImageEntry& e : queue) EXPECT_EQ(e.FILENAME.clip(), names[i++]);
    EXPECT_EQ(i, names.size());
    EXPECT_EQ(queue[3].FILENAME.view(), FixedString<256>("pagina.wmf").view());

    queue.clear();
    EXPECT_TRUE(queue.empty());
    queue.push_back(PageImageEntry{FixedString<256>("/otra/pagina0001.wmf")});
    EXPECT_EQ(queue.name(0), "/otra/pagina0001.wmf");
}

}  // namespace
}  // namespace vta
