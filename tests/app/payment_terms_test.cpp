// SPDX-License-Identifier: Apache-2.0
// The payment terms on the page footer come from the invoice's FORMA_PAGO and
// MEDIO_PAGO when it has them; without them the page is the form's own, byte
// for byte. Real processes of the command, the pages read back from their WMF
// files, on SQLite and on the test server.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "form/controls.h"
#include "host/database.h"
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
using test::kFooter;
using test::PgCluster;
using test::text_at;

constexpr const char* kFixed = "FORMA DE PAGO : CONTADO";

// One invoice of two articles at 19 %.
void add_invoice(CompanyDb& db) {
    db.add_invoice("1", "FV-1");
    test::add_items(db, "1", 2, 100000);
    test::add_vat(db, "1", 19);
}

std::string sql_text(const std::optional<std::string>& v) { return v ? "'" + *v + "'" : "NULL"; }

void set_terms(CompanyDb& db, const std::optional<std::string>& forma, const std::optional<std::string>& medio) {
    db.sql("UPDATE FCT SET FORMA_PAGO = " + sql_text(forma) + ", MEDIO_PAGO = " + sql_text(medio) + ";");
}

TEST(PaymentTerms, TheFooterShowsTheTermsTheInvoiceGives) {
    const std::string forty = "Transferencia a la cuenta 0123-456789-01";  // 40 characters
    ASSERT_EQ(forty.size(), 40u);
    const struct {
        const char* name;
        std::optional<std::string> forma, medio;
        std::string terms, means;  // Windows-1252 as the page holds them; "" for none
    } cases[] = {
        {"terms and means", "Crédito 30 días", "Transferencia bancaria", "FORMA DE PAGO : Cr\xE9" "dito 30 d\xED" "as",
         "MEDIO DE PAGO : Transferencia bancaria"},
        {"terms alone", "Contado", std::nullopt, "FORMA DE PAGO : Contado", ""},
        {"blank means", "Contado", "   ", "FORMA DE PAGO : Contado", ""},
        {"means without terms: the form's own page", "  ", "Efectivo", kFixed, ""},
        {"neither", std::nullopt, std::nullopt, kFixed, ""},
        {"means of forty characters and more, which the field cuts at its forty", "Contado", forty + " ABC",
         "FORMA DE PAGO : Contado", "MEDIO DE PAGO : " + forty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompanyDb db;
        add_invoice(db);
        set_terms(db, c.forma, c.medio);
        const auto run = test::export_pages(db.path(), db.dir.path(), "1");
        ASSERT_EQ(run.process.status, 0) << run.process.err;
        ASSERT_EQ(run.pages.size(), 1u);
        EXPECT_EQ(text_at(run.pages[0], STRING49, kFooter), c.terms);
        EXPECT_EQ(text_at(run.pages[0], FCT_MEDIO_PAGO, kFooter), c.means);
        EXPECT_EQ(test::has_text(run.pages[0], kFixed), c.terms == kFixed);
    }
}

// Terms of forty characters, more than fit before the signature's caption:
// what shows is their beginning, and it ends before the caption begins.
TEST(PaymentTerms, LongTermsStopBeforeTheNextControlOfTheirRow) {
    const std::string terms = "Credito 30 dias, 50 por ciento anticipado";  // 41: the field keeps 40
    CompanyDb db;
    add_invoice(db);
    set_terms(db, terms, "Efectivo");
    const auto run = test::export_pages(db.path(), db.dir.path(), "1");
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    ASSERT_EQ(run.pages.size(), 1u);
    const Page& page = run.pages[0];
    const std::string shown = text_at(page, STRING49, kFooter);
    const std::string lead = "FORMA DE PAGO : ";
    ASSERT_TRUE(shown.starts_with(lead)) << shown;
    const std::string value = shown.substr(lead.size());
    EXPECT_FALSE(value.empty());
    EXPECT_TRUE(terms.substr(0, 40).starts_with(value)) << value;
    const TextOp* op = test::find_text(page, shown);
    ASSERT_NE(op, nullptr);
    int right = op->x;
    for (const std::int16_t a : page.dx_of(*op)) right += a;
    EXPECT_LE(right, kFooter.x + control_def(STRING72).x);
    EXPECT_EQ(text_at(page, FCT_MEDIO_PAGO, kFooter), "MEDIO DE PAGO : Efectivo");
}

// The page of an invoice without terms, with blank terms, and of a company
// whose FCT lacks the columns: the same bytes, on either database, and the
// same bytes again from the server as from SQLite when the terms are given.
TEST(PaymentTerms, WithoutTermsThePageIsTheFormsOwnByteForByte) {
    PgCluster* cluster = PgCluster::binaries_found() ? PgCluster::shared() : nullptr;
    if (PgCluster::binaries_found()) {
        ASSERT_TRUE(cluster) << PgCluster::start_error();
    }
    constexpr const char* kDropped = "ALTER TABLE FCT DROP COLUMN FORMA_PAGO; ALTER TABLE FCT DROP COLUMN MEDIO_PAGO;";
    const struct {
        const char* name;
        std::optional<std::string> forma, medio;
        bool dropped;
    } cases[] = {
        {"null", std::nullopt, std::nullopt, false},
        {"blank, with means", "    ", "Efectivo", false},
        {"no such columns", std::nullopt, std::nullopt, true},
        {"given", "Contado", "Efectivo", false},
    };
    std::vector<std::string> bytes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompanyDb db;
        add_invoice(db);
        set_terms(db, c.forma, c.medio);
        if (c.dropped) db.sql(kDropped);
        fs::create_directories(db.dir / "sqlite");
        fs::create_directories(db.dir / "pg");
        const auto run = test::export_pages(db.path(), db.dir / "sqlite", "1");
        ASSERT_EQ(run.process.status, 0) << run.process.err;
        ASSERT_EQ(run.pages.size(), 1u);
        bytes.push_back(test::read_file(test::copy_name(run.base, 1)));
        if (!cluster) continue;
        const std::string uri = cluster->uri(cluster->create_database());
        const auto created = test::run_process(test::vta51("crear-bd " + test::quoted(uri)));
        ASSERT_EQ(created.status, 0) << created.err;
        std::string user;
        auto writer = test::open_for_test(uri, db::OpenMode::read_write);
        ASSERT_TRUE(writer);
        if (c.dropped) {
            ASSERT_TRUE(writer->execute(kDropped)) << writer->last_error();
        }
        ASSERT_TRUE(writer->execute(test::copy_script(db.path(), user))) << writer->last_error();
        const auto from_pg = test::export_pages(uri, db.dir / "pg", "1");
        ASSERT_EQ(from_pg.process.status, 0) << from_pg.process.err;
        EXPECT_TRUE(test::read_file(test::copy_name(from_pg.base, 1)) == bytes.back()) << "the server's page differs";
    }
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_TRUE(bytes[1] == bytes[0]);
    EXPECT_TRUE(bytes[2] == bytes[0]);
    EXPECT_FALSE(bytes[3] == bytes[0]);
}

}  // namespace
}  // namespace vta
