// SPDX-License-Identifier: Apache-2.0
// The command refuses to print for a company whose identity is not set: an
// invoice under the module's built-in name, NIT and resolution would be
// another company's. Real processes on real SQLite files and on the test server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "form/controls.h"
#include "host/schema.h"
#include "tests/support/company_db.h"
#include "tests/support/pages.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/pg_copy.h"
#include "tests/support/results.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;
using test::run_process;
using test::vta51;

// Builds the whole of standard error, final newline included, so that callers can compare for
// equality. A comma in keys picks the plural: "Fct:Nit" gives "el valor de", "Fct:Nit, Fct:Ciudad"
// gives "los valores de". The flag adds the sentence on settings that may be blank and must be set
// when keys names one of those four.
std::string refusal(const std::string& keys, bool names_one_that_may_be_blank = false) {
    return "vta51: La compañía 01 no tiene en sus ajustes (VSV) " +
           std::string(keys.find(',') == std::string::npos ? "el valor de " : "los valores de ") + keys +
           ": la factura saldría con los datos de otra empresa, los que el módulo trae de fábrica. " +
           (names_one_that_may_be_blank ? "Fct:Razon_Social_Alt, Fct:Iva_Reg, Fct:Telefono y Fct:Fax pueden quedar en "
                                          "blanco, pero deben estar. "
                                        : "") +
           "Escríbalos en la tabla VSV (CIAUSR, CLAVE, VALOR), por ejemplo con «vta51 importar --bd BASE VSV "
           "ajustes.csv» (vea datos.md en la documentación).\n";
}

// Each case damages a complete set of settings. The names come out in the command's own order, not
// the SQL's: the second case deletes Fax before Iva_Reg, yet expects Iva_Reg, Telefono, Fax, as in
// the full list of the first. A row held by company 02 or a key in other letter case counts as
// missing.
TEST(CompanyIdentity, AMissingOrBlankIdentitySettingRefusesTheRunNamingEveryOne) {
    const struct {
        std::string name, sql, keys;
        // Cases that name only settings which need a value leave this out and get false.
        bool names_one_that_may_be_blank = false;
    } cases[] = {
        {"no settings at all", "DELETE FROM VSV;",
         "Fct:Resolucion, Fct:Fecha_Res, Fct:Razon_Social, Fct:Razon_Social_Alt, Fct:Nit, Fct:Iva_Reg, Fct:Direccion, "
         "Fct:Ciudad, Fct:Telefono, Fct:Fax, Fct:Num_Desde, Fct:Num_Hasta",
         true},
        {"the settings that may be blank, not there or NULL",
         "DELETE FROM VSV WHERE CLAVE IN ('Fct:Fax', 'Fct:Iva_Reg'); UPDATE VSV SET VALOR = NULL WHERE CLAVE = "
         "'Fct:Telefono';",
         "Fct:Iva_Reg, Fct:Telefono, Fct:Fax", true},
        {"blank, empty and NULL values",
         "UPDATE VSV SET VALOR = '   ' WHERE CLAVE = 'Fct:Nit'; UPDATE VSV SET VALOR = '' WHERE CLAVE = 'Fct:Ciudad';"
         "UPDATE VSV SET VALOR = NULL WHERE CLAVE = 'Fct:Num_Hasta';",
         "Fct:Nit, Fct:Ciudad, Fct:Num_Hasta"},
        {"only another company has it", "UPDATE VSV SET CIAUSR = '02' WHERE CLAVE = 'Fct:Resolucion';", "Fct:Resolucion"},
        {"a key the run would not find", "UPDATE VSV SET CLAVE = 'fct:fecha_res' WHERE CLAVE = 'Fct:Fecha_Res';",
         "Fct:Fecha_Res"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case, since the SQL spoils the settings for whatever runs next.
        CompanyDb db;
        // The invoice has its items and could be printed, so only the settings can stop the run.
        db.add_invoice("1", "FV-1");
        test::add_items(db, "1", 1, 100);
        db.sql(c.sql);
        const auto r = test::export_pages(db.path(), db.dir.path(), "1");
        EXPECT_EQ(r.process.status, 1);
        // Equality, not a search: a name too many, one left out or a second message fails the
        // case.
        EXPECT_EQ(r.process.err, refusal(c.keys, c.names_one_that_may_be_blank));
        EXPECT_EQ(r.process.out, "");
        EXPECT_TRUE(r.pages.empty());
        // A MetaFile export leaves this list beside its pages; its absence shows the refusal came
        // before any output.
        EXPECT_FALSE(fs::exists(db.dir / "fac.wkr"));
    }
}

// Telephone, fax, alternate name and VAT regime may be blank: the page shows
// them blank, never the module's defaults.
TEST(CompanyIdentity, TheSettingsThatMayBeBlankPrintBlank) {
    CompanyDb db;
    db.add_invoice("1", "FV-1");
    test::add_items(db, "1", 1, 100);
    // Both forms of blank are tried, the empty string and a single space. NULL is not among them,
    // because it counts as not set and refuses the run.
    db.sql("UPDATE VSV SET VALOR = '' WHERE CLAVE IN ('Fct:Telefono', 'Fct:Razon_Social_Alt');"
           "UPDATE VSV SET VALOR = ' ' WHERE CLAVE IN ('Fct:Fax', 'Fct:Iva_Reg');");
    const auto r = test::export_pages(db.path(), db.dir.path(), "1");
    ASSERT_EQ(r.process.status, 0) << r.process.err;
    // Guards the pages[0] below, which would be out of range if nothing had been exported.
    ASSERT_EQ(r.pages.size(), 1u);
    // The company name shows that the header was drawn, so the empty telephone that follows is not
    // just the sign of an empty page.
    EXPECT_EQ(test::text_at(r.pages[0], LOC_RAZON, test::kHeader), "ORVANTE COMERCIAL LTDA.");
    EXPECT_EQ(test::text_at(r.pages[0], LOC_TELEFONO, test::kHeader), "");
    // Fax and VAT regime have no check by position; for them the test rests on the defaults not
    // appearing.
    for (const char* default_text : {"ORVANTE LTDA.", "(57 1) 5550101", "(57 1) 5550102", "IVA REGIMEN COMUN"})
        EXPECT_FALSE(test::has_text(r.pages[0], default_text)) << default_text;
}

TEST(CompanyIdentity, TheServerCompanyIsCheckedAlike) {
    if (!test::PgCluster::binaries_found()) GTEST_SKIP() << "PostgreSQL no está instalado";
    // The cluster is shared between tests, so this one creates a database of its own in it.
    // Missing binaries skip the test, but a server that does not start fails it.
    test::PgCluster* cluster = test::PgCluster::shared();
    ASSERT_TRUE(cluster) << test::PgCluster::start_error();
    CompanyDb db;
    db.add_invoice("1", "FV-1");
    test::add_items(db, "1", 1, 100);
    // The settings must go before copy_script reads the file, so that the server's copy lacks them
    // too.
    db.sql("DELETE FROM VSV WHERE CLAVE IN ('Fct:Nit', 'Fct:Direccion');");
    const std::string uri = cluster->uri(cluster->create_database());
    // The tables have to be there before the copied rows are written into them.
    ASSERT_TRUE(succeeded(create_company_database(uri)));
    auto writer = test::open_for_test(uri, db::OpenMode::read_write);
    ASSERT_TRUE(writer);
    std::string user;
    ASSERT_TRUE(writer->execute(test::copy_script(db.path(), user))) << writer->last_error();
    const auto r = run_process(vta51("imprimir --bd " + quoted(uri) + " --sin-ventanas --pdf " +
                                     quoted((db.dir / "f.pdf").string()) + " 1"));
    EXPECT_EQ(r.status, 1);
    // The same text as for a SQLite file, again in the command's order and with the plural for two
    // names.
    EXPECT_EQ(r.err, refusal("Fct:Nit, Fct:Direccion"));
    EXPECT_FALSE(fs::exists(db.dir / "f.pdf"));
}

}  // namespace
}  // namespace vta
