#include "platform/interrupt.h"

#include <pthread.h>

namespace vta {

namespace {

constexpr int kInterrupting[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_signal = 0;

extern "C" void remember_signal(int signal) { g_signal = signal; }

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
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int s : kInterrupting) sigaction(s, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

int interrupting_signal() { return g_signal; }

InterruptsHeld::InterruptsHeld() {
    const sigset_t set = interrupting_set();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

InterruptsHeld::~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace vta
