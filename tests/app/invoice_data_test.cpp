// SPDX-License-Identifier: Apache-2.0
// One invoice's data that its fields cannot take leaves out that invoice,
// never the batch; data that only looks odd (long item codes, keys with
// blanks after them, a company without the tables the run only opens)
// prints. The vta51 command on real SQLite files and on the test server.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/database.h"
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
using test::PgCluster;

// Five invoices of two items each, one page each.
void five_invoices(CompanyDb& db) {
    for (int k = 1; k <= 5; ++k) {
        const std::string c = std::to_string(k);
        db.add_invoice(c, "FV-000" + c);
        test::add_items(db, c, 2, 100.0 * k);
    }
}

// The company file copied into a new database of the test server, made
// first by the schema and then changed by `alter`; empty when there is no server.
std::string on_the_server(const CompanyDb& db, const std::string& alter = "") {
    if (!PgCluster::binaries_found()) return {};
    PgCluster* cluster = PgCluster::shared();
    EXPECT_TRUE(cluster) << PgCluster::start_error();
    if (!cluster) return {};
    const std::string uri = cluster->uri(cluster->create_database());
    EXPECT_TRUE(succeeded(create_company_database(uri)));
    std::string user;
    auto writer = test::open_for_test(uri, db::OpenMode::read_write);
    EXPECT_TRUE(writer);
    if (!writer) return {};
    EXPECT_TRUE(writer->execute(alter + test::copy_script(db.path(), user))) << writer->last_error();
    return uri;
}

// The page files of an export, by name.
std::map<std::string, std::string> page_files(const fs::path& folder) {
    std::map<std::string, std::string> pages;
    for (auto& [name, bytes] : test::files_of(folder))
        if (fs::path(name).extension() == ".wmf") pages.emplace(name, std::move(bytes));
    return pages;
}

struct Fault {
    const char* name;
    std::string sql;            // on the company of five invoices: makes invoice 3 faulty
    std::string told;           // what follows "La factura 3 no se imprimió: " on standard error
    std::string server_alter;   // what the server's schema needs to hold such a value
    std::string printed_alone;  // the queue whose batch prints what the others print; "1 2 4 5" when empty
};

TEST(InvoiceData, AFaultOfOneInvoicesDataLeavesOutThatInvoiceAndTheOthersPrintAsWithoutIt) {
    const Fault faults[] = {
        {"a customer key past its field",
         "INSERT INTO PRO(IDTERCERO, RAZONSOCIAL, DV, DIRECCION, CIUDAD, TELEFONOS) VALUES "
         "('90012345678901234567', 'Otro Cliente', '1', 'Cra 1', '11001', '1');"
         "UPDATE FCT SET IDTERCERO = '900123456789012345678' WHERE CNSFCT = '3';",
         "el valor «900123456789012345678» de la columna FCT.IDTERCERO tiene más de los 20 caracteres de su campo.", "",
         ""},
        {"an invoice city past its field", "UPDATE FCT SET CIUDAD = '110012' WHERE CNSFCT = '3';",
         "el valor «110012» de la columna FCT.CIUDAD tiene más de los 5 caracteres de su campo.", "", ""},
        {"a customer city past its field",
         "INSERT INTO PRO(IDTERCERO, RAZONSOCIAL, DV, DIRECCION, CIUDAD, TELEFONOS) VALUES "
         "('800124', 'Cliente Dos', '3', 'Cra 2', '050012', '2');"
         "UPDATE FCT SET IDTERCERO = '800124' WHERE CNSFCT = '3';",
         "el valor «050012» de la columna PRO.CIUDAD tiene más de los 5 caracteres de su campo.", "", ""},
        {"a customer key of a character Windows-1252 lacks", "UPDATE FCT SET IDTERCERO = 'Ж800123' WHERE CNSFCT = '3';",
         "el valor «Ж800123» de la columna FCT.IDTERCERO lleva caracteres que Windows-1252 no tiene: cambiados por «?», "
         "podría encontrar otra fila de la tabla PRO.", "", ""},
        // Met at the second item: the first item's line was already on the page.
        {"an amount that is no number",
         "UPDATE FCTI SET VALOR = 'doscientos' WHERE CNSFCT = '3' AND CODIGO = 'ART02';",
         "el valor «doscientos» de la columna FCTI.VALOR no es un número.",
         "ALTER TABLE FCTI ALTER COLUMN VALOR TYPE text;", ""},
        // Met on the invoice's third page: the two pages before it are withdrawn too.
        {"an amount that is no number past the invoice's first pages",
         "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 60) "
         "INSERT INTO FCTI(CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) "
         "SELECT '3', 'ART01', CASE k WHEN 60 THEN 'x' ELSE 10 END, 'DB', 0, '', '' FROM n;",
         "el valor «x» de la columna FCTI.VALOR no es un número.", "ALTER TABLE FCTI ALTER COLUMN VALOR TYPE text;", ""},
        {"a date that does not read", "UPDATE FCT SET F_VENCE = '04/04/2026' WHERE CNSFCT = '3';",
         "el valor «04/04/2026» de la columna FCT.F_VENCE no es una fecha (AAAA-MM-DD).", "", ""},
        // A consecutive of two headers: the faulty one alone is left out.
        {"one of two headers of a consecutive",
         "INSERT INTO FCT(CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, OBSERVACIONES, CIUDAD, CONCEPTO) "
         "VALUES ('3', '800123', 'FV-0003B', '2026-03-05', 'pronto', 'Obs', '11001', 'Venta');",
         "el valor «pronto» de la columna FCT.F_VENCE no es una fecha (AAAA-MM-DD).", "", "1 2 3 4 5"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        CompanyDb db;
        five_invoices(db);
        const std::string alone = f.printed_alone.empty() ? "1 2 4 5" : f.printed_alone;
        fs::create_directory(db.dir / "sin");
        const test::Export without = test::export_pages(db.path(), db.dir / "sin", alone);
        ASSERT_EQ(without.process.status, 0) << without.process.err;
        const auto expected = page_files(db.dir / "sin");
        ASSERT_FALSE(expected.empty());
        const std::string printed_count = std::to_string(expected.size());

        db.sql(f.sql);
        std::vector<std::pair<std::string, std::string>> sources = {{"SQLite", db.path()}};
        if (const std::string uri = on_the_server(db, f.server_alter); !uri.empty()) sources.emplace_back("PostgreSQL", uri);
        for (const auto& [engine, database] : sources) {
            SCOPED_TRACE(engine);
            const fs::path folder = db.dir / ("con-" + engine);
            fs::create_directory(folder);
            const test::Export with = test::export_pages(database, folder, "1 2 3 4 5");
            EXPECT_EQ(with.process.status, 5) << with.process.err;
            const std::string line = "vta51: La factura 3 no se imprimió: " + f.told + "\n";
            const std::size_t at = with.process.err.find(line);
            EXPECT_NE(at, std::string::npos) << with.process.err;
            EXPECT_EQ(with.process.err.find("vta51:"), at) << "told once, and nothing else: " << with.process.err;
            EXPECT_EQ(with.process.err.rfind("vta51:"), at) << with.process.err;
            EXPECT_TRUE(with.process.out.starts_with("Facturas impresas: " + printed_count + "; sin imprimir: 1; páginas: " +
                                                     printed_count + "."))
                << with.process.out;
            const auto printed = page_files(folder);
            EXPECT_EQ(printed.size(), expected.size());
            for (const auto& [name, bytes] : expected) {
                const auto it = printed.find(name);
                ASSERT_NE(it, printed.end()) << name;
                EXPECT_TRUE(it->second == bytes) << name << " differs from the batch without the faulty invoice";
            }
        }
    }
}

// Whether a page of the export draws exactly this text.
bool page_shows(const test::Export& e, std::string_view text) {
    for (const Page& page : e.pages)
        if (test::has_text(page, text)) return true;
    return false;
}

TEST(InvoiceData, ValidDataThatLooksOddPrints) {
    CompanyDb db;
    db.add_invoice("1", "FV-0001");
    // Codes of 38 and 45 characters find the item keyed by their first 30.
    db.sql("INSERT INTO IPF(CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES "
           "('01', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123', 'Servicio de codigo largo', 'N', 'DB', 'O');"
           "INSERT INTO FCTI(CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) VALUES "
           "('1', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789XY', 100, 'DB', 0, '', ''),"
           "('1', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789XYZ123456', 50, 'DB', 0, '', '');"
           // Keys kept with blanks after them, looked up without.
           "INSERT INTO CIU(CODIGO, NOMBRE) VALUES ('76001 ', 'Cali');"
           "INSERT INTO PRO(IDTERCERO, RAZONSOCIAL, DV, DIRECCION, CIUDAD, TELEFONOS) VALUES "
           "('900300400 ', 'Cliente Con Blanco', '1', 'Cra 9', '76001', '605');"
           "INSERT INTO IPF(CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES "
           "('01', 'SVC-01 ', 'Servicio con blanco', 'N', 'DB', 'O');");
    db.add_invoice("2", "FV-0002", "900300400");
    db.sql("INSERT INTO FCTI(CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) VALUES "
           "('2', 'SVC-01', 70, 'DB', 0, '', '');"
           // Opened with the others, never read: a company may lack them.
           "DROP TABLE GCSS; DROP TABLE DTS; DROP TABLE WDUM;");
    std::vector<std::pair<std::string, std::string>> sources = {{"SQLite", db.path()}};
    if (const std::string uri = on_the_server(db, "DROP TABLE GCSS; DROP TABLE DTS; DROP TABLE WDUM;"); !uri.empty())
        sources.emplace_back("PostgreSQL", uri);
    for (const auto& [engine, database] : sources) {
        SCOPED_TRACE(engine);
        fs::create_directory(db.dir / engine);
        const test::Export e = test::export_pages(database, db.dir / engine, "1 2");
        EXPECT_EQ(e.process.status, 0) << e.process.err;
        ASSERT_EQ(e.pages.size(), 2u) << e.process.out;
        EXPECT_TRUE(page_shows(e, "SERVICIO DE CODIGO LARGO"));
        EXPECT_TRUE(page_shows(e, "Cliente Con Blanco"));
        EXPECT_TRUE(page_shows(e, "Cali"));
        EXPECT_TRUE(page_shows(e, "SERVICIO CON BLANCO"));
        EXPECT_EQ(e.process.err.find("Tercero No Encontrado"), std::string::npos) << e.process.err;
    }
}

}  // namespace
}  // namespace vta
