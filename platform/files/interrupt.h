// SPDX-License-Identifier: Apache-2.0
// Signals that ask a run to stop. SIGINT, SIGTERM and SIGHUP only raise a flag:
// the run checks it between invoices, pages and copies and unwinds, so its
// temporary page folder and files are removed and earlier output stays as it
// was. A second signal (an impatient second Ctrl-C) lets that clean-up finish;
// a third ends the process at once, leaving what the clean-up had not reached.
// SIGXFSZ is ignored, so that a write past the file size limit fails (EFBIG)
// like any other write instead of killing the process.
#pragma once

#include <csignal>

namespace vta {

// For the program that runs the module; a host of its own may keep its handlers.
void install_interrupt_handlers();

// The signal that asked the run to stop, or 0.
int interrupting_signal();
inline bool interrupted() { return interrupting_signal() != 0; }

// Holds the interrupting signals back from this thread while it lives, for
// steps that must not be cut in two by a handler running in their midst: the
// signal lands on another thread of the process, or here once the step is done.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t previous_;
};

}  // namespace vta
