// Keys of the company's server as the run looks rows up by them: one longer
// than its field fails the run rather than find the row whose key is its cut;
// one that fits, or that a fixed-width column pads with blanks, finds its own.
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

TEST_F(PgLongKey, ACustomerKeyPastItsFieldFailsTheRunAtItsInvoice) {
    // Invoice 2's customer key goes one character past the 20 of the field:
    // cut, it would be the key of the customer of invoice 1.
    start(std::string(kTwentyCharacterCustomer) +
              "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, CIUDAD) "
              "VALUES ('2', '900123456789012345678', 'FV-2', '2026-03-05', '11001');"
              "INSERT INTO FCTI VALUES ('2', 'S1', 200, 'DB', 0, '', '');"
              "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, CIUDAD) "
              "VALUES ('3', '800123', 'FV-3', '2026-03-05', '11001');",
          {"1", "2", "3"});
    run_batch(st);
    ASSERT_TRUE(st.outcome.failed());
    EXPECT_EQ(st.outcome.failure->consecutive, "2");
    EXPECT_EQ(st.outcome.failure->error.message,
              "El valor «900123456789012345678» de la columna FCT.IDTERCERO en la fila 1 de la selección tiene más "
              "de los 20 caracteres con que se busca en la tabla PRO: cortado, podría encontrar otra fila.");
    EXPECT_EQ(printed_invoices(printer), (std::vector<Printed>{{"FV-1", "Cliente Veinte", "Bogot\xE1 D.C.,05.03.2026"}}));
    EXPECT_EQ(st.outcome.invoices_printed, 1);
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
