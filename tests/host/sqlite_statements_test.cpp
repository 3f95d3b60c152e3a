// SPDX-License-Identifier: Apache-2.0
// Selections on a real SQLite file whose texts differ only in their closing
// quoted value, as the batch reads one invoice after another: each finds the
// rows its own text names, however many of them are open at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/database.h"
#include "tests/support/results.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

class SqliteStatements : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = (dir_.path() / "t.db").string();
        auto made = db::open_database(path, db::OpenMode::create);
        ASSERT_TRUE(made) << made.error().message;
        ASSERT_TRUE((*made)->execute("CREATE TABLE T (K TEXT, N INTEGER, V TEXT);"
                                     "INSERT INTO T VALUES ('a', 1, 'uno'), ('b', 2, 'dos'), ('b', 3, 'tres'),"
                                     "('o''brien', 7, 'siete'), ('', 8, 'vacío'), ('?', 9, 'signo');"));
        (*made).reset();
        auto opened = db::open_database(path);
        ASSERT_TRUE(opened) << opened.error().message;
        connection_ = std::move(*opened);
    }

    // Every V the rows give, in order.
    static std::vector<std::string> values(db::Rows& rows) {
        std::vector<std::string> v;
        while (row_read(rows.next())) v.emplace_back(rows.text(0));
        return v;
    }
    std::vector<std::string> values_of(const std::string& statement) {
        auto rows = connection_->query(statement);
        if (!rows) return {rows.error().message.find("no aceptó la orden") != std::string::npos ? "<refused>" : "<error>"};
        return values(**rows);
    }

    test::TempDir dir_;
    std::unique_ptr<db::Connection> connection_;
};

TEST_F(SqliteStatements, EachTextFindsTheRowsOfItsOwnValue) {
    const struct {
        std::string statement;
        std::vector<std::string> expected;
    } cases[] = {
        {"SELECT V FROM T WHERE K = 'a'", {"uno"}},
        {"SELECT V FROM T WHERE K = 'b'", {"dos", "tres"}},
        {"SELECT V FROM T WHERE K = 'o''brien'", {"siete"}},
        {"SELECT V FROM T WHERE K = ''", {"vacío"}},
        {"SELECT V FROM T WHERE K = '?'", {"signo"}},
        {"SELECT V FROM T WHERE K = 'nadie'", {}},
        // A quoted number meets an INTEGER column as the quoted text always did.
        {"SELECT V FROM T WHERE N = '7'", {"siete"}},
        // The value is not the end of the text, or a second one comes before it.
        {"SELECT V FROM T WHERE K = 'b' ORDER BY N DESC", {"tres", "dos"}},
        {"SELECT V FROM T WHERE K = 'b' OR K = 'a'", {"uno", "dos", "tres"}},
        {"SELECT V FROM T WHERE V <> 'x' AND K = 'a'", {"uno"}},
        {"SELECT V FROM T WHERE K = 'a", {"<refused>"}},
        {"SELECT V FROM T WHERE NOPE = 'a'", {"<refused>"}},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) EXPECT_EQ(values_of(c.statement), c.expected) << c.statement;
}

TEST_F(SqliteStatements, SelectionsOfOneShapeOpenAtOnceKeepTheirOwnValues) {
    auto a = connection_->query("SELECT V FROM T WHERE K = 'a'");
    auto b = connection_->query("SELECT V FROM T WHERE K = 'b'");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(row_read((*b)->next()));
    EXPECT_EQ((*b)->text(0), "dos");
    EXPECT_EQ(values(**a), std::vector<std::string>{"uno"});
    EXPECT_EQ(values(**b), std::vector<std::string>{"tres"});
    // Run again, the rows start over with the same value.
    ASSERT_TRUE((*a)->rerun());
    EXPECT_EQ(values(**a), std::vector<std::string>{"uno"});
    (*a).reset();
    EXPECT_EQ(values_of("SELECT V FROM T WHERE K = 'o''brien'"), std::vector<std::string>{"siete"});
    EXPECT_EQ(values(**b), std::vector<std::string>{});
}

}  // namespace
}  // namespace vta
