// SPDX-License-Identifier: Apache-2.0
// The one way the runtime starts a thread of its own.
#pragma once

#include <functional>
#include <thread>

namespace vta {

// Starts work on a new thread, put into thread, with the stopping signals held
// back on it for its whole life: they go to the thread that checks for them.
// False, with nothing started, when the system has no thread to give; the
// caller then does the work itself, on its own thread.
bool start_worker(std::thread& thread, std::function<void()> work);

}  // namespace vta
