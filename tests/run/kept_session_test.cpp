// SPDX-License-Identifier: Apache-2.0
// A host calls VTA51 again and again on one thread, which keeps its company
// connection from run to run. What happens to the database between two runs
// (a server restarted, the session cut off, the company file restored over
// its path, a table rebuilt) never leaves the later runs reading the old
// one or failing: each next run reads the company as its source names it then.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/run_outcome.h"
#include "host/thread_connection.h"
#include "platform/base/encoding.h"
#include "run/run.h"
#include "tests/host/pg_company.h"
#include "tests/support/company_db.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

namespace fs = std::filesystem;

struct Printed {
    RunOutcome outcome;
    std::vector<Page> pages;
    // Whether some page shows this UTF-8 text as one text.
    bool shows(const std::string& utf8) const {
        const std::string text = utf8_to_cp1252(utf8);
        for (const Page& page : pages)
            if (test::find_text(page, text)) return true;
        return false;
    }
    std::string failure() const { return outcome.failed() ? outcome.failure->error.message : std::string(); }
};

// One run of the queue on the calling thread, its pages exported under a
// base of their own in folder and read back.
Printed run_exporting(const fs::path& folder, const std::vector<std::string>& queue) {
    static int runs = 0;
    const fs::path base = folder / ("corrida" + std::to_string(++runs) + "_");
    host_setup().device.destino = "MetaFile";
    host_setup().device.tmpfile = base.string();
    GLO.QGCIG.clear();
    for (const std::string& c : queue) GLO.QGCIG.add(c);
    testing::internal::CaptureStderr();
    run_vta51();
    testing::internal::GetCapturedStderr();
    Printed printed{*last_run_outcome(), {}};
    if (!printed.outcome.exported.empty()) printed.pages = test::read_copies(base);
    return printed;
}

void expect_printed(const Printed& run, const std::vector<std::string>& texts) {
    EXPECT_FALSE(run.outcome.failed()) << run.failure();
    EXPECT_EQ(run.outcome.invoices_printed, 1);
    EXPECT_TRUE(run.outcome.unprinted.empty());
    for (const std::string& text : texts) EXPECT_TRUE(run.shows(text)) << text;
}

TEST(KeptSession, ACompanyFileRestoredOverItsPathIsReadFromTheNextRunOn) {
    test::CompanyDb company;
    company.add_invoice("1", "FV-1");
    company.use_for_run();
    expect_printed(run_exporting(company.dir.path(), {"1"}), {"FV-1", "Ferretería El Tornillo S.A.S."});

    // Another copy of the company, saved beside it and renamed over it, as a
    // restored backup or another program's safe save arrives.
    test::CompanyDb restored;
    restored.add_invoice("1", "FV-1R");
    restored.add_invoice("2", "FV-2R");
    restored.sql("UPDATE PRO SET RAZONSOCIAL = 'Ferretería Restaurada S.A.S.' WHERE IDTERCERO = '800123'");
    fs::rename(restored.path(), company.path());
    const Printed second = run_exporting(company.dir.path(), {"2"});
    expect_printed(second, {"FV-2R", "Ferretería Restaurada S.A.S."});
    EXPECT_FALSE(second.shows("Ferretería El Tornillo S.A.S."));

    // A company file removed is not read from what the connection still holds of it.
    fs::remove(company.path());
    const Printed third = run_exporting(company.dir.path(), {"1"});
    ASSERT_TRUE(third.outcome.failed());
    EXPECT_NE(third.failure().find("No se pudo abrir la base de datos «" + company.path() + "»: el archivo no existe"),
              std::string::npos)
        << third.failure();
    EXPECT_EQ(third.outcome.invoices_printed, 0);
    EXPECT_TRUE(third.pages.empty());
    host_setup().database.clear();
}

class KeptPgSession : public test::PgCompanyTest {
protected:
    void SetUp() override {
        PgCompanyTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        run("INSERT INTO PERMISOS VALUES ('tester', 'VTA', 'VTA51');"
            "INSERT INTO CIU VALUES ('11001', 'Bogotá D.C.'), ('05001', 'Medellín');"
            "INSERT INTO PRO VALUES ('800123', 'Cliente Uno S.A.S.', '7', 'Cra 7', '11001', '604');"
            "INSERT INTO IPF VALUES ('01', 'SERV', 'Servicio', 'N', 'DB', 'O');" +
            invoice("1", "FV-1"));
        HostSetup& host = host_setup();
        host = HostSetup{};
        host.database = uri_;
        GLO.CIAUSR = "01";
        GLO.TP_APLICACION = "";
        KRX.USUARIO = "tester";
        KRX.APLICACION = "VTA";
    }
    void TearDown() override {
        host_setup() = HostSetup{};
        GLO.QGCIG.clear();
        PgCompanyTest::TearDown();
    }

    // An invoice of one service to the first customer.
    static std::string invoice(const std::string& cnsfct, const std::string& number) {
        return "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, CIUDAD) VALUES ('" + cnsfct + "', '800123', '" +
               number + "', '2026-03-05', '11001');" + "INSERT INTO FCTI VALUES ('" + cnsfct +
               "', 'SERV', 100, 'DB', 0, '', '');";
    }
    Printed run_queue(const std::vector<std::string>& queue) { return run_exporting(dir_.path(), queue); }
    // Cuts off the session the calling thread reads through, from another one.
    void terminate_thread_session() {
        db::Connection* connection = thread_connection();
        ASSERT_NE(connection, nullptr);
        auto pid = connection->query("SELECT pg_backend_pid()");
        ASSERT_TRUE(pid && a_row((*pid)->next()));
        auto admin = test::open_for_test(uri_, db::OpenMode::read_write);
        ASSERT_TRUE(admin);
        ASSERT_TRUE(admin->execute("SELECT pg_terminate_backend(" + std::string((*pid)->text(0)) + ", 10000)"))
            << admin->last_error();
    }

    test::TempDir dir_;
};

TEST_F(KeptPgSession, ASessionCutOffBetweenRunsIsOpenedAnewByTheNextRun) {
    expect_printed(run_queue({"1"}), {"FV-1", "Cliente Uno S.A.S."});
    for (int again = 0; again < 2; ++again) {
        terminate_thread_session();
        run(invoice(std::to_string(again + 2), "FV-" + std::to_string(again + 2)));
        expect_printed(run_queue({std::to_string(again + 2)}), {"FV-" + std::to_string(again + 2), "Cliente Uno S.A.S."});
    }
}

TEST_F(KeptPgSession, AServerRestartedBetweenRunsIsFoundAgainByTheNextRun) {
    expect_printed(run_queue({"1"}), {"FV-1"});
    cluster_->stop();
    ASSERT_TRUE(cluster_->start_again()) << test::PgCluster::start_error();
    expect_printed(run_queue({"1"}), {"FV-1", "Cliente Uno S.A.S."});
}

TEST_F(KeptPgSession, ARunWhileTheServerIsDownFailsOnceAndTheRunAfterItsReturnPrints) {
    expect_printed(run_queue({"1"}), {"FV-1"});
    cluster_->stop();
    const Printed down = run_queue({"1"});
    ASSERT_TRUE(down.outcome.failed());
    EXPECT_TRUE(down.failure().starts_with("No se pudieron leer los permisos del usuario tester (proceso VTA51 de la "
                                           "aplicación VTA): No se pudo conectar con la base de datos PostgreSQL «" +
                                           db::printable_source(uri_) + "»"))
        << down.failure();
    EXPECT_EQ(down.failure().find(test::PgCluster::kPassword), std::string::npos) << down.failure();
    EXPECT_EQ(down.outcome.invoices_printed, 0);
    EXPECT_TRUE(down.pages.empty());

    ASSERT_TRUE(cluster_->start_again()) << test::PgCluster::start_error();
    expect_printed(run_queue({"1"}), {"FV-1", "Cliente Uno S.A.S."});
}

// The loss inside a run fails that run, before its batch, with nothing
// printed; only the next run opens a new session.
TEST_F(KeptPgSession, ASessionLostInsideARunFailsItAndTheNextRunPrints) {
    bool cut = false;
    host_setup().settings = [&](std::string_view) -> std::optional<std::string> {
        if (!cut) {
            cut = true;
            terminate_thread_session();
        }
        return std::nullopt;
    };
    const Printed lost = run_queue({"1"});
    ASSERT_TRUE(cut);
    ASSERT_TRUE(lost.outcome.failed());
    EXPECT_NE(lost.failure().find("«" + db::printable_source(uri_) + "»"), std::string::npos) << lost.failure();
    EXPECT_NE(lost.failure().find("terminating connection"), std::string::npos) << lost.failure();
    EXPECT_EQ(lost.outcome.invoices_printed, 0);
    EXPECT_TRUE(lost.pages.empty());

    expect_printed(run_queue({"1"}), {"FV-1", "Cliente Uno S.A.S."});
}

// Another program rebuilds the tables, their columns in another order; the
// statements kept prepared for the look-ups and the selections read the new ones.
TEST_F(KeptPgSession, TablesRebuiltBetweenRunsAreReadByTheNextRun) {
    expect_printed(run_queue({"1"}), {"FV-1", "Cliente Uno S.A.S.", "Bogotá D.C.", "SERVICIO"});
    const auto rebuild = [&](const std::string& table, const std::string& reversed) {
        run("CREATE TABLE NUEVA AS SELECT " + reversed + " FROM " + table + "; DROP TABLE " + table +
            "; ALTER TABLE NUEVA RENAME TO " + table + ";");
    };
    rebuild("PRO", "TELEFONOS, CIUDAD, DIRECCION, DV, RAZONSOCIAL, IDTERCERO");
    rebuild("CIU", "NOMBRE, CODIGO");
    rebuild("IPF", "CLASE, NATURALEZA, TIPO, DESCRIPCION, CODIGO, CIAUSR");
    rebuild("FCT", "CUFE, H_FACTURA, CONCEPTO, CIUDAD, OBSERVACIONES, F_VENCE, F_FACTURA, N_FACTURA, IDTERCERO, CNSFCT");
    rebuild("FCTI", "OMITIR, CPTORETEN, TASA, NATURALEZA, VALOR, CODIGO, CNSFCT");
    run("INSERT INTO PRO (IDTERCERO, RAZONSOCIAL, DV, DIRECCION, CIUDAD, TELEFONOS) VALUES "
        "('900456', 'Cliente Dos Ltda.', '2', 'Calle 10', '05001', '605');"
        "INSERT INTO IPF (CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES "
        "('01', 'PROD', 'Producto', 'N', 'DB', 'O');"
        "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, CIUDAD) VALUES "
        "('2', '900456', 'FV-2', '2026-04-09', '05001');"
        "INSERT INTO FCTI (CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) VALUES "
        "('2', 'PROD', 250, 'DB', 0, '', '');");
    const Printed second = run_queue({"2"});
    expect_printed(second, {"FV-2", "Cliente Dos Ltda.", "Medellín", "PRODUCTO", "900456 - 2", "09.04.2026"});
}

}  // namespace
}  // namespace vta
