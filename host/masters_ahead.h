// SPDX-License-Identifier: Apache-2.0
// The master rows a batch's invoices name, read by one statement per table
// where each statement waits for a server, and the look-ups answered from
// them as the keyed statements would answer (host/tables.h).
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/database.h"
#include "host/tables.h"

namespace vta {

class MastersAhead {
public:
    // Forgets every row read ahead.
    void clear();
    // Reads the customers, cities and items (of the company, Windows-1252)
    // that the invoices of these consecutives (Windows-1252) name, in place
    // of those read before. A statement that fails leaves its table's keys
    // to their own look-ups.
    void read(db::Connection& connection, std::span<const std::string_view> consecutives, std::string_view company);
    // The record bytes a look-up of key (UTF-8, as the record holds it) in
    // table gives: the row whose key fields equal the values, else the first
    // whose key fields equal them once trailing blanks are left off both;
    // nullptr when the rows of that clipped key were not read ahead.
    const std::string* find(TableId table, std::initializer_list<std::string_view> key) const;

private:
    struct Row {
        std::string key1, key2;  // UTF-8, as the database holds them
        std::string bytes;       // the record the row fills
    };
    // The rows of one table, by their key fields clipped and joined.
    using Rows = std::unordered_map<std::string, std::vector<Row>>;

    void read_table(db::Connection& connection, TableId table, const std::string& statement,
                    std::initializer_list<std::string_view> key_columns);
    Rows* rows_of(TableId table);
    const Rows* rows_of(TableId table) const;

    Rows items_, customers_, cities_;
};

}  // namespace vta
