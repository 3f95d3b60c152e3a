// SPDX-License-Identifier: Apache-2.0
// Keys of the company's server as the run looks rows up by them: one longer
// than its fixed field leaves out its invoice rather than find the row whose
// key is its cut; an item code longer than the master's key finds its item by
// its first 30 characters; one that fits, or that blanks pad, finds its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "invoice/bands.h"
#include "invoice/batch.h"
#include "platform/base/text.h"
#include "tests/invoice/pg_batch_fixture.h"

namespace vta {
namespace {

using PgLongKey = test::PgBatchTest;

// The customer and invoice 1 of the 20 characters of a customer key.
constexpr const char* kTwentyCharacterCustomer =
    "INSERT INTO IPF VALUES ('01', 'S1', 'Servicio', 'N', 'DB', 'O');"
    "INSERT INTO PRO VALUES ('90012345678901234567', 'Cliente Veinte', '1', 'Cra 9', '11001', '605');"
    "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, CIUDAD) "
    "VALUES ('1', '90012345678901234567', 'FV-1', '2026-03-05', '11001');"
    "INSERT INTO FCTI VALUES ('1', 'S1', 100, 'DB', 0, '', '');";

struct Printed {
    std::string number, customer, city;
    auto operator<=>(const Printed&) const = default;
};

std::vector<Printed> printed_invoices(const test::RecordingPrinter& printer) {
    std::vector<Printed> out;
    for (const auto& b : printer.bands())
        if (b.band == kTotalsBand) out.push_back({b.N_FACTURA, b.RAZONSOCIAL, std::string(clip(b.CIUDADFCT))});
    return out;
}

TEST_F(PgLongKey, ACustomerKeyPastItsFieldLeavesOutItsInvoiceAndTheBatchGoesOn) {
    // Invoice 2's customer key goes one character past the 20 of the field:
    // cut, it would be the key of the customer of invoice 1.
    start(std::string(kTwentyCharacterCustomer) +
              "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, CIUDAD) "
              "VALUES ('2', '900123456789012345678', 'FV-2', '2026-03-05', '11001');"
              "INSERT INTO FCTI VALUES ('2', 'S1', 200, 'DB', 0, '', '');"
              "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, CIUDAD) "
              "VALUES ('3', '800123', 'FV-3', '2026-03-05', '11001');"
              "INSERT INTO FCTI VALUES ('3', 'S1', 300, 'DB', 0, '', '');",
          {"1", "2", "3"});
    run_batch(st);
    ASSERT_FALSE(st.outcome.failed()) << st.outcome.failure->error.message;
    ASSERT_EQ(st.outcome.unprinted.size(), 1u);
    EXPECT_EQ(st.outcome.unprinted[0].consecutive, "2");
    EXPECT_EQ(st.outcome.unprinted[0].reason, Unprinted::data_fault);
    EXPECT_EQ(st.outcome.unprinted[0].error.message,
              "El valor «900123456789012345678» de la columna FCT.IDTERCERO tiene más de los 20 caracteres de su "
              "campo.");
    const std::string city = "Bogot\xE1 D.C.,05.03.2026";
    EXPECT_EQ(printed_invoices(printer),
              (std::vector<Printed>{{"FV-1", "Cliente Veinte", city}, {"FV-3", "Cliente S.A.S.", city}}));
    EXPECT_EQ(st.outcome.invoices_printed, 2);
}

// Codes of up to 38 characters, and longer ones cut to the 38 of the field,
// look up the item master by their first 30, as it keys its items.
TEST_F(PgLongKey, AnItemCodePastTheMastersKeyFindsItsItemByItsFirstThirtyCharacters) {
    start("INSERT INTO IPF VALUES ('01', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123', 'Servicio largo', 'N', 'DB', 'O');"
          "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, CIUDAD) "
          "VALUES ('1', '800123', 'FV-1', '2026-03-05', '11001');"
          "INSERT INTO FCTI VALUES ('1', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789XY', 100, 'DB', 0, '', '');"
          "INSERT INTO FCTI VALUES ('1', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789XYZ1234', 50, 'DB', 0, '', '');",
          {"1"});
    run_batch(st);
    ASSERT_FALSE(st.outcome.failed()) << st.outcome.failure->error.message;
    EXPECT_TRUE(st.outcome.unprinted.empty());
    std::vector<std::string> items;
    for (const auto& b : printer.bands())
        if (b.band == kItemBand) items.emplace_back(clip(b.DES_IPF));
    EXPECT_EQ(items, (std::vector<std::string>{"SERVICIO LARGO", "SERVICIO LARGO"}));
    EXPECT_EQ(printer.bands().back().TOTAL, 150);
}

// Keys that another program kept with blanks after them in text columns find
// their rows as they do in fixed-width ones.
TEST_F(PgLongKey, KeysKeptWithTrailingBlanksInTextColumnsFindTheirRows) {
    start("INSERT INTO IPF VALUES ('01', 'SVC-01 ', 'Servicio', 'N', 'DB', 'O');"
          "INSERT INTO CIU VALUES ('76001  ', 'Cali');"
          "INSERT INTO PRO VALUES ('900300400 ', 'Cliente Con Blanco', '1', 'Cra 9', '76001', '605');"
          "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, CIUDAD) "
          "VALUES ('1', '900300400', 'FV-1', '2026-03-05', '76001');"
          "INSERT INTO FCTI VALUES ('1', 'SVC-01', 100, 'DB', 0, '', '');",
          {"1"});
    run_batch(st);
    ASSERT_FALSE(st.outcome.failed()) << st.outcome.failure->error.message;
    EXPECT_EQ(printed_invoices(printer), (std::vector<Printed>{{"FV-1", "Cliente Con Blanco", "Cali,05.03.2026"}}));
    std::vector<std::string> items;
    for (const auto& b : printer.bands())
        if (b.band == kItemBand) items.emplace_back(clip(b.DES_IPF));
    EXPECT_EQ(items, (std::vector<std::string>{"SERVICIO"}));
}

// A company that keeps its keys in fixed-width columns wider than the fields:
// the server gives them padded with blanks, and the blanks are no part of a key.
TEST_F(PgLongKey, KeysPaddedByFixedWidthColumnsFindTheirRows) {
    run("ALTER TABLE FCT ALTER COLUMN IDTERCERO TYPE char(30), ALTER COLUMN CIUDAD TYPE char(8);"
        "ALTER TABLE PRO ALTER COLUMN IDTERCERO TYPE char(30), ALTER COLUMN CIUDAD TYPE char(8);"
        "ALTER TABLE CIU ALTER COLUMN CODIGO TYPE char(8);"
        "ALTER TABLE FCTI ALTER COLUMN CODIGO TYPE char(40);"
        "ALTER TABLE IPF ALTER COLUMN CODIGO TYPE char(40);");
    start(std::string(kTwentyCharacterCustomer) +
              "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, CIUDAD) "
              "VALUES ('2', '800123', 'FV-2', '2026-03-05', '11001');"
              "INSERT INTO FCTI VALUES ('2', 'S1', 200, 'DB', 0, '', '');",
          {"1", "2"});
    run_batch(st);
    ASSERT_FALSE(st.outcome.failed()) << st.outcome.failure->error.message;
    const std::string city = "Bogot\xE1 D.C.,05.03.2026";
    EXPECT_EQ(printed_invoices(printer),
              (std::vector<Printed>{{"FV-1", "Cliente Veinte", city}, {"FV-2", "Cliente S.A.S.", city}}));
    std::vector<std::string> items;
    for (const auto& b : printer.bands())
        if (b.band == kItemBand) items.emplace_back(clip(b.DES_IPF));
    EXPECT_EQ(items, (std::vector<std::string>{"SERVICIO", "SERVICIO"}));
}

}  // namespace
}  // namespace vta
