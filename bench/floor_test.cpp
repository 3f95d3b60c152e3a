// SPDX-License-Identifier: Apache-2.0
// The benchmark's floor issues the statements a run of the command issues on
// the benchmark's company, each as often: SQLite's trace hook, installed on
// every connection the process opens, records both.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/selection.h"
#include "bench/company.h"
#include "bench/floor_reads.h"
#include "host/globals.h"
#include "host/host_setup.h"
#include "host/run_outcome.h"
#include "host/schema.h"
#include "host/thread_connection.h"
#include "run/run.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

std::mutex traced_mutex;
std::vector<std::string> traced;

int record(unsigned, void*, void* statement, void*) {
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    std::lock_guard lock(traced_mutex);
    traced.emplace_back(sql ? sql : "?");
    sqlite3_free(sql);
    return 0;
}

int trace_connection(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, record, nullptr);
    return SQLITE_OK;
}

// The statements traced since the last call, sorted.
std::vector<std::string> take_traced() {
    std::lock_guard lock(traced_mutex);
    std::vector<std::string> all = std::move(traced);
    traced.clear();
    std::sort(all.begin(), all.end());
    return all;
}

// How many statements begin with each of the first words up to its table.
std::map<std::string, int> by_shape(const std::vector<std::string>& statements) {
    std::map<std::string, int> shapes;
    for (const std::string& s : statements) ++shapes[s.substr(0, s.find(" WHERE"))];
    return shapes;
}

TEST(BenchFloor, IssuesTheStatementsOfARunEachAsOften) {
    test::TempDir dir;
    const std::string path = (dir.path() / "empresa.db").string();
    constexpr int kInvoices = 120;
    {
        ASSERT_TRUE(create_company_database(path));
        auto db = db::open_database(path, db::OpenMode::read_write);
        ASSERT_TRUE(db);
        const Result<void> filled = bench::fill_company(**db, kInvoices, {});
        ASSERT_TRUE(filled) << filled.error().message;
    }
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(trace_connection)), SQLITE_OK);

    // As the command prints every invoice to MetaFile: one connection for its checks and the run.
    {
        auto database = db::open_database(path);
        ASSERT_TRUE(database);
        ASSERT_TRUE(is_company_database(**database, path));
        ASSERT_TRUE(company_exists(**database, "01"));
        HostSetup& host = host_setup();
        host = HostSetup{};
        host.database = path;
        host.device.destino = "MetaFile";
        host.device.tmpfile = (dir.path() / "f").string();
        GLO.CIAUSR = "01";
        GLO.TP_APLICACION = "";
        KRX.USUARIO = "bench";
        KRX.APLICACION = "VTA";
        GLO.QGCIG.clear();
        auto all = all_invoice_consecutives(**database);
        ASSERT_TRUE(all);
        ASSERT_EQ(all->size(), static_cast<std::size_t>(kInvoices));
        for (std::size_t i = 0; i < all->size(); ++i) GLO.QGCIG.add((*all)[i]);
        adopt_thread_connection(std::move(*database));
        run_vta51();
        const RunOutcome* outcome = last_run_outcome();
        ASSERT_NE(outcome, nullptr);
        ASSERT_FALSE(outcome->failed()) << outcome->failure->error.message;
        ASSERT_EQ(outcome->invoices_printed, kInvoices);
        adopt_thread_connection(nullptr);
    }
    const std::vector<std::string> run = take_traced();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string error;
    EXPECT_TRUE(bench::read_as_a_run(db, "01", "bench", error)) << error;
    sqlite3_close(db);
    const std::vector<std::string> floor = take_traced();
    sqlite3_reset_auto_extension();

    // Each invoice's header and lines, each master row and setting once.
    const std::map<std::string, int> shapes = by_shape(run);
    EXPECT_EQ(shapes.at("SELECT * FROM FCT"), kInvoices);
    EXPECT_EQ(shapes.at("SELECT * FROM FCTI"), kInvoices);
    EXPECT_EQ(std::adjacent_find(run.begin(), run.end()), run.end()) << "read twice";
    EXPECT_EQ(by_shape(floor), shapes);
    EXPECT_EQ(floor, run);
}

}  // namespace
}  // namespace vta
