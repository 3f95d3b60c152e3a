// SPDX-License-Identifier: Apache-2.0
// The reads of a run of the command on the benchmark's company, statement for
// statement: what the command and the module read once (the schema check, the
// company, the queue of invoices, the right, the company header), then per
// invoice its header and lines, and each master row (customer, city, item,
// withholding) and setting the first time the run needs it, as the run keeps
// what it read. Nothing is composed.
#pragma once

#include <sqlite3.h>

#include <string>

namespace vta::bench {

// False with a reason when a statement fails.
bool read_as_a_run(sqlite3* db, const std::string& company, const std::string& user, std::string& error);

}  // namespace vta::bench
