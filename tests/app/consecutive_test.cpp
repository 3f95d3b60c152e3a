// SPDX-License-Identifier: Apache-2.0
// A consecutive that the host's queue of invoices cannot hold as it is, too
// long for an entry or with a character Windows-1252 lacks, would select
// another invoice: the command refuses it before it prints anything, whether
// a person named it or the database listed it for --todas.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/company_db.h"
#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

using test::CompanyDb;
using test::quoted;
using test::run_process;
using test::vta51;

class Consecutive : public ::testing::Test {
protected:
    void SetUp() override {
        // The invoices a cut or '?' would find in place of the one asked for.
        db.add_invoice(std::string(63, 'A'), "FV-63");
        db.add_invoice("F?1", "FV-P");
        db.sql("INSERT INTO FCTI (CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) "
               "SELECT CNSFCT, 'SERV', 100, 'DB', 0, '', '' FROM FCT;");
    }
    test::ProcessResult print(const std::string& selection) {
        return run_process(vta51("imprimir --bd " + quoted(db.path()) + " --usuario tester --sin-ventanas --pdf " +
                                 quoted(pdf.string()) + " " + selection));
    }
    CompanyDb db;
    const std::filesystem::path pdf = db.dir / "facturas.pdf";
};

TEST_F(Consecutive, OneTheQueueCannotHoldIsRefusedAndNothingIsPrinted) {
    const struct {
        std::string selection, message;
    } cases[] = {
        {std::string(63, 'A') + "B",
         "El consecutivo «" + std::string(63, 'A') + "B» tiene más de 63 caracteres: la cola de facturas no lo lleva."},
        {"'F✓1'", "El consecutivo «F✓1» lleva caracteres que Windows-1252 no tiene: la cola de facturas no lo lleva."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        const auto r = print(c.selection);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("vta51: " + c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
    // The same invoices print when asked for by their own consecutives.
    const auto r = print(std::string(63, 'A') + " 'F?1'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Facturas impresas: 2; páginas: 2. Impreso en el archivo " + pdf.string() + ".\n");
}

TEST_F(Consecutive, AllInvoicesRefusesADatabaseThatListsOneTheQueueCannotHold) {
    for (const std::string& consecutive : {std::string(64, 'A'), std::string("F✓1")}) {
        SCOPED_TRACE(consecutive);
        db.add_invoice(consecutive, "FV-X");
        const auto r = print("--todas");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("vta51: El consecutivo «" + consecutive + "»"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(pdf));
        db.sql("DELETE FROM FCT WHERE N_FACTURA = 'FV-X';");
    }
}

}  // namespace
}  // namespace vta
