// SPDX-License-Identifier: Apache-2.0
#include "platform/files/interrupt.h"

#include <pthread.h>

#include <atomic>

namespace vta {

namespace {

constexpr int kInterrupting[] = {SIGINT, SIGTERM, SIGHUP};

// Set by the handler on whichever thread the signal lands, read by the run's
// threads: atomics, which a handler may touch when they are lock-free.
constinit std::atomic<int> g_signal{0};
// A second signal while the run unwinds is counted, so that its clean-up
// finishes; a third ends the process at once.
constinit std::atomic<int> g_more{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads and sets the flags");

void end_now(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void remember_signal(int signal) {
    int none = 0;
    if (g_signal.compare_exchange_strong(none, signal)) return;
    none = 0;
    if (g_more.compare_exchange_strong(none, signal)) return;
    end_now(signal);
}

sigset_t interrupting_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kInterrupting) sigaddset(&set, s);
    return set;
}

}  // namespace

void install_interrupt_handlers() {
    struct sigaction action {};
    action.sa_handler = remember_signal;
    sigemptyset(&action.sa_mask);
    // Calls under way go on; the run sees the flag at its next check.
    action.sa_flags = SA_RESTART;
    for (int s : kInterrupting) sigaction(s, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

int interrupting_signal() { return g_signal.load(); }

InterruptsHeld::InterruptsHeld() {
    const sigset_t set = interrupting_set();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

InterruptsHeld::~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace vta
