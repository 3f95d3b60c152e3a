// SPDX-License-Identifier: Apache-2.0
// A CSV file as a person writes one for `vta51 importar`: UTF-8, a header
// row, the separator (";" or ",") taken from that header line, values in
// double quotes when they hold the separator, a quote or a line break.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace vta {

struct CsvRow {
    int line = 0;  // where the row starts in the file, from 1
    std::vector<std::string> values;
};

struct CsvFile {
    char separator = ',';
    std::vector<CsvRow> rows;  // the header first; blank lines are left out
};

// The rows of the text; an error naming the line of the first fault that
// keeps the rest from being read (text that is not UTF-8, quotes that do not
// close or stand inside a value).
Result<CsvFile> read_csv(std::string_view text);

}  // namespace vta
