// SPDX-License-Identifier: Apache-2.0
// The demo company made on a PostgreSQL server prints what the demo on SQLite
// prints, and a server database that holds a company already is left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "host/database.h"
#include "tests/support/pages.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/results.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

using test::vta51;

namespace fs = std::filesystem;
using test::PgCluster;
using test::run_process;

class PgDemo : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PgCluster::binaries_found()) GTEST_SKIP() << "PostgreSQL is not installed";
        cluster = PgCluster::shared();
        ASSERT_TRUE(cluster) << PgCluster::start_error();
        const std::string database = cluster->create_database();
        ASSERT_FALSE(database.empty());
        uri = cluster->uri(database);
    }
    // The demo in its own folder, its pages written under one name for every run.
    test::ProcessResult demo(const std::string& folder, const std::string& extra) {
        fs::create_directories(out);
        return run_process(vta51("demo '" + (dir / folder).string() + "' --sin-ventanas --archivo '" +
                                 (out / "factura").string() + "'" + extra));
    }
    PgCluster* cluster = nullptr;
    std::string uri;
    test::TempDir dir;
    const fs::path out = dir / "salida";
};

TEST_F(PgDemo, OnTheServerPrintsTheSamePagesAsOnSqlite) {
    const auto from_sqlite = demo("sqlite", "");
    ASSERT_EQ(from_sqlite.status, 0) << from_sqlite.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "sqlite" / "empresa.db"));
    fs::rename(out, dir / "paginas_sqlite");

    const auto from_pg = demo("pg", " --bd '" + uri + "'");
    ASSERT_EQ(from_pg.status, 0) << from_pg.err;
    EXPECT_EQ(from_pg.out, from_sqlite.out);
    EXPECT_EQ(from_pg.out.find(PgCluster::kPassword), std::string::npos) << from_pg.out;
    // The server holds the company; the folder only its logo.
    EXPECT_FALSE(fs::exists(dir / "pg" / "empresa.db"));
    ASSERT_TRUE(fs::is_regular_file(dir / "pg" / "logo.png"));
    EXPECT_TRUE(test::read_file(dir / "pg" / "logo.png") == test::read_file(dir / "sqlite" / "logo.png"));

    // The pages carry the logo's picture, not its path, so the folders' different names do not show.
    const auto sqlite_files = test::files_of(dir / "paginas_sqlite");
    const auto pg_files = test::files_of(out);
    ASSERT_GT(sqlite_files.size(), 20u) << from_sqlite.out;
    ASSERT_TRUE(sqlite_files.contains("factura.wkr"));
    ASSERT_EQ(pg_files.size(), sqlite_files.size()) << from_pg.out;
    for (const auto& [name, bytes] : sqlite_files) {
        const auto it = pg_files.find(name);
        ASSERT_NE(it, pg_files.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs";
    }

    auto connection = test::open_for_test(uri, db::OpenMode::read_only);
    ASSERT_TRUE(connection);
    auto rows = connection->query("SELECT VALOR FROM VSV WHERE CLAVE = 'Rpt:logo'");
    ASSERT_TRUE(rows && a_row(rows->next())) << connection->last_error();
    EXPECT_EQ(rows->text(0), fs::absolute(dir / "pg" / "logo.png").string());
}

TEST_F(PgDemo, ASecondDemoOnTheSameServerDatabaseLeavesTheFirstAlone) {
    const auto first = demo("uno", " --bd '" + uri + "'");
    ASSERT_EQ(first.status, 0) << first.err;
    fs::remove_all(out);

    const auto second = demo("dos", " --bd '" + uri + "'");
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("ya tiene las tablas de una empresa"), std::string::npos) << second.err;
    EXPECT_EQ(second.err.find(PgCluster::kPassword), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("«" + db::printable_source(uri) + "»"), std::string::npos) << second.err;
    EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));

    auto connection = test::open_for_test(uri, db::OpenMode::read_only);
    ASSERT_TRUE(connection);
    auto rows = connection->query("SELECT count(*) FROM FCT");
    ASSERT_TRUE(rows && a_row(rows->next())) << connection->last_error();
    EXPECT_EQ(rows->text(0), "25");
}

}  // namespace
}  // namespace vta
