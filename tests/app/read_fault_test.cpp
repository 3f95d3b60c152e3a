// SPDX-License-Identifier: Apache-2.0
// Real faults of the company database while the vta51 command prints 2,000
// invoices: the file cut short, another program's exclusive lock, a session
// of the server killed, the server stopped. Each stops the run at the invoice
// being read, which prints nothing; the command says which and why, exports
// nothing and exits with the status of a failed run.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <semaphore>
#include <string>
#include <string_view>
#include <thread>

#include "host/database.h"
#include "host/schema.h"
#include "tests/support/company_db.h"
#include "tests/support/pages.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/results.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::PgCluster;
using test::quoted;
using test::vta51;

constexpr int kInvoices = 2000;
// The fault strikes once the run is this far: 5 % of the invoices printed.
constexpr std::string_view kFaultAt = "Generando Factura 5\n";

// Every invoice has two items and fits on one page.
std::string invoices_script(std::string_view numbers) {
    const std::string from = " FROM " + std::string(numbers);
    return "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, OBSERVACIONES, CIUDAD, CONCEPTO) "
           "SELECT CAST(n AS TEXT), '800123', 'FV-' || n, '2026-03-05', '2026-04-04', 'Obs ' || n, '11001', "
           "'Venta de mercancía'" + from + ";"
           "INSERT INTO FCTI (CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) "
           "SELECT CAST(n AS TEXT), 'SERV', 100 + n, 'DB', 0, '', ''" + from + ";"
           "INSERT INTO FCTI (CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) "
           "SELECT CAST(n AS TEXT), 'SERV', 50, 'DB', 0, '', ''" + from + ";";
}

void many_invoices(CompanyDb& db) {
    const std::string numbers = "(WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < " +
                                std::to_string(kInvoices) + ") SELECT n FROM k) AS k";
    db.sql("BEGIN;" + invoices_script(numbers) + "COMMIT;");
}

// A vta51 process whose standard error is read as it runs; standard output goes to a file.
class RunningCommand {
public:
    RunningCommand(const std::string& command_line, const fs::path& out)
        : out_(out), pipe_(::popen((command_line + " 2>&1 >" + quoted(out.string())).c_str(), "r")) {}
    ~RunningCommand() {
        if (pipe_) ::pclose(pipe_);
    }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

    // Reads standard error up to a line that is text; false when the process ended first.
    bool wait_for(std::string_view text) {
        char line[4096];
        while (pipe_ && std::fgets(line, sizeof line, pipe_)) {
            result_.err += line;
            if (text == line) return true;
        }
        return false;
    }
    test::ProcessResult finish() {
        wait_for("");
        const int status = ::pclose(pipe_);
        pipe_ = nullptr;
        result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result_.out = test::read_file(out_);
        return result_;
    }

private:
    fs::path out_;
    FILE* pipe_;
    test::ProcessResult result_;
};

// What every fault leaves: the failed run's status, one line naming the
// invoice and the database's words, a closing line counting only whole
// invoices (one page each), no customer taken for missing and nothing exported.
void expect_stopped_at_an_invoice(const test::ProcessResult& r, const std::string& reason, const fs::path& folder) {
    EXPECT_EQ(r.status, 3) << r.err;
    const std::string lead = "vta51: La impresión se detuvo en la factura ";
    const std::size_t at = r.err.find(lead);
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
    EXPECT_NE(line.find(reason), std::string::npos) << line;
    EXPECT_EQ(r.err.find("Tercero No Encontrado"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("No existe la factura"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(PgCluster::kPassword), std::string::npos) << r.err;

    const std::string closing = "La impresión falló: facturas compuestas: ";
    ASSERT_TRUE(r.out.starts_with(closing)) << r.out;
    const int composed = std::stoi(r.out.substr(closing.size()));
    EXPECT_GE(composed, kInvoices / 20);
    EXPECT_LT(composed, kInvoices);
    EXPECT_EQ(r.out, closing + std::to_string(composed) + "; páginas: " + std::to_string(composed) +
                         ". No se exportó ni se imprimió nada.\n")
        << r.err;
    // The invoice it stopped at comes after the ones composed.
    const int stopped_at = std::stoi(line.substr(lead.size()));
    EXPECT_EQ(stopped_at, composed + 1) << line;
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_NE(e.path().extension(), ".wmf") << e.path();
    EXPECT_FALSE(fs::exists(folder / "fac.wkr"));
}

std::string metafile_run(const std::string& database, const fs::path& folder) {
    return vta51("imprimir --bd " + quoted(database) + " --sin-ventanas --destino MetaFile --archivo " +
                 quoted((folder / "fac").string()) + " --todas");
}

// A 2,000-invoice company in a SQLite file, printed to an output folder of its own.
class ReadFault : public ::testing::Test {
protected:
    void SetUp() override {
        many_invoices(db);
        fs::create_directory(folder);
    }
    CompanyDb db;
    const fs::path folder = db.dir / "salida";
};

TEST_F(ReadFault, ADatabaseFileCutShortDuringTheRunStopsItAtTheInvoiceBeingRead) {
    RunningCommand run(metafile_run(db.path(), folder), db.dir / "out.txt");
    ASSERT_TRUE(run.wait_for(kFaultAt));
    fs::resize_file(db.path(), fs::file_size(db.path()) / 3);
    expect_stopped_at_an_invoice(run.finish(), "No se pudo leer la base de datos «" + db.path() + "»", folder);
}

TEST_F(ReadFault, ADatabaseFileOverwrittenDuringTheRunStopsItAtTheInvoiceBeingRead) {
    RunningCommand run(metafile_run(db.path(), folder), db.dir / "out.txt");
    ASSERT_TRUE(run.wait_for(kFaultAt));
    {
        // Another program writes over the last two thirds of the file.
        const auto size = fs::file_size(db.path());
        std::fstream file(db.path(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(size / 3));
        file << std::string(size - size / 3, 'Z');
        ASSERT_TRUE(file.flush());
    }
    expect_stopped_at_an_invoice(run.finish(),
                                 "No se pudo leer la base de datos «" + db.path() + "»: database disk image is malformed.",
                                 folder);
}

// Another program takes the database for itself and keeps it past the wait
// for it (five seconds): the run is told it is locked.
TEST_F(ReadFault, AnExclusiveLockTakenDuringTheRunIsToldAsALock) {
    RunningCommand run(metafile_run(db.path(), folder), db.dir / "out.txt");
    ASSERT_TRUE(run.wait_for(kFaultAt));
    std::binary_semaphore release{0};
    int locked = -1;
    // The lock is taken on a thread of its own: it waits for the run's reads
    // to end while the run's standard error is read here.
    std::thread other_program([&] {
        sqlite3* other = nullptr;
        sqlite3_open(db.path().c_str(), &other);
        sqlite3_busy_timeout(other, 60000);
        locked = sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        release.acquire();
        sqlite3_close(other);
    });
    const test::ProcessResult r = run.finish();
    release.release();
    other_program.join();
    EXPECT_EQ(locked, SQLITE_OK);
    expect_stopped_at_an_invoice(r, "La base de datos está bloqueada por otro programa: «" + db.path() + "»", folder);
}

TEST_F(ReadFault, ADatabaseLockedBeforeTheRunIsToldAsLockedNotAsForeign) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto r = test::run_process(metafile_run(db.path(), folder));
    sqlite3_close(other);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "vta51: La base de datos está bloqueada por otro programa: «" + db.path() +
                         "» no se pudo leer; vuelva a intentarlo cuando ese programa termine.\n");
    EXPECT_EQ(r.out, "");
}

class PgReadFault : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PgCluster::binaries_found()) GTEST_SKIP() << "PostgreSQL is not installed";
        cluster_ = PgCluster::shared();
        ASSERT_TRUE(cluster_) << PgCluster::start_error();
        const std::string database = cluster_->create_database();
        ASSERT_FALSE(database.empty());
        uri_ = cluster_->uri(database);
        ASSERT_TRUE(succeeded(create_company_database(uri_)));
        auto writer = test::open_for_test(uri_, db::OpenMode::read_write);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->execute(
            "BEGIN;" + test::identity_settings_sql() +
            "INSERT INTO PERMISOS VALUES ('tester', 'VTA', 'VTA51');"
            "INSERT INTO IPF VALUES ('01', 'SERV', 'Servicio', 'N', 'DB', 'O');"
            "INSERT INTO CIU VALUES ('11001', 'Bogotá D.C.');"
            "INSERT INTO PRO VALUES ('800123', 'Cliente S.A.S.', '7', 'Cra 7 No. 12-34', '11001', '604 5550000');" +
            invoices_script("generate_series(1, " + std::to_string(kInvoices) + ") AS k(n)") + "COMMIT;"))
            << writer->last_error();
    }

    PgCluster* cluster_ = nullptr;
    std::string uri_;
    test::TempDir dir_;
};

TEST_F(PgReadFault, ASessionKilledDuringTheRunStopsItAtTheInvoiceBeingRead) {
    RunningCommand run(metafile_run(uri_, dir_.path()), dir_ / "out.txt");
    ASSERT_TRUE(run.wait_for(kFaultAt));
    auto admin = test::open_for_test(cluster_->uri("postgres"), db::OpenMode::read_write);
    ASSERT_TRUE(admin);
    auto killed = admin->query(
        "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
        "WHERE application_name = 'vta51' AND pid <> pg_backend_pid()");
    ASSERT_TRUE(killed && a_row(killed->next())) << admin->last_error();
    EXPECT_NE(killed->text(0), "0");
    expect_stopped_at_an_invoice(run.finish(), "la base de datos «" + db::printable_source(uri_) + "»",
                                 dir_.path());
}

TEST_F(PgReadFault, TheServerStoppedDuringTheRunStopsItAtTheInvoiceBeingRead) {
    RunningCommand run(metafile_run(uri_, dir_.path()), dir_ / "out.txt");
    ASSERT_TRUE(run.wait_for(kFaultAt));
    cluster_->stop_immediately();
    expect_stopped_at_an_invoice(run.finish(), "la base de datos «" + db::printable_source(uri_) + "»",
                                 dir_.path());
}

}  // namespace
}  // namespace vta
