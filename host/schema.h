// SPDX-License-Identifier: Apache-2.0
// The company database as the host keeps it: the tables the module reads,
// the three it only opens, the settings and the rights.
#pragma once

#include <string>

#include "host/database.h"
#include "platform/base/result.h"

namespace vta {

// Creates the tables and their indexes in a new database at source; an error
// when it cannot (for one, when the tables exist already).
Result<void> create_company_database(const std::string& source);

// Succeeds when source opens and holds every table of a company database; the
// error tells which of the two failed.
Result<void> is_company_database(const std::string& source);
// The same on a connection already open to source.
Result<void> is_company_database(db::Connection& connection, const std::string& source);

}  // namespace vta
