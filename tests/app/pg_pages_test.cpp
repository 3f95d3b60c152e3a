// SPDX-License-Identifier: Apache-2.0
// The same company in SQLite and in PostgreSQL prints the same pages, byte
// for byte: the vta51 command as a person runs it, on a real server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/database.h"
#include "host/schema.h"
#include "tests/support/pages.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/pg_copy.h"
#include "tests/support/results.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

using test::vta51;

namespace fs = std::filesystem;
using test::PgCluster;
using test::run_process;

// Every file of a folder by name, with its bytes.
TEST(PgPages, SameCompanyOnBothDatabasesPrintsTheSamePageFiles) {
    if (!PgCluster::binaries_found()) GTEST_SKIP() << "PostgreSQL is not installed";
    PgCluster* cluster = PgCluster::shared();
    ASSERT_TRUE(cluster) << PgCluster::start_error();

    test::TempDir dir;
    const auto demo = run_process(vta51("demo '" + (dir / "demo").string() + "' --sin-ventanas"));
    ASSERT_EQ(demo.status, 0) << demo.err;
    const std::string sqlite_path = (dir / "demo" / "empresa.db").string();

    const std::string database = cluster->create_database();
    ASSERT_FALSE(database.empty());
    const std::string uri = cluster->uri(database);
    const auto created = run_process(vta51("crear-bd '" + uri + "'"));
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(created.out.find(PgCluster::kPassword), std::string::npos) << created.out;
    std::string user;
    {
        const std::string script = test::copy_script(sqlite_path, user);
        auto writer = test::open_for_test(uri, db::OpenMode::read_write);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->execute(script)) << writer->last_error();
    }
    ASSERT_FALSE(user.empty());

    // Both runs write to the same names, so the list files name the same pages.
    const fs::path out = dir / "salida";
    const std::string args = " --sin-ventanas --destino MetaFile --archivo '" + (out / "factura").string() +
                             "' --todas --usuario '" + user + "'";
    fs::create_directory(out);
    const auto from_sqlite = run_process(vta51("imprimir --bd '" + sqlite_path + "'" + args));
    ASSERT_EQ(from_sqlite.status, 0) << from_sqlite.err;
    fs::rename(out, dir / "sqlite");
    fs::create_directory(out);
    const auto from_pg = run_process(vta51("imprimir --bd '" + uri + "'" + args));
    ASSERT_EQ(from_pg.status, 0) << from_pg.err;
    EXPECT_EQ(from_pg.out, from_sqlite.out);

    const auto sqlite_files = test::files_of(dir / "sqlite");
    const auto pg_files = test::files_of(out);
    ASSERT_GT(sqlite_files.size(), 20u) << from_sqlite.out;
    ASSERT_TRUE(sqlite_files.contains("factura.wkr"));
    ASSERT_EQ(pg_files.size(), sqlite_files.size()) << from_pg.out;
    for (const auto& [name, bytes] : sqlite_files) {
        const auto it = pg_files.find(name);
        ASSERT_NE(it, pg_files.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs";
    }
}

TEST(PgPages, CommandTellsAnUnreachableServerWithoutThePassword) {
    if (!PgCluster::binaries_found()) GTEST_SKIP() << "PostgreSQL is not installed";
    PgCluster* cluster = PgCluster::shared();
    ASSERT_TRUE(cluster) << PgCluster::start_error();
    const std::string uri = cluster->uri("empresa", PgCluster::kPassword, cluster->port() + 1);
    for (const std::string& command : {"imprimir --sin-ventanas --bd '" + uri + "' --todas", "crear-bd '" + uri + "'"}) {
        SCOPED_TRACE(command);
        const auto r = run_process(vta51(command));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("No se pudo conectar con la base de datos PostgreSQL"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(PgCluster::kPassword), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find(PgCluster::kPassword), std::string::npos) << r.out;
    }
}

// A person may name the server with the keyword form or a URI in capitals:
// both print, and neither the closing line nor a refusal shows the password.
TEST(PgPages, CommandTakesEveryFormOfAddressAndNeverShowsItsPassword) {
    if (!PgCluster::binaries_found()) GTEST_SKIP() << "PostgreSQL is not installed";
    PgCluster* cluster = PgCluster::shared();
    ASSERT_TRUE(cluster) << PgCluster::start_error();
    const std::string database = cluster->create_database();
    ASSERT_FALSE(database.empty());
    const std::string keywords = "host=" + cluster->socket_dir() + " port=" + std::to_string(cluster->port()) +
                                 " dbname=" + database + " user=" + PgCluster::kUser + " password=";
    std::string upper = cluster->uri(database);
    upper.replace(0, 10, "POSTGRESQL");

    const auto created = run_process(vta51("crear-bd '" + keywords + PgCluster::kPassword + "'"));
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_NE(created.out.find("password=***"), std::string::npos) << created.out;
    EXPECT_EQ(created.out.find(PgCluster::kPassword), std::string::npos) << created.out;
    {
        auto writer = test::open_for_test(cluster->uri(database), db::OpenMode::read_write);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->execute(
            test::identity_settings_sql() +
            "INSERT INTO PERMISOS VALUES ('tester', 'VTA', 'VTA51');"
            "INSERT INTO CIU VALUES ('11001', 'Bogota');"
            "INSERT INTO PRO (IDTERCERO, RAZONSOCIAL, CIUDAD) VALUES ('800123', 'Cliente', '11001');"
            "INSERT INTO IPF (CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES ('01', 'A1', 'Uno', 'N', 'DB', '');"
            "INSERT INTO FCT (CNSFCT, N_FACTURA, IDTERCERO, CIUDAD) VALUES ('1', 'FV-1', '800123', '11001');"
            "INSERT INTO FCTI (CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) VALUES ('1', 'A1', 10, 'DB', 0, '', '');"))
            << writer->last_error();
    }
    for (const std::string& source : {keywords + PgCluster::kPassword, upper}) {
        SCOPED_TRACE(db::printable_source(source));
        const test::TempDir out;
        const auto r = run_process(vta51("imprimir --sin-ventanas --bd '" + source + "' --compania 01 --destino MetaFile --archivo '" +
                                         (out / "fac").string() + "' 1"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(out / "fac001.wmf")) << r.out;
        EXPECT_EQ(r.out.find(PgCluster::kPassword), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find(PgCluster::kPassword), std::string::npos) << r.err;
    }
    std::string wrong_upper = cluster->uri(database, "Otra-Clave-55");
    wrong_upper.replace(0, 10, "POSTGRESQL");
    for (const std::string& source : {keywords + "Otra-Clave-55", keywords + "'Otra Clave 55'", wrong_upper}) {
        SCOPED_TRACE(db::printable_source(source));
        const auto r = run_process(vta51("imprimir --sin-ventanas --bd \"" + source + "\" --todas"));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("No se pudo conectar con la base de datos PostgreSQL «" + db::printable_source(source) + "»"),
                  std::string::npos) << r.err;
        for (const char* secret : {"Otra", "Clave", PgCluster::kPassword}) EXPECT_EQ(r.err.find(secret), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace vta
