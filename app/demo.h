// SPDX-License-Identifier: Apache-2.0
// The demo company: a believable sample database and logo for trying the
// module without a host application's data.
#pragma once

#include <string>

#include "platform/base/result.h"

namespace vta {

// Writes the demo company into database and dir/logo.png: company "01" with
// its settings, the user's right to run VTA51, customers in several cities,
// items and about 25 invoices. An empty database means dir/empresa.db, which
// must not exist yet (nor its journal); a database named otherwise (a file or
// a server) must not hold a company's tables yet. Nothing of an existing
// database is ever removed. An error in Spanish when it cannot.
// The right to run VTA51 goes to the account that runs the command and to
// user (Windows-1252), the one the demo prints as.
Result<void> create_demo_company(const std::string& dir, const std::string& database, const std::string& user_1252);

}  // namespace vta
