// The demo company: a believable sample database and logo for trying the
// module without a host application's data.
#pragma once

#include <string>

#include "platform/base/result.h"

namespace vta {

// Writes the demo company into database and dir/logo.png: company "01" with
// its settings, the user's right to run VTA51, customers in several cities,
// items and about 25 invoices. An empty database means dir/empresa.db, which
// a previous demo's database there gives way to; a database named otherwise
// (a file or a server) must not hold a company's tables yet, and nothing of it
// is ever removed. An error in Spanish when it cannot.
Result<void> create_demo_company(const std::string& dir, const std::string& database);

}  // namespace vta
