// SPDX-License-Identifier: Apache-2.0
#include "platform/files/worker.h"

#include <system_error>
#include <utility>

#include "platform/files/interrupt.h"

namespace vta {

bool start_worker(std::thread& thread, std::function<void()> work) {
    // A new thread inherits the signal mask of the one that starts it.
    const InterruptsHeld held;
    try {
        thread = std::thread(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace vta
