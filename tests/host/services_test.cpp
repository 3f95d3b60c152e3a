// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <optional>
#include <string>

#include "host/database.h"
#include "host/globals.h"
#include "host/host_setup.h"
#include "host/schema.h"
#include "host/services.h"
#include "host/tables.h"
#include "tests/host/company_fixture.h"
#include "tests/support/results.h"

namespace vta {
namespace {

using test::SqliteCompany;

TEST(Services, VerifiGrantsOnlyTheUsersListedProcess) {
    SqliteCompany db(R"sql(
        INSERT INTO PERMISOS VALUES ('ana', 'VENTAS', 'VTA51');
        INSERT INTO PERMISOS VALUES ('josé', 'VENTAS', 'VTA52');
    )sql");
    struct Case {
        const char* user;
        const char* application;
        const char* process;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {"ana", "VENTAS", "VTA51", 1},
        {"ana", "VENTAS      ", "VTA51", 1},  // the application as a 12-byte fixed text
        {"ana", "VENTAS", "VTA52", 0},
        {"ana", "COMPRAS", "VTA51", 0},
        {"ANA", "VENTAS", "VTA51", 0},
        {"ana ", "VENTAS", "VTA51", 0},
        {"jos\xE9", "VENTAS", "VTA52", 1},
        {"", "VENTAS", "VTA51", 0},
        {"admin", "VENTAS", "VTA51", 0},
        {"x' OR '1'='1", "VENTAS", "VTA51", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value_of(O_VERIFI(c.user, c.application, c.process)), c.expected) << c.user << "/" << c.application;
}

// A right that cannot be read is an error naming the user, the process and
// the database: never a refusal, which the user could not tell from it.
TEST(Services, VerifiFailsWhenTheRightCannotBeRead) {
    test::TempDir dir;
    const std::string missing = (dir / "falta.db").string();
    host_setup().database = missing;
    EXPECT_EQ(failure_of(O_VERIFI("ana", "VENTAS      ", "VTA51")),
              "No se pudieron leer los permisos del usuario ana (proceso VTA51 de la aplicación VENTAS): "
              "No se pudo abrir la base de datos «" + missing + "»: el archivo no existe o no se puede leer.");
    // A rights check outside a run tries the database again: the next run finds it once it is there.
    ASSERT_TRUE(succeeded(create_company_database(missing)));
    {
        auto writer = test::open_for_test(missing, db::OpenMode::read_write);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->execute("INSERT INTO PERMISOS VALUES ('ana', 'VENTAS', 'VTA51');"));
    }
    EXPECT_EQ(value_of(O_VERIFI("ana", "VENTAS", "VTA51")), 1);
    host_setup().database = "postgresql://servidor/empresa";
    EXPECT_NE(failure_of(O_VERIFI("ana", "VENTAS", "VTA51")).find("No se pudo conectar"), std::string::npos);

    SqliteCompany db("DROP TABLE PERMISOS; CREATE TABLE PERMISOS (USUARIO TEXT, APLICACION TEXT);"
                     "INSERT INTO PERMISOS VALUES ('ana', 'VENTAS');");
    EXPECT_EQ(failure_of(O_VERIFI("jos\xE9", "VENTAS", "VTA51")),
              "No se pudieron leer los permisos del usuario josé (proceso VTA51 de la aplicación VENTAS): "
              "La base de datos «" + db.path() + "» no aceptó la orden: no such column: PROCESO.");
}

TEST(Services, LeervsvReadsTheCompanysSettingOrTheDefault) {
    SqliteCompany db(R"sql(
        INSERT INTO VSV VALUES ('01', 'Fct:Razon_Social', 'Compañía Andina S.A.');
        INSERT INTO VSV VALUES ('02', 'Fct:Razon_Social', 'Otra');
        INSERT INTO VSV VALUES ('01', 'Fct:Vacio', NULL);
        INSERT INTO VSV VALUES ('01', 'Fct:Nit', '  900.123  ');
    )sql");
    GLO.CIAUSR = "01   ";
    EXPECT_EQ(value_of(LEERVSV("Fct:Razon_Social", 1, "Nombre", "Alfanumerica")), "Compa\xF1\xED" "a Andina S.A.");
    EXPECT_EQ(value_of(LEERVSV("Fct:Nit")), "  900.123  ");
    EXPECT_EQ(value_of(LEERVSV("Fct:Telefono")), "");
    EXPECT_EQ(value_of(LEERVSV("Fct:Telefono", 1, "Tel\xE9" "fono", "Alfanumerica", "sin tel\xE9" "fono")), "sin tel\xE9" "fono");
    EXPECT_EQ(value_of(LEERVSV("Fct:Vacio", 1, {}, {}, "defecto")), "defecto");
    EXPECT_EQ(value_of(LEERVSV("fct:razon_social")), "");
    GLO.CIAUSR = "02";
    EXPECT_EQ(value_of(LEERVSV("Fct:Razon_Social")), "Otra");
    GLO.CIAUSR = "03";
    EXPECT_EQ(value_of(LEERVSV("Fct:Razon_Social", 1, {}, {}, "x")), "x");
}

// A setting that cannot be read is an error naming the key, the company and
// the database, never the default; only a read that went through is kept for
// the rest of the run, so the same key is read again once the fault is gone.
TEST(Services, LeervsvFailsWhenTheSettingCannotBeReadAndKeepsOnlyWhatItRead) {
    SqliteCompany db("DROP TABLE VSV; CREATE TABLE VSV (CIAUSR TEXT, CLAVE TEXT);"
                     "INSERT INTO VSV VALUES ('01', 'Fct:Nit');");
    GLO.CIAUSR = "01";
    Relation& fct = relation(TableId::FCT);
    fct.open(0);
    for (int again = 0; again < 2; ++again)
        EXPECT_EQ(failure_of(LEERVSV("Fct:Nit", kSettingsFlag, "Nit de la Empresa", "Alfanumerica", "900.555.121 - 3")),
                  "No se pudo leer el ajuste Fct:Nit de la compañía 01: La base de datos «" + db.path() +
                      "» no aceptó la orden: no such column: VALOR.");
    db.run("ALTER TABLE VSV ADD COLUMN VALOR TEXT; UPDATE VSV SET VALOR = '901.222.333 - 1';");
    EXPECT_EQ(value_of(LEERVSV("Fct:Nit", kSettingsFlag, {}, {}, "900.555.121 - 3")), "901.222.333 - 1");
    // Read once in the run, it is answered as it was then.
    db.run("UPDATE VSV SET VALOR = 'otro';");
    EXPECT_EQ(value_of(LEERVSV("Fct:Nit")), "901.222.333 - 1");
    fct.close(0);
    EXPECT_EQ(value_of(LEERVSV("Fct:Nit")), "otro");
}

// Another program holds the company file for itself past the wait for it
// (five seconds each read): a right and a setting are told as locked.
TEST(Services, ARightAndASettingOfADatabaseLockedByAnotherProgramAreToldAsLocked) {
    SqliteCompany db("INSERT INTO PERMISOS VALUES ('ana', 'VENTAS', 'VTA51');"
                     "INSERT INTO VSV VALUES ('01', 'Fct:Nit', '900');");
    GLO.CIAUSR = "01";
    // Both statements are prepared before the lock, so that it strikes their rows.
    ASSERT_EQ(value_of(O_VERIFI("ana", "VENTAS", "VTA51")), 1);
    ASSERT_EQ(value_of(LEERVSV("Fct:Nit")), "900");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string locked =
        "La base de datos está bloqueada por otro programa: «" + db.path() +
        "» no se pudo leer; vuelva a intentarlo cuando ese programa termine.";
    EXPECT_EQ(failure_of(O_VERIFI("ana", "VENTAS", "VTA51")),
              "No se pudieron leer los permisos del usuario ana (proceso VTA51 de la aplicación VENTAS): " + locked);
    EXPECT_EQ(failure_of(LEERVSV("Fct:Nit", kSettingsFlag, {}, {}, "900.555.121 - 3")),
              "No se pudo leer el ajuste Fct:Nit de la compañía 01: " + locked);
    sqlite3_close(other);
    EXPECT_EQ(value_of(O_VERIFI("ana", "VENTAS", "VTA51")), 1);
    EXPECT_EQ(value_of(LEERVSV("Fct:Nit")), "900");
}

TEST(Services, LeervsvAsksTheHostSettingsFirst) {
    SqliteCompany db(R"sql(
        INSERT INTO VSV VALUES ('01', 'Rpt:logo', 'logo.bmp');
        INSERT INTO VSV VALUES ('01', 'Fct:Nit', '900');
    )sql");
    GLO.CIAUSR = "01";
    host_setup().settings = [](std::string_view key) -> std::optional<std::string> {
        if (key == "Rpt:logo") return std::string("/tmp/log\xF3.png");
        return std::nullopt;
    };
    EXPECT_EQ(value_of(LEERVSV("Rpt:logo")), "/tmp/log\xF3.png");
    EXPECT_EQ(value_of(LEERVSV("Fct:Nit")), "900");
    host_setup().settings = nullptr;
    EXPECT_EQ(value_of(LEERVSV("Rpt:logo")), "logo.bmp");
}

TEST(Services, GetdevPassesTheHostsAnswersOn) {
    DeviceAnswers& device = host_setup().device;
    device = DeviceAnswers{};
    device.destino = "MetaFile";
    device.tmpfile = "/tmp/salida";
    device.genprint = "Oficina";
    device.copias = 3;
    device.slcfont = true;
    device.typeface = "Garamond";
    device.fontsize = 11;
    device.fontcolor = 255;
    device.fontstyle = 700;
    device.landscape = true;
    KRX.PROCESO = "VTA51";
    GLOBALRESPONSE = 0;
    O_GETDEV();
    EXPECT_EQ(GLOBALRESPONSE, 1);
    EXPECT_EQ(KRX.PROCESO.view(), "VTA51                    ");
    EXPECT_EQ(KRX.DESTINO.view(), "MetaFile ");
    EXPECT_EQ(KRX.TMPFILE.clip(), "/tmp/salida");
    EXPECT_EQ(KRX.GENPRINT.view(), "Oficina");
    EXPECT_EQ(KRX.NCOPIAS, 3);
    EXPECT_EQ(KRX.SLCFONT, 1);
    EXPECT_EQ(KRX.TYPEFACE.clip(), "Garamond");
    EXPECT_EQ(KRX.FONTSIZE, 11);
    EXPECT_EQ(KRX.FONTCOLOR, 255);
    EXPECT_EQ(KRX.FONTSTYLE, 700);
    EXPECT_EQ(KRX.LANDSCAPE, 1);

    device.not_accepted = true;
    O_GETDEV();
    EXPECT_EQ(GLOBALRESPONSE, 2);
    EXPECT_FALSE(KRX.PROCESO.blank());

    device.not_accepted = false;
    device.clear_proceso = true;
    O_GETDEV();
    EXPECT_TRUE(KRX.PROCESO.blank());
    EXPECT_NE(GLOBALRESPONSE, 1);
    device = DeviceAnswers{};
}

TEST(Services, GetdevShowsNoDialogWithoutWindows) {
    host_setup().device = DeviceAnswers{};
    host_setup().device.ask = true;
    KRX.PROCESO = "VTA51";
    O_GETDEV();
    EXPECT_EQ(GLOBALRESPONSE, 1);
    EXPECT_EQ(KRX.DESTINO.clip(), "Pantalla");
    host_setup().device = DeviceAnswers{};
}

TEST(Schema, CreatesACompanyDatabaseOnceAndRecognisesIt) {
    test::TempDir dir;
    const std::string path = (dir / "nueva.db").string();
    std::string error;
    ASSERT_TRUE(succeeded(create_company_database(path)));
    EXPECT_TRUE(succeeded(is_company_database(path)));
    error = failure_of(create_company_database(path));
    EXPECT_NE(error.find("No se pudieron crear las tablas"), std::string::npos) << error;
    EXPECT_TRUE(succeeded(is_company_database(path)));
}

TEST(Schema, AFileThatCannotBeOpenedIsToldAsFitsTheMode) {
    test::TempDir dir;
    const std::string missing = (dir / "falta.db").string();
    const std::string no_folder = (dir / "no-hay" / "empresa.db").string();
    const std::string folder = dir.path().string();
    const struct {
        std::string path;
        db::OpenMode mode;
        std::string error;
    } cases[] = {
        {missing, db::OpenMode::read_only,
         "No se pudo abrir la base de datos «" + missing + "»: el archivo no existe o no se puede leer."},
        {missing, db::OpenMode::read_write,
         "No se pudo abrir la base de datos «" + missing + "»: el archivo no existe o no se puede leer."},
        {no_folder, db::OpenMode::create,
         "No se pudo crear la base de datos «" + no_folder + "»: la carpeta no existe o no se puede escribir en ella."},
        {folder, db::OpenMode::create,
         "No se pudo abrir la base de datos «" + folder + "»: el archivo no se puede leer ni escribir."},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_of(db::open_database(c.path, c.mode)), c.error);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(Schema, TellsWhatIsWrongWithASource) {
    test::TempDir dir;
    std::string error;

    const std::string missing = (dir / "falta.db").string();
    error = failure_of(is_company_database(missing));
    EXPECT_NE(error.find("No se pudo abrir la base de datos"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(missing));

    const std::string text = (dir / "texto.db").string();
    std::ofstream(text) << "esto no es una base de datos, sino un texto bastante largo para parecer un archivo\n";
    error = failure_of(is_company_database(text));
    EXPECT_NE(error.find("no es una base de datos SQLite"), std::string::npos) << error;

    const std::string other = (dir / "otra.db").string();
    {
        auto connection = test::open_for_test(other, db::OpenMode::create);
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute("CREATE TABLE FCT (CNSFCT TEXT)"));
    }
    error = failure_of(is_company_database(other));
    EXPECT_NE(error.find("no es de una empresa: le faltan la columna FCT.IDTERCERO, la columna FCT.N_FACTURA"), std::string::npos)
        << error;

    // A company that lost a table, or a column the module reads; the electronic
    // invoice's columns may be missing from an older one.
    struct Case {
        const char* change;
        const char* expected;  // nullptr: still a company
    } const cases[] = {
        {"DROP TABLE FCTI", "le falta la tabla FCTI."},
        {"ALTER TABLE FCTI DROP COLUMN VALOR", "le falta la columna FCTI.VALOR."},
        {"ALTER TABLE IPF DROP COLUMN CLASE", "le falta la columna IPF.CLASE."},
        {"ALTER TABLE RET RENAME COLUMN DESCRIPCION TO TEXTO", "le falta la columna RET.DESCRIPCION."},
        // Everything missing at once, so that the database is mended once.
        {"DROP TABLE RET; DROP TABLE CIU; ALTER TABLE IPF DROP COLUMN CLASE",
         "le faltan la columna IPF.CLASE, la tabla CIU y la tabla RET."},
        // Opened with the others, never read.
        {"DROP TABLE GCSS; DROP TABLE DTS; DROP TABLE WDUM", nullptr},
        {"ALTER TABLE FCT DROP COLUMN CUFE", nullptr},
        {"ALTER TABLE FCT DROP COLUMN FORMA_PAGO; ALTER TABLE FCT DROP COLUMN MEDIO_PAGO", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::string changed = (dir / ("cambiada" + std::to_string(++n) + ".db")).string();
        ASSERT_TRUE(succeeded(create_company_database(changed)));
        {
            auto connection = test::open_for_test(changed, db::OpenMode::read_write);
            ASSERT_TRUE(connection);
            ASSERT_TRUE(connection->execute(c.change));
        }
        if (c.expected) {
            error = failure_of(is_company_database(changed));
            EXPECT_NE(error.find("La base de datos «" + changed + "» no es de una empresa: "), std::string::npos) << error;
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        } else {
            EXPECT_TRUE(succeeded(is_company_database(changed)));
        }
    }

    // A table that is there but cannot be read is not told as missing: here a
    // view left over a table that is gone, which SQLite names instead.
    const std::string view = (dir / "vista.db").string();
    ASSERT_TRUE(succeeded(create_company_database(view)));
    {
        auto connection = test::open_for_test(view, db::OpenMode::read_write);
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute("DROP TABLE FCTI; CREATE VIEW FCTI AS SELECT * FROM FCTI_ANTERIOR"));
    }
    EXPECT_EQ(failure_of(is_company_database(view)),
              "No se pudo comprobar la tabla FCTI de la base de datos «" + view + "»: no such table: main.FCTI_ANTERIOR.");

    for (const char* uri : {"postgresql://usuario:clave@servidor/empresa", "postgres://servidor/empresa"}) {
        error = failure_of(db::open_database(uri));
        EXPECT_NE(error.find("PostgreSQL"), std::string::npos) << error;
        EXPECT_EQ(error.find("clave"), std::string::npos) << error;
    }
    error = failure_of(db::open_database(""));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vta
