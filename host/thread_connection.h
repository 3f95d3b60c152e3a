// SPDX-License-Identifier: Apache-2.0
// Each thread of the host reads the company through its own connection,
// opened on first need from host_setup().database and again when that changes.
// A database that cannot be opened is not tried again until the next run
// (its rights check, or its opening of FCT) or until host_setup().database
// changes; a connection gone stale is replaced at the next run's rights check.
#pragma once

#include <memory>
#include <string_view>

#include "host/database.h"

namespace vta {

// nullptr when the database cannot be opened.
db::Connection* thread_connection();

// The calling thread reads host_setup().database, as it is now, through this
// connection to it, opened read-only: one session for the host's own checks
// before a run and for the run.
void adopt_thread_connection(std::unique_ptr<db::Connection> connection);

// Outside a run (a run checks its right before it opens its tables), the
// next read tries again a database that could not be opened, and opens anew
// one whose connection is stale: a lost server session, a company file
// replaced under its path. A run that loses its database fails; the next
// run finds it again.
void renew_thread_connection_outside_run();

// The keyed statements run again and again, prepared once per connection.
// A key's "_clipped" statement finds the rows whose key equals the value
// once trailing blanks are left off both, for a value its exact statement
// did not find.
enum class Prepared { ipf_key, pro_key, ciu_key, permission, setting, ipf_key_clipped, pro_key_clipped, ciu_key_clipped };
inline constexpr int kPreparedCount = 8;

// The text of a keyed statement as the connection is given it to prepare.
std::string_view prepared_text(Prepared which, const db::Connection& connection);

// An error when there is no connection or the statement does not prepare.
Result<db::Statement*> thread_statement(Prepared which);

}  // namespace vta
