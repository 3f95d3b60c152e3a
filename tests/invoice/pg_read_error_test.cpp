// SPDX-License-Identifier: Apache-2.0
// The company's server lost in the middle of an invoice: its session killed,
// or the server stopped as a crash stops it. The look-up that meets the loss
// fails the run at that invoice; it is never an item without its master row,
// a customer not found or a blank city.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/records.h"
#include "host/thread_connection.h"
#include "invoice/bands.h"
#include "invoice/batch.h"
#include "tests/invoice/fault_at_band.h"
#include "tests/invoice/pg_batch_fixture.h"

namespace vta {
namespace {

class PgReadError : public test::PgBatchTest {
protected:
    void SetUp() override {
        PgBatchTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Three invoices of three items each; every item has a master row of its
        // own, so that each item's look-up reaches the server, whatever the run
        // keeps of the rows it has read. The codes of invoice 2 run past the
        // master's 30 characters, which its look-ups compare: the master rows
        // read ahead for the invoices' codes hold none of them.
        std::string script;
        for (const char* c : {"1", "2", "3"}) {
            script += std::string("INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, CIUDAD) VALUES ('") + c +
                      "', '800123', 'FV-" + c + "', '2026-03-05', '11001');";
            for (int k = 1; k <= 3; ++k) {
                std::string code = std::string("S") + c + std::to_string(k);
                if (*c == '2') code += std::string(30, '-') + "X";
                script += "INSERT INTO IPF VALUES ('01', '" + code.substr(0, 30) + "', 'Servicio', 'N', 'DB', 'O');";
                script += std::string("INSERT INTO FCTI VALUES ('") + c + "', '" + code + "', 100, 'DB', 0, '', '');";
            }
        }
        start(script, {"1", "2", "3"});
    }

    // Runs the batch with the fault striking at invoice 2's second item band.
    void run_with_fault_in_invoice_two(const std::function<void()>& fault) {
        test::FaultAtBand faulty(printer, kItemBand, 5, fault);
        st.report = &faulty;
        run_batch(st);
    }
    std::string session_pid() {
        auto pid = thread_connection()->query("SELECT pg_backend_pid()");
        EXPECT_TRUE(pid && a_row(pid->next()));
        return pid ? std::string(pid->text(0)) : std::string();
    }
    void expect_stopped_at_invoice_two() {
        ASSERT_TRUE(st.outcome.failed());
        EXPECT_EQ(st.outcome.failure->consecutive, "2");
        const std::string& message = st.outcome.failure->error.message;
        EXPECT_NE(message.find("No se pudo leer la base de datos «" + db::printable_source(uri_) + "»"),
                  std::string::npos)
            << message;
        EXPECT_EQ(message.find(test::PgCluster::kPassword), std::string::npos) << message;
        EXPECT_EQ(printer.withdrawals, 1);
        // Invoice 1 whole, nothing of invoice 2.
        std::vector<std::string> numbers;
        for (const auto& b : printer.bands()) numbers.push_back(b.N_FACTURA);
        EXPECT_EQ(numbers, std::vector<std::string>(numbers.size(), "FV-1"));
        ASSERT_FALSE(printer.bands().empty());
        EXPECT_EQ(printer.bands().back().band, kTotalsBand);
        EXPECT_EQ(printer.bands().back().TOTAL, 300);
        EXPECT_EQ(st.outcome.invoices_printed, 1);
        EXPECT_TRUE(st.outcome.unprinted.empty());
    }

};

TEST_F(PgReadError, ASessionKilledMidInvoiceStopsTheRunThere) {
    const std::string pid = session_pid();
    run_with_fault_in_invoice_two([&] {
        auto admin = test::open_for_test(uri_, db::OpenMode::read_write);
        ASSERT_TRUE(admin);
        ASSERT_TRUE(admin->execute("SELECT pg_terminate_backend(" + pid + ", 10000)"));
    });
    expect_stopped_at_invoice_two();
}

TEST_F(PgReadError, TheServerStoppedMidInvoiceStopsTheRunThere) {
    session_pid();
    run_with_fault_in_invoice_two([&] { cluster_->stop_immediately(); });
    expect_stopped_at_invoice_two();
}

}  // namespace
}  // namespace vta
