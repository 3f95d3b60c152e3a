// SPDX-License-Identifier: Apache-2.0
#include "tests/support/pg_copy.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <string_view>

namespace vta::test {

namespace {

// A value of SQLite as a PostgreSQL literal; a double keeps every bit.
std::string literal(sqlite3_stmt* stmt, int column) {
    // The type is asked before the value is fetched, as fetching it in another type may convert
    // the column.
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_NULL: return "NULL";
        case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT: {
            char buffer[32];
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // double, 0.1 as "0.1". That takes at most 24 characters, so the buffer holds it.
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(stmt, column)).ptr;
            return std::string(buffer, end);
        }
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            std::string out = "'";
            // A quote inside the text is doubled, as SQL asks: L'Or becomes 'L''Or'. The loop ends
            // at the first zero byte.
            for (const char* c = p; *c; ++c) {
                if (*c == '\'') out += '\'';
                out += *c;
            }
            return out + "'";
        }
    }
}

}  // namespace

// Copies every row of the company, in the order SQLite keeps them, as one script.
std::string copy_script(const std::string& sqlite_path, std::string& user) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(sqlite_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string script = "BEGIN;";
    for (const char* table : {"FCT", "FCTI", "IPF", "PRO", "CIU", "RET", "GCSS", "DTS", "WDUM", "VSV", "PERMISOS"}) {
        sqlite3_stmt* stmt = nullptr;
        // A company may lack the tables the module only opens.
        const std::string held = std::string("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '") + table + "'";
        EXPECT_EQ(sqlite3_prepare_v2(db, held.c_str(), -1, &stmt, nullptr), SQLITE_OK) << table;
        const bool holds = sqlite3_step(stmt) == SQLITE_ROW;
        sqlite3_finalize(stmt);
        // The table is passed over before its SELECT is prepared, which would fail the test for a
        // table the company does not have.
        if (!holds) continue;
        const std::string select = std::string("SELECT * FROM ") + table + " ORDER BY rowid";
        EXPECT_EQ(sqlite3_prepare_v2(db, select.c_str(), -1, &stmt, nullptr), SQLITE_OK) << table;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // No column names are given, so the values land by position: the target's tables need
            // the same columns in the same order.
            script += std::string("INSERT INTO ") + table + " VALUES (";
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) script += (c ? ", " : "") + literal(stmt, c);
            script += ");\n";
            // The first column is taken at each row, so the last row's value remains. Without the
            // table or without rows, user keeps what the caller put in it.
            if (std::string_view(table) == "PERMISOS")
                user = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    // One transaction holds all the inserts, so a statement that fails leaves no half-copied
    // company behind.
    return script + "COMMIT;";
}

}  // namespace vta::test
