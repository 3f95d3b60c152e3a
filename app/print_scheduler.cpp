// SPDX-License-Identifier: Apache-2.0
#include "app/print_scheduler.h"

#include <cups/cups.h>

namespace vta {

// Asks the CUPS library for its server and tests it by opening a connection and closing it at
// once.
std::string print_scheduler_name() {
    const char* server = cupsServer();
    return server ? server : "";
}

bool print_scheduler_answers() {
    // Waits at most 5000 milliseconds.
    http_t* connection = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!connection) return false;
    httpClose(connection);
    return true;
}

}  // namespace vta
