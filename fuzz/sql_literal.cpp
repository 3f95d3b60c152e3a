// SPDX-License-Identifier: Apache-2.0
// FNSQLFMT: whatever the consecutive holds, the invoice statement built from
// it is one statement that SQLite parses, and it selects exactly the rows
// whose key equals the consecutive (up to its zero byte, as the host reads it).
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "host/services.h"
#include "platform/base/encoding.h"

using namespace vta;

namespace {

sqlite3* g_db = nullptr;

void exec(const char* sql) { fuzz::check(sqlite3_exec(g_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql); }

// Keys bound as parameters, so that they reach the table without any quoting.
void insert(const std::vector<std::string>& keys) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(g_db, "INSERT INTO FCT (ROWNO, CNSFCT) VALUES (?, ?)", -1, &statement, nullptr);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        sqlite3_bind_int64(statement, 1, static_cast<sqlite3_int64>(i));
        sqlite3_bind_text(statement, 2, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_TRANSIENT);
        fuzz::check(sqlite3_step(statement) == SQLITE_DONE, "a key is stored");
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sqlite3_open(":memory:", &g_db);
    exec("CREATE TABLE FCT (ROWNO INTEGER PRIMARY KEY, CNSFCT TEXT NOT NULL)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The consecutive as the module holds it (Windows-1252) and as the table holds it (UTF-8).
    const std::string consecutive(reinterpret_cast<const char*>(data), size);
    const std::string wanted = cp1252_to_utf8(consecutive.substr(0, consecutive.find('\0')));
    // Near misses: the key with a blank more, a byte less, a quote more, another case.
    std::vector<std::string> keys{wanted, wanted + " ", wanted.substr(0, wanted.size() / 2), "'" + wanted,
                                  wanted + "'", "x", ""};
    std::string upper = wanted;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    keys.push_back(upper);
    exec("DELETE FROM FCT");
    insert(keys);

    // The statement crosses into the database as UTF-8, as the data layer sends it.
    const std::string statement =
        cp1252_to_utf8("SELECT ROWNO, CNSFCT FROM FCT WHERE FCT.CNSFCT = " + FNSQLFMT(consecutive));
    sqlite3_stmt* select = nullptr;
    const char* tail = nullptr;
    fuzz::check(sqlite3_prepare_v2(g_db, statement.data(), static_cast<int>(statement.size()), &select, &tail) ==
                    SQLITE_OK,
                "SQLite parses the statement");
    fuzz::check(tail == statement.data() + statement.size(), "the literal ends the statement, nothing follows it");

    std::vector<bool> selected(keys.size(), false);
    int step;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) selected[static_cast<std::size_t>(sqlite3_column_int64(select, 0))] = true;
    fuzz::check(step == SQLITE_DONE, "the statement runs to its end");
    sqlite3_finalize(select);
    for (std::size_t i = 0; i < keys.size(); ++i)
        fuzz::check(selected[i] == (keys[i] == wanted), "exactly the rows whose key equals the consecutive");
    return 0;
}
