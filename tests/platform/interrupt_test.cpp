// SPDX-License-Identifier: Apache-2.0
// A stop signal raises a flag; a second one lets the run's clean-up finish; a
// third ends the process at once.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/files/interrupt.h"

namespace vta {
namespace {

// Sends the signal the given number of times from a thread that does not hold
// the signals back, as the kernel may pick any such thread of the process.
void from_another_thread(int signal, int times, std::future<void> go) {
    go.wait();
    for (int i = 0; i < times; ++i) pthread_kill(pthread_self(), signal);
}

TEST(InterruptDeathTest, ASecondSignalLetsTheCleanUpFinish) {
    EXPECT_EXIT(
        {
            install_interrupt_handlers();
            std::promise<void> go;
            std::thread other(from_another_thread, SIGINT, 2, go.get_future());
            go.set_value();
            other.join();
            std::fprintf(stderr, "limpieza entera tras la señal %d\n", interrupting_signal());
            std::exit(3);
        },
        testing::ExitedWithCode(3), "limpieza entera tras la señal 2");
}

TEST(InterruptDeathTest, AThirdSignalEndsTheProcessAtOnceEvenDuringAHeldStep) {
    EXPECT_EXIT(
        {
            install_interrupt_handlers();
            std::promise<void> go;
            std::thread other(from_another_thread, SIGTERM, 3, go.get_future());
            const InterruptsHeld held;
            go.set_value();
            other.join();
            std::fprintf(stderr, "no debe llegar aquí\n");
            std::exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}

TEST(InterruptDeathTest, OneSignalOnlyRaisesTheFlag) {
    EXPECT_EXIT(
        {
            install_interrupt_handlers();
            std::promise<void> go;
            std::thread other([f = go.get_future()]() mutable {
                f.wait();
                pthread_kill(pthread_self(), SIGHUP);
            });
            go.set_value();
            other.join();
            std::exit(interrupting_signal() == SIGHUP ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vta
