// A stop signal raises a flag; a second one ends the process at once, except
// while a step that must not be cut in two is under way on any thread, which
// it lets finish first.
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

// Sends the signal twice from a thread that does not hold the signals back,
// as the kernel may pick any such thread of the process.
void twice_from_another_thread(int signal, std::future<void> go) {
    go.wait();
    pthread_kill(pthread_self(), signal);
    pthread_kill(pthread_self(), signal);
}

TEST(InterruptDeathTest, ASecondSignalDuringAHeldStepEndsTheProcessWhenTheStepIsDone) {
    EXPECT_EXIT(
        {
            install_interrupt_handlers();
            std::promise<void> go;
            std::thread other(twice_from_another_thread, SIGINT, go.get_future());
            {
                const InterruptsHeld held;
                go.set_value();
                other.join();
                std::fprintf(stderr, "paso entero tras la señal %d\n", interrupting_signal());
            }
            std::fprintf(stderr, "no debe llegar aquí\n");
            std::exit(0);
        },
        testing::KilledBySignal(SIGINT), "paso entero tras la señal 2");
}

TEST(InterruptDeathTest, ASecondSignalOutsideAHeldStepEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            install_interrupt_handlers();
            std::promise<void> go;
            std::thread other(twice_from_another_thread, SIGTERM, go.get_future());
            go.set_value();
            other.join();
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
