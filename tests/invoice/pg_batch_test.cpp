// SPDX-License-Identifier: Apache-2.0
// A batch on the company's server, whose invoices are read ahead while the one
// before is composed: each invoice prints from its own rows, whatever the queue
// repeats, skips or leaves unread.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "invoice/bands.h"
#include "invoice/batch.h"
#include "tests/invoice/pg_batch_fixture.h"

namespace vta {
namespace {

class PgBatch : public test::PgBatchTest {
protected:
    void SetUp() override {
        PgBatchTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string script = "INSERT INTO IPF VALUES ('01', 'S1', 'Servicio', 'N', 'DB', 'O');";
        // Consecutive, customer, invoice number, items of 100 each.
        const struct {
            std::string consecutive, customer, number;
            int items;
        } invoices[] = {
            {"1", "800123", "FV-1", 1},  {"2", "999", "FV-2", 2},    {"3", "800123", "FV-3", 3},
            {"5", "800123", "FV-5a", 2}, {"5", "800123", "FV-5b", 0}, {"7''A", "800123", "FV-7", 4},
        };
        for (const auto& i : invoices) {
            script += "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, CIUDAD) VALUES ('" + i.consecutive +
                      "', '" + i.customer + "', '" + i.number + "', '2026-03-05', '11001');";
            for (int k = 0; k < i.items; ++k)
                script += "INSERT INTO FCTI VALUES ('" + i.consecutive + "', 'S1', 100, 'DB', 0, '', '');";
        }
        // Twice in a row and again later; one not found and one without its
        // customer, whose items are read ahead and never asked; two headers under
        // one consecutive; a quote in a consecutive.
        start(script, {"1", "1", "9", "2", "3", "5", "7'A", "3"});
    }

    // Each printed invoice as its number and total.
    std::vector<std::pair<std::string, double>> totals() const {
        std::vector<std::pair<std::string, double>> out;
        for (const auto& b : printer.bands())
            if (b.band == kTotalsBand) out.emplace_back(b.N_FACTURA, b.TOTAL);
        return out;
    }
};

TEST_F(PgBatch, EveryInvoicePrintsFromItsOwnRowsWhateverTheQueueRepeatsOrSkips) {
    run_batch(st);
    ASSERT_FALSE(st.outcome.failed()) << st.outcome.failure->error.message;
    const std::vector<std::pair<std::string, double>> expected{
        {"FV-1", 100}, {"FV-1", 100}, {"FV-3", 300}, {"FV-5a", 200}, {"FV-5b", 200}, {"FV-7", 400}, {"FV-3", 300}};
    EXPECT_EQ(totals(), expected);
    ASSERT_EQ(st.outcome.unprinted.size(), 2u);
    EXPECT_EQ(st.outcome.unprinted[0].consecutive, "9");
    EXPECT_EQ(st.outcome.unprinted[0].reason, Unprinted::not_found);
    EXPECT_EQ(st.outcome.unprinted[1].consecutive, "2");
    EXPECT_EQ(st.outcome.unprinted[1].reason, Unprinted::customer_missing);
    EXPECT_EQ(st.outcome.invoices_printed, 7);
}

}  // namespace
}  // namespace vta
