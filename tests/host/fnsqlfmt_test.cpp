// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/records.h"
#include "host/services.h"
#include "host/tables.h"
#include "platform/base/encoding.h"
#include "tests/host/company_fixture.h"
#include "tests/support/results.h"

namespace vta {
namespace {

// Checks FNSQLFMT first on its text output, then against a real database. The second test stores a
// list of awkward values through bound parameters, so the insert does not depend on FNSQLFMT, then
// selects each one with a literal made by it. Each row carries its value's list index as
// DESCRIPCION, which tells the rows apart.
TEST(Fnsqlfmt, MakesOneLiteralWithQuotesDoubled) {
    EXPECT_EQ(FNSQLFMT(""), "''");
    EXPECT_EQ(FNSQLFMT("it's"), "'it''s'");
    EXPECT_EQ(FNSQLFMT("a\\b"), "'a\\b'");
    EXPECT_EQ(FNSQLFMT("\xD1" "and\xFA"), "'\xD1" "and\xFA'");
    // The explicit length 11 keeps the bytes after the NUL in the view; the literal must end at
    // the NUL.
    EXPECT_EQ(FNSQLFMT(std::string_view("ab\0' OR 1=1", 11)), "'ab'");
}

// Every value goes into a real statement; it must select exactly the rows
// whose column holds that value, whatever quotes and backslashes it carries.
TEST(Fnsqlfmt, SelectsExactlyTheRowsEqualToTheValue) {
    const std::vector<std::string> values = {
        "x' OR '1'='1", "x", "1", "'", "''", "'''", "a\\b", "a\\\\b", "a\\'b", "\\", "\\'",
        "x'; DROP TABLE RET; --", "\xD1" "and\xFA \x80", "Nandu \x80", "", " ", "RF ", "RF",
        "--", "/*", "x\" OR \"1\"=\"1",
    };
    test::SqliteCompany db;
    {
        auto writer = test::open_for_test(db.path(), db::OpenMode::read_write);
        ASSERT_TRUE(writer);
        auto insert = writer->prepare("INSERT INTO RET (CPTORETEN, DESCRIPCION) VALUES (?, ?)");
        ASSERT_TRUE(insert);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The list is in Windows-1252, while the connection takes UTF-8.
            const std::string value = cp1252_to_utf8(values[i]);
            const std::string id = std::to_string(i);
            auto rows = insert->run({value, id});
            ASSERT_TRUE(succeeded(rows));
            ASSERT_TRUE(succeeded((*rows)->next()));
            insert->finish();
        }
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_TRUE(access(TableId::RET).set_sql("SELECT * FROM RET WHERE RET.CPTORETEN = " + FNSQLFMT(values[i])));
        std::set<std::string> found;
        while (row_read(access(TableId::RET).next())) found.insert(std::string(RET.DESCRIPCION.view()));
        // Comparing whole sets catches extra rows as well as missing ones: "RF " must find only
        // row 16 and "RF" only row 17.
        EXPECT_EQ(found, std::set<std::string>{std::to_string(i)}) << values[i];
    }
    // The full count shows that no statement above removed a row.
    EXPECT_TRUE(access(TableId::RET).set_sql("SELECT * FROM RET"));
    int rows = 0;
    while (row_read(access(TableId::RET).next())) ++rows;
    EXPECT_EQ(rows, static_cast<int>(values.size()));
}

}  // namespace
}  // namespace vta
