// SPDX-License-Identifier: Apache-2.0
#include "host/run_cache.h"

#include <gtest/gtest.h>

namespace vta {
namespace {

TEST(RunCache, KeepsWithinItsBudgetAndOnlyDuringARun) {
    RunCache cache(64);
    cache.store('a', {"k"}, {"fuera"});
    EXPECT_EQ(cache.find('a', {"k"}), nullptr) << "nothing is kept outside a run";

    cache.begin_run();
    cache.store('a', {"k"}, {std::string(30, 'x')});
    cache.store('a', {"nada"}, {});
    // Key parts cannot run together, and the kind of read counts.
    cache.store('a', {"k", "2"}, {"dos partes"});
    ASSERT_NE(cache.find('a', {"k"}), nullptr);
    EXPECT_EQ(cache.find('a', {"k"})->front(), std::string(30, 'x'));
    ASSERT_NE(cache.find('a', {"nada"}), nullptr);
    EXPECT_TRUE(cache.find('a', {"nada"})->empty());
    EXPECT_EQ(cache.find('b', {"k"}), nullptr);
    ASSERT_NE(cache.find('a', {"k", "2"}), nullptr);
    EXPECT_EQ(cache.find('a', {"k2"}), nullptr);
    // Past the budget a new key is not kept; what was kept stays.
    cache.store('a', {"grande"}, {std::string(40, 'y')});
    EXPECT_EQ(cache.find('a', {"grande"}), nullptr);
    EXPECT_NE(cache.find('a', {"k"}), nullptr);

    cache.end_run();
    EXPECT_EQ(cache.find('a', {"k"}), nullptr);
    cache.begin_run();
    EXPECT_EQ(cache.find('a', {"k"}), nullptr) << "a new run starts empty";
    cache.store('a', {"grande"}, {std::string(40, 'y')});
    EXPECT_NE(cache.find('a', {"grande"}), nullptr) << "and with its whole budget";
}

}  // namespace
}  // namespace vta
