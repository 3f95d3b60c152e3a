// SPDX-License-Identifier: Apache-2.0
// Whether a print scheduler answers, so that a machine whose scheduler is
// down is told apart from one without printers.
#pragma once

#include <string>

namespace vta {

// The scheduler the machine prints through (CUPS_SERVER, else its own), as a
// person reads it: a host name or a socket's path.
std::string print_scheduler_name();

// True when the scheduler takes a connection within a few seconds.
bool print_scheduler_answers();

}  // namespace vta
