// SPDX-License-Identifier: Apache-2.0
// Selections sent to the server ahead of their query: a query still gives
// exactly the rows of its own text, whatever was sent before it, and a read
// that fails, ahead or not, is an error and never the end of the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/database.h"
#include "tests/host/pg_company.h"
#include "tests/support/results.h"

namespace vta {
namespace {

class PgReadAhead : public test::PgCompanyTest {
protected:
    void SetUp() override {
        PgCompanyTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        run("INSERT INTO RET VALUES ('R1', 'uno'), ('R2', 'dos'), ('R3', 'tres')");
        reader_ = test::open_for_test(uri_, db::OpenMode::read_only);
        ASSERT_TRUE(reader_);
        // The shape is prepared by its first query; only such a shape is sent ahead.
        EXPECT_EQ(values(selection("R1")), std::vector<std::string>{"uno"});
    }

    static std::string selection(const std::string& code) {
        return "SELECT DESCRIPCION FROM RET WHERE RET.CPTORETEN = '" + code + "'";
    }
    // Every first column of the statement's rows; "<error>" and a failed check when a read fails.
    std::vector<std::string> values(const std::string& statement) {
        std::vector<std::string> out;
        auto rows = reader_->query(statement);
        if (!rows) {
            ADD_FAILURE() << statement << ": " << rows.error().message;
            return {"<error>"};
        }
        while (row_read((*rows)->next())) out.emplace_back((*rows)->text(0));
        return out;
    }
    std::string session_pid() {
        auto pid = reader_->query("SELECT pg_backend_pid()");
        EXPECT_TRUE(pid && a_row((*pid)->next()));
        return pid ? std::string((*pid)->text(0)) : std::string();
    }

    std::unique_ptr<db::Connection> reader_;
};

TEST_F(PgReadAhead, EachQueryGivesItsOwnRowsWhateverWasSentAhead) {
    const std::vector<std::string> uno{"uno"}, dos{"dos"}, tres{"tres"}, none{};
    // Taken in order; the same text twice; one left behind and dropped; one
    // asked that was not sent; a shape that was never prepared.
    reader_->read_ahead({selection("R2"), selection("R3"), selection("R3")});
    EXPECT_EQ(values(selection("R2")), dos);
    EXPECT_EQ(values(selection("R3")), tres);
    EXPECT_EQ(values(selection("R3")), tres);

    reader_->read_ahead({selection("R1")});
    reader_->read_ahead({selection("R2"), selection("nadie")});
    EXPECT_EQ(values(selection("R2")), dos);
    EXPECT_EQ(values(selection("nadie")), none);
    EXPECT_EQ(values(selection("R1")), uno);

    reader_->read_ahead({selection("R3"), "SELECT DESCRIPCION FROM RET WHERE CPTORETEN >= 'R2' ORDER BY 1"});
    EXPECT_EQ(values("SELECT DESCRIPCION FROM RET WHERE CPTORETEN >= 'R2' ORDER BY 1"), (std::vector<std::string>{"dos", "tres"}));
    EXPECT_EQ(values(selection("R3")), tres);
}

TEST_F(PgReadAhead, AKeyedReadBetweenGetsItsOwnAnswerAndTheOneSentAheadIsKept) {
    reader_->read_ahead({selection("R2")});
    // The answer read ahead is the one the server gave; a keyed read between
    // them waits for it first, in the order they were sent.
    auto statement = reader_->prepare("SELECT DESCRIPCION FROM RET WHERE CPTORETEN = ?");
    ASSERT_TRUE(statement);
    auto rows = (*statement)->run({"R3"});
    ASSERT_TRUE(rows);
    ASSERT_TRUE(a_row((*rows)->next()));
    EXPECT_EQ((*rows)->text(0), "tres");
    (*statement)->finish();
    run("UPDATE RET SET DESCRIPCION = 'otro' WHERE CPTORETEN = 'R2'");
    EXPECT_EQ(values(selection("R2")), std::vector<std::string>{"dos"});
    EXPECT_EQ(values(selection("R2")), std::vector<std::string>{"otro"});
}

TEST_F(PgReadAhead, ASelectionThatFailsAheadFailsAtItsQueryAndTheSessionGoesOn) {
    // The literal becomes a parameter: the shape prepares, and each run divides by zero.
    const std::string failing = "SELECT DESCRIPCION FROM RET WHERE 1 / (length('a') - 1) = 0";
    EXPECT_FALSE(reader_->query(failing));
    // Sent together, the one after the failure is skipped by the server: it is read again at its query.
    reader_->read_ahead({failing, selection("R2")});
    reader_->read_ahead({selection("R3")});
    const auto failed = reader_->query(failing);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message.find("division by zero"), std::string::npos) << failed.error().message;
    EXPECT_EQ(values(selection("R2")), std::vector<std::string>{"dos"});
    EXPECT_EQ(values(selection("R3")), std::vector<std::string>{"tres"});
}

TEST_F(PgReadAhead, ASessionLostWithReadsInFlightFailsEveryLaterRead) {
    const std::string pid = session_pid();
    auto admin = test::open_for_test(uri_, db::OpenMode::read_write);
    ASSERT_TRUE(admin);
    // Gone before the selections reach it: no answer can be rows.
    ASSERT_TRUE(admin->execute("SELECT pg_terminate_backend(" + pid + ", 10000)"));
    reader_->read_ahead({selection("R2"), selection("R3")});
    for (const std::string& statement : {selection("R2"), selection("R3")}) {
        const auto rows = reader_->query(statement);
        ASSERT_FALSE(rows) << statement;
        EXPECT_EQ(rows.error().message.find(test::PgCluster::kPassword), std::string::npos) << rows.error().message;
    }
    auto statement = reader_->prepare("SELECT DESCRIPCION FROM RET WHERE CPTORETEN = ?");
    EXPECT_FALSE(statement);
}

}  // namespace
}  // namespace vta
