// SPDX-License-Identifier: Apache-2.0
// A company kept in SQLite, copied into a PostgreSQL database made by the same schema.
#pragma once

#include <string>

namespace vta::test {

// Every row of the company file, in the order SQLite keeps them, as one
// script of inserts; user becomes the last login of its rights.
std::string copy_script(const std::string& sqlite_path, std::string& user);

}  // namespace vta::test
