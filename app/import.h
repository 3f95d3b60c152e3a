// SPDX-License-Identifier: Apache-2.0
// `vta51 importar`: the rows of one table of a company from a CSV file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vta {

struct ImportOutcome {
    std::string table;                // the table's name as the database spells it
    int rows = 0;                     // rows written
    std::vector<std::string> errors;  // Spanish; nothing was written when there is one
};

// The tables importar fills: those the module reads, the settings and the rights.
std::string importable_tables();

// Reads the CSV file (UTF-8), checks every row as the run would read it
// (columns named by the header, numbers, dates, keys that fit their fields
// and no two alike but for trailing blanks, among the file's rows and the
// table's), and only then adds all rows to the table of the database at
// source in one transaction; or none, with every fault found by its line.
ImportOutcome import_table(const std::string& source, std::string_view table, const std::string& file);

}  // namespace vta
