// SPDX-License-Identifier: Apache-2.0
// The PostgreSQL face on a real server: how it connects, what it tells a
// person when it cannot, and how its statements behave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/database.h"
#include "host/schema.h"
#include "tests/host/pg_company.h"
#include "tests/support/results.h"

namespace vta {
namespace {

using test::PgCluster;
using test::PgCompanyTest;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string first_value(db::Connection& connection, const std::string& statement) {
    auto rows = connection.query(statement);
    if (!rows || !row_read(rows->next())) return "<sin fila>";
    return std::string(rows->text(0));
}

TEST(PgAddress, ServerAddressesAreLibpqsTwoForms) {
    const struct {
        std::string source;
        bool server;
    } cases[] = {
        {"postgresql://db/empresa", true},
        {"postgres:///empresa?host=/run/pg", true},
        {"postgresql://", true},
        // A URI's scheme may be written in any case.
        {"POSTGRESQL://db/empresa", true},
        {"Postgres://db/empresa", true},
        {"postgresql:/db/empresa", false},
        {"./postgresql://db", false},
        // The keyword form: its first word is a connection keyword, then '='.
        {"host=db dbname=empresa", true},
        {"  dbname = empresa password=x", true},
        {"password=x", true},
        {"service=empresa", true},
        {"/srv/empresa.db", false},
        {"/srv/host=db.db", false},
        {"empresa.db host=db", false},
        {"HOST=db", true},
        {"hostname=db", false},
        {"host", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(db::is_server_source(c.source), c.server) << c.source;
}

TEST(PgAddress, PasswordIsMaskedWhereverTheAddressCarriesIt) {
    const struct {
        std::string source, shown;
    } cases[] = {
        {"postgresql://ana:secreto@db.example:5432/empresa", "postgresql://ana:***@db.example:5432/empresa"},
        {"postgres://ana:s%40c@db/empresa?sslmode=require", "postgres://ana:***@db/empresa?sslmode=require"},
        {"postgresql://:solo@/empresa", "postgresql://:***@/empresa"},
        {"postgresql://ana@db/empresa", "postgresql://ana@db/empresa"},
        {"postgresql:///empresa?host=/run/pg&password=x1&user=ana",
         "postgresql:///empresa?host=/run/pg&password=***&user=ana"},
        {"postgresql:///empresa?password=x1", "postgresql:///empresa?password=***"},
        {"postgresql://db/empresa?user=ana&password=", "postgresql://db/empresa?user=ana&password=***"},
        // A bare '/', '?', '@', ':' or '&' inside a password is still all password.
        {"postgresql://u:pa/ss@h/db", "postgresql://u:***@h/db"},
        {"postgresql://u:p?x@h", "postgresql://u:***@h"},
        {"postgresql://u:p?x@h/db?sslmode=disable", "postgresql://u:***@h/db?sslmode=disable"},
        {"postgresql://u:pa/s?s@h/db", "postgresql://u:***@h/db"},
        {"postgresql://u:p@x@h:5432/db", "postgresql://u:***@h:5432/db"},
        {"postgresql://u:a:b/c@h", "postgresql://u:***@h"},
        {"postgresql://u:%2F%3F@h/db", "postgresql://u:***@h/db"},
        {"postgresql:///db?password=ab&cd&host=/x", "postgresql:///db?password=***&host=/x"},
        {"postgresql:///db?password=a=b?c&password=d", "postgresql:///db?password=***&password=***"},
        // An '@' in a parameter after the address is not the end of its user information.
        {"postgresql://db:5432/empresa?user=ana@corp", "postgresql://db:5432/empresa?user=ana@corp"},
        {"postgresql://ana:x@db/empresa?user=ana@corp&password=y",
         "postgresql://ana:***@db/empresa?user=ana@corp&password=***"},
        {"POSTGRESQL://ana:secreto@db/empresa", "POSTGRESQL://ana:***@db/empresa"},
        {"POSTGRES:///empresa?password=x1&user=ana", "POSTGRES:///empresa?password=***&user=ana"},
        // The keyword form, with its quoting: a quoted value runs to its closing quote.
        {"host=db dbname=empresa password=secreto user=ana", "host=db dbname=empresa password=*** user=ana"},
        {"password = secreto host=db", "password = *** host=db"},
        {"host=db password='con espacio y \\' comilla' user=ana", "host=db password=*** user=ana"},
        {"host=db password=a\\ b user=ana", "host=db password=*** user=ana"},
        {"password=uno password=dos", "password=*** password=***"},
        {"HOST=db PASSWORD=secreto", "HOST=db PASSWORD=***"},
        {"host=db password=", "host=db password=***"},
        {"host=db password secreto", "host=db password ***"},
        // Words that follow a password up to the next keyword are taken as part of it.
        {"host=db password=sin comillas user=ana", "host=db password=*** user=ana"},
        {"password=una dos tres", "password=***"},
        {"/srv/empresa.db", "/srv/empresa.db"},
        {"/srv/u:clave@empresa.db", "/srv/u:clave@empresa.db"},
    };
    for (const auto& c : cases) EXPECT_EQ(db::printable_source(c.source), c.shown) << c.source;
}

// libpq quotes what it cannot read, and what it cuts a password into, in its
// own message; none of these needs a server to fail.
TEST(PgAddress, ConnectionErrorsNeverCarryThePassword) {
    const struct {
        std::string uri, detail;
    } cases[] = {
        {"postgresql://u:Clave%zz@h/db", "invalid percent-encoded token: \"***\""},
        {"postgresql://u:Clave/Secreta9@h/db", "invalid integer value \"***\" for connection option \"port\""},
        {"postgresql:///db?password=Clave&Secreta9&host=/x",
         "missing key/value separator \"=\" in URI query parameter: \"***\""},
        {"postgresql:///db?host=/x&password=Clave%0", "invalid percent-encoded token: \"***\""},
        {"host=/x password=Clave Secreta9", "missing \"=\" after \"***\" in connection info string"},
        {"host=/x password='Clave-Secreta9", "unterminated quoted string in connection info string"},
        {"HOST=/x password=Clave-Secreta9", "invalid connection option \"HOST\""},
        // This message repeats the whole address.
        {"postgresql://u:Clave-Secreta9@[::1/db",
         "end of string reached when looking for matching \"]\" in IPv6 host address in URI: \"postgresql://u:***@[::1/db\""},
    };
    for (const auto& c : cases) {
        const std::string error = failure_of(db::open_database(c.uri));
        EXPECT_EQ(error, "No se pudo conectar con la base de datos PostgreSQL «" + db::printable_source(c.uri) + "»: " + c.detail + ".");
        EXPECT_EQ(error.find("Clave"), std::string::npos) << error;
        EXPECT_EQ(error.find("Secreta9"), std::string::npos) << error;
    }
}

TEST_F(PgCompanyTest, RefusedConnectionIsToldInSpanishWithoutThePassword) {
    // Nothing listens on the next port of the server's private socket folder.
    const std::string wrong_port = cluster_->uri(database_, PgCluster::kPassword, cluster_->port() + 1);
    const std::string wrong_password = cluster_->uri(database_, "Otra-Clave-55");
    for (const std::string& uri : {wrong_port, wrong_password}) {
        SCOPED_TRACE(uri);
        std::string error = failure_of(db::open_database(uri));
        EXPECT_NE(error.find("No se pudo conectar con la base de datos PostgreSQL"), std::string::npos) << error;
        EXPECT_NE(error.find("vta:***@"), std::string::npos) << error;
        EXPECT_EQ(error.find(PgCluster::kPassword), std::string::npos) << error;
        EXPECT_EQ(error.find("Otra-Clave-55"), std::string::npos) << error;

        error = failure_of(is_company_database(uri));
        EXPECT_NE(error.find("No se pudo conectar"), std::string::npos) << error;
        EXPECT_EQ(error.find(PgCluster::kPassword), std::string::npos) << error;
    }
}

// The same server reached through every form of address a person may write;
// with a wrong password, no form shows either password.
TEST_F(PgCompanyTest, EveryFormOfAddressReachesTheServerAndHidesItsPassword) {
    const std::string keywords = "host=" + cluster_->socket_dir() + " port=" + std::to_string(cluster_->port()) +
                                 " dbname=" + database_ + " user=" + PgCluster::kUser + " password=";
    std::string upper = uri_;
    std::transform(upper.begin(), upper.begin() + 10, upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    for (const std::string& source : {upper, keywords + PgCluster::kPassword, keywords + "'" + PgCluster::kPassword + "'"}) {
        SCOPED_TRACE(db::printable_source(source));
        ASSERT_TRUE(db::is_server_source(source));
        auto connection = test::open_for_test(source, db::OpenMode::read_only);
        ASSERT_TRUE(connection);
        EXPECT_EQ(first_value(*connection, "SELECT current_database()"), database_);
        EXPECT_TRUE(succeeded(is_company_database(source)));
        EXPECT_EQ(db::printable_source(source).find(PgCluster::kPassword), std::string::npos);
    }
    std::string wrong_upper = cluster_->uri(database_, "Otra-Clave-55");
    std::transform(wrong_upper.begin(), wrong_upper.begin() + 10, wrong_upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    for (const std::string& source : {wrong_upper, keywords + "Otra-Clave-55", keywords + "'Otra Clave 55'"}) {
        SCOPED_TRACE(db::printable_source(source));
        const std::string error = failure_of(db::open_database(source));
        EXPECT_NE(error.find("No se pudo conectar con la base de datos PostgreSQL «" + db::printable_source(source) + "»"),
                  std::string::npos) << error;
        for (const char* secret : {"Otra", "Clave", PgCluster::kPassword}) EXPECT_EQ(error.find(secret), std::string::npos) << error;
    }
}

TEST_F(PgCompanyTest, CredentialsComeFromTheAddressOrLibpqsEnvironment) {
    const std::string& database = database_;
    EXPECT_TRUE(succeeded(db::open_database(uri_)));
    EXPECT_TRUE(succeeded(is_company_database(uri_)));

    // No password anywhere: the server refuses.
    const std::string no_password = cluster_->uri(database, "");
    {
        ScopedEnv passfile("PGPASSFILE", (std::filesystem::temp_directory_path() / "vta51-no-hay-pgpass").string());
        EXPECT_FALSE(db::open_database(no_password));
    }
    // A password file as libpq reads it; a socket folder of its own is named by its path there.
    test::TempDir dir;
    const std::string pgpass = (dir / "pgpass").string();
    std::ofstream(pgpass) << cluster_->socket_dir() << ":" << cluster_->port() << ":" << database << ":vta:" << PgCluster::kPassword
                          << "\n";
    std::filesystem::permissions(pgpass, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    {
        ScopedEnv passfile("PGPASSFILE", pgpass);
        EXPECT_TRUE(succeeded(db::open_database(no_password)));
    }
    // Host, port, user and password all from the environment.
    {
        ScopedEnv host("PGHOST", cluster_->socket_dir());
        ScopedEnv port("PGPORT", std::to_string(cluster_->port()));
        ScopedEnv user("PGUSER", PgCluster::kUser);
        ScopedEnv password("PGPASSWORD", PgCluster::kPassword);
        EXPECT_TRUE(succeeded(db::open_database("postgres:///" + database)));
        EXPECT_TRUE(succeeded(is_company_database("postgresql:///" + database)));
    }
}

TEST_F(PgCompanyTest, SessionIsUtf8WithStandardStringsWhateverTheServerDefaults) {
    const std::string& database = database_;
    run("ALTER DATABASE " + database + " SET standard_conforming_strings = off;"
        "ALTER DATABASE " + database + " SET client_encoding = 'LATIN1';");
    ScopedEnv encoding("PGCLIENTENCODING", "LATIN1");
    auto connection = test::open_for_test(uri_, db::OpenMode::read_only);
    ASSERT_TRUE(connection);
    EXPECT_EQ(first_value(*connection, "SHOW standard_conforming_strings"), "on");
    EXPECT_EQ(first_value(*connection, "SHOW client_encoding"), "UTF8");
    EXPECT_EQ(first_value(*connection, "SELECT 'a\\b' || '\\'"), "a\\b\\");
    EXPECT_EQ(first_value(*connection, "SELECT length('Ñandú €')"), "7");
    EXPECT_EQ(first_value(*connection, "SELECT 'Ñandú €'"), "Ñandú €");
}

TEST_F(PgCompanyTest, StatementsNumberTheirMarksAndRunOnlyWhatTheySay) {
    auto writer = test::open_for_test(uri_, db::OpenMode::read_write);
    ASSERT_TRUE(writer);
    auto statement = writer->prepare("SELECT ? || '?' || \"x?\".v || ? FROM (SELECT 'm' AS v) AS \"x?\"");
    ASSERT_TRUE(statement) << writer->last_error();
    for (int run = 0; run < 3; ++run) {
        auto rows = statement->run({"a" + std::to_string(run), "b'\\"});
        ASSERT_TRUE(succeeded(rows));
        ASSERT_TRUE(a_row((*rows)->next()));
        EXPECT_EQ((*rows)->text(0), "a" + std::to_string(run) + "?mb'\\");
        EXPECT_TRUE(no_row((*rows)->next()));
        EXPECT_TRUE(no_row((*rows)->next()));
    }
    EXPECT_FALSE(statement->run({"solo uno"}));
    EXPECT_FALSE(writer->prepare("SELECT * FROM NO_EXISTE WHERE A = ?"));

    // A query is one statement: a second one after a semicolon never runs.
    EXPECT_FALSE(writer->query("SELECT 1; DROP TABLE RET"));
    EXPECT_TRUE(writer->query("SELECT * FROM RET"));

    // A script that fails inside its transaction leaves the connection usable.
    EXPECT_FALSE(writer->execute("BEGIN; INSERT INTO RET VALUES ('R', 'x'); INSERT INTO NO_EXISTE VALUES (1); COMMIT;"));
    EXPECT_EQ(first_value(*writer, "SELECT count(*) FROM RET"), "0");

    // Column names come back as the server folds them; NULL and reals as they are.
    auto rows = writer->query("SELECT NULL::text AS Nada, 0.1::double precision AS valor, 'x' AS \"Tal Cual\"");
    ASSERT_TRUE(rows && a_row(rows->next()));
    EXPECT_EQ(rows->column_count(), 3);
    EXPECT_EQ(rows->column_name(0), "nada");
    EXPECT_EQ(rows->column_name(2), "Tal Cual");
    EXPECT_TRUE(rows->is_null(0));
    EXPECT_FALSE(rows->is_null(1));
    EXPECT_EQ(rows->real(1), 0.1);
    EXPECT_EQ(rows->real(2), std::nullopt);  // a text that is no number
}

// A selection's literals may go to the server as parameters of a statement it
// keeps prepared: every text must still select what it says, the first time
// and again with other literals.
TEST_F(PgCompanyTest, SelectionsWithLiteralsSelectWhatTheySayEveryTime) {
    auto writer = test::open_for_test(uri_, db::OpenMode::read_write);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->execute("INSERT INTO RET VALUES ('R1', 'uno'), ('R''2', 'dos'), ('R\\3', 'tres'), ('x=y', 'cuatro'), ('$1?', 'cinco')"))
        << writer->last_error();
    auto reader = test::open_for_test(uri_, db::OpenMode::read_only);
    ASSERT_TRUE(reader);
    const struct {
        std::string statement, value;
    } cases[] = {
        {"SELECT DESCRIPCION FROM RET WHERE RET.CPTORETEN = 'R1'", "uno"},
        {"SELECT DESCRIPCION FROM RET WHERE RET.CPTORETEN = 'R''2'", "dos"},
        {"SELECT DESCRIPCION FROM RET WHERE RET.CPTORETEN = 'R\\3'", "tres"},
        {"SELECT DESCRIPCION FROM RET WHERE RET.CPTORETEN = 'nadie'", "<sin fila>"},
        {"SELECT DESCRIPCION FROM RET WHERE CPTORETEN IN ('R1','x=y') ORDER BY 1 DESC", "uno"},
        {"SELECT DESCRIPCION FROM RET WHERE CPTORETEN LIKE 'x=%'", "cuatro"},
        {"SELECT DESCRIPCION FROM RET WHERE CPTORETEN = '$1?'", "cinco"},
        {"SELECT DESCRIPCION FROM RET WHERE CPTORETEN = E'R\\\\3'", "tres"},
        {"SELECT DESCRIPCION FROM RET AS \"a='b\" WHERE \"a='b\".CPTORETEN = 'R1'", "uno"},
        {"SELECT 'x', DESCRIPCION FROM RET WHERE CPTORETEN = 'R1'", "x"},
        {"SELECT DATE '2026-03-05' + 1 FROM RET WHERE CPTORETEN = 'R1'", "2026-03-06"},
        {"SELECT '5'::int + 1 FROM RET WHERE CPTORETEN = 'R1'", "6"},
        {"SELECT DESCRIPCION FROM RET WHERE CPTORETEN = 'R1' -- y 'otro'", "uno"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) EXPECT_EQ(first_value(*reader, c.statement), c.value) << c.statement;
        // Still one statement: a second one after a semicolon never runs.
        EXPECT_FALSE(writer->query("SELECT * FROM RET WHERE CPTORETEN = 'R1'; DELETE FROM RET"));
    }
    EXPECT_EQ(first_value(*writer, "SELECT count(*) FROM RET"), "5");
}

TEST_F(PgCompanyTest, RunsReadOnlyAndCreatesACompanyOnlyOnce) {
    std::string error;
    auto reader = test::open_for_test(uri_, db::OpenMode::read_only);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->execute("INSERT INTO RET VALUES ('R', 'x')"));
    EXPECT_TRUE(reader->query("SELECT * FROM RET"));
    auto writer = test::open_for_test(uri_, db::OpenMode::read_write);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->execute("INSERT INTO RET VALUES ('R', 'x')")) << writer->last_error();

    error = failure_of(create_company_database(uri_));
    EXPECT_NE(error.find("No se pudieron crear las tablas"), std::string::npos) << error;
    EXPECT_EQ(error.find(PgCluster::kPassword), std::string::npos) << error;

    const std::string empty = cluster_->uri(cluster_->create_database());
    error = failure_of(is_company_database(empty));
    EXPECT_NE(error.find("le faltan la tabla FCT, la tabla FCTI, la tabla IPF"), std::string::npos) << error;
    EXPECT_EQ(error.find(PgCluster::kPassword), std::string::npos) << error;
    EXPECT_TRUE(succeeded(create_company_database(empty)));
    EXPECT_TRUE(succeeded(is_company_database(empty)));
}

// Only a table the server does not hold is told as missing from the company;
// a check that fails otherwise tells the server's reason.
TEST_F(PgCompanyTest, ACompanyCheckTellsAMissingTableApartFromAProbeThatFailed) {
    constexpr const char* kReaderPassword = "Lectora-8841";
    run(std::string("CREATE ROLE lectora LOGIN PASSWORD '") + kReaderPassword + "';");
    struct Case {
        const char* change;
        bool as_reader;     // the login that may read every table but PRO
        const char* lead;   // before the database's name
        const char* after;  // after it
    } const cases[] = {
        {"DROP TABLE CIU", false, "La base de datos", " no es de una empresa: le falta la tabla CIU."},
        {"GRANT SELECT ON ALL TABLES IN SCHEMA public TO lectora; REVOKE SELECT ON PRO FROM lectora", true,
         "No se pudo comprobar la tabla PRO de la base de datos", ": ERROR:  permission denied for table pro."},
        // The server's planner works the constant out, and fails.
        {"DROP TABLE FCTI; CREATE VIEW FCTI AS SELECT 1 / 0 AS CNSFCT", false,
         "No se pudo comprobar la tabla FCTI de la base de datos", ": ERROR:  division by zero."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::string database = cluster_->create_database();
        ASSERT_FALSE(database.empty());
        const std::string owner = cluster_->uri(database);
        ASSERT_TRUE(succeeded(create_company_database(owner)));
        auto admin = test::open_for_test(owner, db::OpenMode::read_write);
        ASSERT_TRUE(admin);
        ASSERT_TRUE(admin->execute(c.change)) << admin->last_error();
        const std::string uri = c.as_reader ? "postgresql://lectora:" + std::string(kReaderPassword) + "@/" + database +
                                                  "?host=" + cluster_->socket_dir() + "&port=" +
                                                  std::to_string(cluster_->port())
                                            : owner;
        EXPECT_EQ(failure_of(is_company_database(uri)),
                  std::string(c.lead) + " «" + db::printable_source(uri) + "»" + c.after);
    }

    // The session lost under the check.
    auto reader = test::open_for_test(uri_, db::OpenMode::read_only);
    ASSERT_TRUE(reader);
    auto pid = reader->query("SELECT pg_backend_pid()");
    ASSERT_TRUE(pid && a_row((*pid)->next()));
    run("SELECT pg_terminate_backend(" + std::string((*pid)->text(0)) + ", 10000)");
    const std::string lost = failure_of(is_company_database(*reader, uri_));
    EXPECT_TRUE(lost.starts_with("No se pudo comprobar la tabla FCT de la base de datos «" + db::printable_source(uri_) +
                                 "»: FATAL:  terminating connection due to administrator command"))
        << lost;
    EXPECT_EQ(lost.find(PgCluster::kPassword), std::string::npos) << lost;
}

}  // namespace
}  // namespace vta
