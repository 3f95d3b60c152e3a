#include "platform/writeback.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;

std::set<std::string> threads() {
    std::set<std::string> ids;
    for (const auto& e : fs::directory_iterator("/proc/self/task")) ids.insert(e.path().filename().string());
    return ids;
}

// The signals a thread holds back, from its status line "SigBlk:".
std::uint64_t blocked_signals(const std::string& thread) {
    std::ifstream status("/proc/self/task/" + thread + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

// The write-out thread lives through the run's steps that hold the stopping
// signals back, so it holds them back itself: they must reach the run's
// thread. And the files stay as they were written, missing ones included.
TEST(EarlyWriteback, HoldsTheStoppingSignalsBackAndLeavesTheFilesAsTheyAre) {
    test::TempDir dir;
    const std::set<std::string> before = threads();
    {
        EarlyWriteback writeback;
        for (int i = 0; i < 20; ++i) {
            std::ofstream(dir / ("p" + std::to_string(i))) << "página " << i;
            writeback.add((dir / ("p" + std::to_string(i))).string());
        }
        writeback.add((dir / "falta").string());
        std::vector<std::string> started;
        for (const std::string& t : threads())
            if (!before.count(t)) started.push_back(t);
        ASSERT_EQ(started.size(), 1u);
        // A thread being created holds back every signal but the two it cannot;
        // wait until it runs with its own.
        const std::uint64_t creating = ~std::uint64_t{0} & ~(1ull << (SIGKILL - 1)) & ~(1ull << (SIGSTOP - 1));
        std::uint64_t mask = creating;
        for (int tries = 0; tries < 500 && (mask & creating) == creating; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            mask = blocked_signals(started[0]);
        }
        for (int s : {SIGINT, SIGTERM, SIGHUP}) EXPECT_TRUE(mask >> (s - 1) & 1) << s;
        EXPECT_FALSE(mask >> (SIGUSR1 - 1) & 1);
    }
    EXPECT_EQ(threads(), before);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(test::read_file(dir / ("p" + std::to_string(i))), "página " + std::to_string(i));
}

}  // namespace
}  // namespace vta
