// The company database as the host keeps it: the tables the module reads,
// the three it only opens, the settings and the rights.
#pragma once

#include <string>

namespace vta {

// Creates the tables and their indexes in a new database at source; false
// with a Spanish message when it cannot (for one, when the tables exist already).
bool create_company_database(const std::string& source, std::string& error);

// True when source opens and holds every table of a company database.
bool is_company_database(const std::string& source, std::string& error);

}  // namespace vta
