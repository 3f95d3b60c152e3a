// SPDX-License-Identifier: Apache-2.0
#include "platform/files/worker.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

namespace vta {
namespace {

bool blocked(const sigset_t& set, int signal) { return sigismember(&set, signal) == 1; }

// The worker runs its work with the stopping signals held back, so that they
// reach the thread that checks for them; the caller's own mask is as it was.
TEST(Worker, RunsWithTheStoppingSignalsHeldAndLeavesTheCallersMask) {
    sigset_t before, seen, after;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    std::thread worker;
    ASSERT_TRUE(start_worker(worker, [&seen] { pthread_sigmask(SIG_SETMASK, nullptr, &seen); }));
    worker.join();
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_TRUE(blocked(seen, s)) << s;
        EXPECT_EQ(blocked(after, s), blocked(before, s)) << s;
    }
    EXPECT_FALSE(blocked(seen, SIGUSR1));
}

}  // namespace
}  // namespace vta
