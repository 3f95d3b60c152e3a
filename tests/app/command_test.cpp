// SPDX-License-Identifier: Apache-2.0
// The vta51 command as a person runs it: real processes, real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <sqlite3.h>

#include "tests/support/company_db.h"
#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

using test::vta51;

using test::CompanyDb;
using test::run_process;
using test::TempDir;

// The usage text is looked for on standard output, because help that was asked for is a result;
// the error cases below look on standard error instead.
TEST(Command, HelpIsSpanishAndSucceeds) {
    const auto r = run_process(vta51("--help"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("vta51 imprimir [opciones]"), std::string::npos) << r.out;
}

// Everything here is refused with status 1, whether the fault lies in the command line, the
// database or an output path. The fixtures are made first and shared by the cases.
TEST(Command, UsageAndHostErrorsExitOneWithAMessage) {
    TempDir dir;
    const std::string not_a_company = (dir / "otra.db").string();
    sqlite3* db = nullptr;
    // A sound SQLite file with one unrelated table opens without error, so the refusal has to come
    // from the check of its tables. The expected message therefore starts its list of missing ones
    // with FCT and FCTI.
    ASSERT_EQ(sqlite3_open(not_a_company.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE CLIENTES(A TEXT);", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    CompanyDb company;
    // Paths that cannot even be looked at: a link that leads to itself, a name
    // longer than a file system allows, and a file where a folder is to be made.
    const std::string loop = (dir / "bucle").string();
    // The target is relative, so it resolves inside the link's own folder and names the link
    // itself. A lookup of bucle/f then never reaches a file and fails with the system's loop
    // error, not with "does not exist".
    std::filesystem::create_symlink("bucle", loop);
    // Common Linux file systems allow 255 bytes in one name; 300 exceeds that even before a case
    // adds .db or .pdf.
    const std::string too_long = (dir / std::string(300, 'n')).string();
    const std::string a_file = company.path();
    // Cases that start with this name a good company database, so what they are refused for is the
    // output path. The trailing space lets options follow directly.
    const std::string print = "imprimir --bd '" + company.path() + "' ";
    // args is the command line without --sin-ventanas; message is a fragment of standard error, so
    // a case can give only the part that tells its fault apart.
    struct Case {
        std::string args, message;
    } cases[] = {
        {"imprimir --bd '" + loop + "/e.db' 1", "No se puede abrir la base de datos " + loop + "/e.db: hay un bucle de enlaces"},
        {"imprimir --bd '" + too_long + ".db' 1", "el nombre es demasiado largo"},
        {print + "--destino MetaFile --archivo '" + loop + "/f' 1",
         "No se puede usar la carpeta de salida " + loop + ": hay un bucle de enlaces"},
        {print + "--pdf '" + loop + "/f.pdf' 1", "No se puede usar el archivo PDF " + loop + "/f.pdf: hay un bucle de enlaces"},
        {print + "--pdf '" + too_long + ".pdf' 1", "el nombre es demasiado largo"},
        {print + "--pdf-por-factura '" + loop + "/p' 1",
         "No se pudo crear la carpeta de los PDF por factura " + loop + "/p: hay un bucle de enlaces"},
        {print + "--pdf-por-factura '" + too_long + "' 1", "el nombre es demasiado largo"},
        {print + "--pdf-por-factura '" + a_file + "' 1", a_file + ": ya existe un archivo con ese nombre."},
        {"imprimir --bd '" + (dir / "falta.db").string() + "' 1", "No existe la base de datos"},
        {"imprimir --bd '" + not_a_company + "' 1", "no es de una empresa: le faltan la tabla FCT, la tabla FCTI"},
        {"imprimir --bd '" + company.path() + "' --archivo '" + (dir / "no/hay/base").string() + "' 1",
         "No existe la carpeta de salida"},
        {"imprimir --bd '" + company.path() + "' --archivo '" + (dir / std::string(61, 'b')).string() + "' 1",
         "tiene más de 60 caracteres"},
        {"imprimir --copias cero", "Número de copias no válido"},
        {"imprimir --bd '" + company.path() + "' --compania 99 1", "La compañía 99 no existe en la base de datos"},
        {"imprimir --bd '" + company.path() + "' --destino MetaFile 1", "escribe archivos: indique su base con --archivo"},
        {"imprimir --bd '" + company.path() + "' --todas 1", "--todas ya selecciona todas las facturas"},
        {"imprimir --nada", "Opción desconocida: --nada"},
        {"imprimir --nada=1", "Opción desconocida: --nada."},
        {"imprimir --pdf=", "El valor de --pdf está vacío."},
        {"imprimir --todas=si", "La opción --todas no lleva valor."},
        {"imprimir --impr 1", "Opción ambigua: --impr (--impresora, --impresora-generica, --imprimir)."},
        {"crear-bd x.db --copias 2", "crear-bd no admite la opción --copias."},
        {"demo", "Falta el directorio."},
        {"demo '" + loop + "/d'", "No se pudo crear la carpeta de demostración «" + loop + "/d»: hay un bucle de enlaces"},
        // "disco" would reach the module as no destination at all and print no file.
        {"imprimir --destino Impresora", "Destino no válido: Impresora. Los destinos son Pantalla, Disco, Archivo, MetaFile"},
        {"imprimir --destino=disco", "Destino no válido: disco."},
        {"imprimir --destino Disco --archivo a.pdf --pdf b.pdf", "--pdf y el destino Disco nombran cada uno"},
        {"borrar", "Comando desconocido: borrar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // The switch goes last so that the command word stays first, also for demo, crear-bd and
        // the unknown borrar. Those cases still expect their own complaint, not one about the
        // switch.
        const auto r = run_process(vta51(c.args + " --sin-ventanas"));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Status 2 sets a refused right apart from the usage errors, which give 1. Standard output stays
// empty: a refused run has no closing line, while an empty selection does write one.
TEST(Command, RefusedRightExitsTwoAndSaysWhy) {
    CompanyDb company;
    const auto r = run_process(vta51("imprimir --sin-ventanas --bd '" + company.path() + "' --usuario intruso 1"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no tiene derecho al proceso VTA51"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// The new database is taken through the checks in turn. The first run gets past the check for
// missing tables and stops at the company (status 1); once the settings are in, the second gets
// past the company and stops at the right (status 2).
TEST(Command, CreatedDatabaseIsACompanyDatabase) {
    TempDir dir;
    const std::string db = (dir / "nueva.db").string();
    const auto created = run_process(vta51("crear-bd '" + db + "'"));
    // The rest works on this file, so a failed creation ends the test here.
    ASSERT_EQ(created.status, 0) << created.err;
    const auto r = run_process(vta51("imprimir --sin-ventanas --bd '" + db + "' --usuario tester"));
    EXPECT_EQ(r.status, 1) << "a new database holds no company yet: " << r.err;
    EXPECT_NE(r.err.find("La compañía 01 no existe en la base de datos"), std::string::npos) << r.err;

    // With a company but no right for the user, the module refuses the run.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    // These settings are what make company 01 exist for the command. No right is inserted with
    // them, so the next run can only get as far as the refusal.
    ASSERT_EQ(sqlite3_exec(handle, test::identity_settings_sql().c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
    const auto refused = run_process(vta51("imprimir --sin-ventanas --bd '" + db + "' --usuario tester"));
    EXPECT_EQ(refused.status, 2) << "no PERMISOS row in a new database: " << refused.err;
    EXPECT_NE(refused.err.find("no tiene derecho"), std::string::npos) << refused.err;
}

// No invoice number is given and --todas is absent, so nothing is selected. That ends with status
// 5, as when only unknown numbers are asked for, and not as a success.
TEST(Command, EmptySelectionRunsThroughAndSaysNothingWasPrinted) {
    CompanyDb company;
    const auto r = run_process(vta51("imprimir --sin-ventanas --bd '" + company.path() + "'"));
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find("No Existen Facturas para Imprimir"), std::string::npos) << r.err;
    // The closing line is written even for zero invoices. It has no "sin imprimir" part, since no
    // invoice that was asked for failed.
    EXPECT_NE(r.out.find("Facturas impresas: 0; páginas: 0."), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vta

namespace vta {
namespace {

TEST(Command, PagesAreStoredUnderATemporaryFolderWithAnAccentedName) {
    test::TempDir dir;
    // A hex escape takes in as many hex digits as follow it. \xA1 ends properly here because r is
    // not one; a letter from a to f in its place would need the literal split.
    const auto tmp = dir / "tempor\xC3\xA1rios";  // "temporários" in UTF-8
    // The folder has to exist beforehand: the command makes its page folder inside TMPDIR, and a
    // run that cannot do so fails with status 3.
    std::filesystem::create_directories(tmp);
    // The assignment stands before the command, so TMPDIR changes for that process alone and the
    // later tests keep their own.
    const auto r = test::run_process("TMPDIR='" + tmp.string() + "' " +
                                     vta51("demo '" + (dir / "demo").string() + "' --sin-ventanas"));
    EXPECT_EQ(r.status, 0) << r.err;
    // The full stop belongs to the check: "páginas: 260." or "páginas: 26 (2 sin guardar)." would
    // not match.
    EXPECT_NE(r.out.find("; páginas: 26."), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "demo" / "factura026.wmf"));
    // rfind from position 0 can match only at the start, so this is a prefix test: "vta51-x" gives
    // 0 and fails, "x-vta51-" gives npos and passes. Entries with other names are tolerated.
    for (const auto& e : std::filesystem::directory_iterator(tmp))
        EXPECT_NE(e.path().filename().string().rfind("vta51-", 0), 0u) << "the run's page folder is removed at close";
}

}  // namespace
}  // namespace vta
