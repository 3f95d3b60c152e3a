// SPDX-License-Identifier: Apache-2.0
// What the vta51 command says and leaves after a run, case by case: real
// processes on a real company file, the exit status, the closing line, the
// messages and the files in the output folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/company_db.h"
#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;
using test::run_process;
using test::vta51;

// Invoices 1 and 2 print; invoice 3 names a customer that does not exist.
void three_invoices(CompanyDb& db) {
    db.add_invoice("1", "FV-0001");
    test::add_items(db, "1", 1, 100);
    db.add_invoice("2", "FV-0002");
    test::add_items(db, "2", 1, 200);
    db.add_invoice("3", "FV-0003", "999999");
    test::add_items(db, "3", 1, 300);
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

struct Case {
    std::string name;
    std::string environment;  // for env(1) before the command; empty: as test::vta51 runs it
    std::string args;         // after the database and company
    int status;
    std::vector<std::string> messages;  // each on standard error
    std::string closing;                // the whole standard output; "" for none
    std::set<std::string> files;        // the output folder afterwards, the database included
};

TEST(CommandOutcome, StatusClosingLineAndFilesTellWhatTheRunProduced) {
    CompanyDb db;
    three_invoices(db);
    const std::string folder = db.dir.path().string();
    const std::string base = folder + "/fac";
    const std::string metafile = "--sin-ventanas --destino MetaFile --archivo " + quoted(base) + " ";
    const std::string exported_two =
        " Páginas exportadas: " + base + "001.wmf a " + base + "002.wmf, lista " + base + ".wkr.\n";
    const std::set<std::string> two_copies = {"empresa.db", "fac001.wmf", "fac002.wmf", "fac.wkr"};
    const std::string not_a_folder = folder + "/archivo";
    std::ofstream(not_a_folder) << "no soy una carpeta";
    const std::string pdf_is_a_folder = folder + "/salida.pdf";
    fs::create_directory(pdf_is_a_folder);
    const std::set<std::string> untouched = {"empresa.db", "archivo", "salida.pdf"};
    auto with = [&untouched](std::set<std::string> more) {
        more.insert(untouched.begin(), untouched.end());
        return more;
    };

    const Case cases[] = {
        {"all printed", "", metafile + "1 2", 0, {},
         "Facturas impresas: 2; páginas: 2." + exported_two, with(two_copies)},
        {"one unknown consecutive among good ones", "", metafile + "1 99 2", 5, {"vta51: No existe la factura 99."},
         "Facturas impresas: 2; sin imprimir: 1; páginas: 2." + exported_two, with(two_copies)},
        {"only unknown consecutives", "", metafile + "98 99", 5,
         {"vta51: No existe la factura 98.\n", "vta51: No existe la factura 99.\n"},
         "Facturas impresas: 0; sin imprimir: 2; páginas: 0.\n", untouched},
        {"customer missing", "", metafile + "3 1", 5,
         {"Tercero No Encontrado", "vta51: La factura 3 no se imprimió: tercero no encontrado."},
         "Facturas impresas: 1; sin imprimir: 1; páginas: 1. Páginas exportadas: " + base + "001.wmf, lista " + base +
             ".wkr.\n",
         with({"fac001.wmf", "fac.wkr"})},
        {"PDF over a folder of that name", "", "--sin-ventanas --pdf " + quoted(pdf_is_a_folder) + " 1 2", 1,
         {"vta51: El destino " + pdf_is_a_folder + " es una carpeta, no un archivo: no se reemplaza."}, "", untouched},
        {"no printer", "", "--sin-ventanas --imprimir 1 2", 4, {"vta51: No hay una impresora predeterminada."},
         "Facturas impresas: 2; páginas: 2. Salida incompleta (vea los mensajes anteriores).\n", untouched},
        {"page store folder not creatable", "QT_QPA_PLATFORM=offscreen TMPDIR=" + quoted(not_a_folder), metafile + "1 2", 3,
         {"vta51: No se pudo crear la carpeta temporal de las páginas en " + not_a_folder + ": "},
         "La impresión falló: facturas compuestas: 2; páginas: 2 (2 sin guardar). No se exportó ni se imprimió nada.\n",
         untouched},
        {"right refused", "", metafile + "--usuario intruso 1 2", 2,
         {"vta51: El usuario intruso no tiene derecho al proceso VTA51 de la aplicación VTA."}, "", untouched},
        // No --sin-ventanas and no Qt platform forced: the display named is tried, and cannot be opened.
        {"stale DISPLAY", "-u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:4095", "--destino MetaFile --archivo " + quoted(base) + " 1 2", 0,
         {"vta51: No se pudo abrir la pantalla :4095; se sigue sin ventanas.\n"},
         "Facturas impresas: 2; páginas: 2." + exported_two, with(two_copies)},
        {"windows asked for without a display", "-u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DISPLAY",
         "--ventanas --destino MetaFile --archivo " + quoted(base) + " 1 2", 0,
         {"vta51: No hay pantalla (DISPLAY no está definida); se sigue sin ventanas.\n"},
         "Facturas impresas: 2; páginas: 2." + exported_two, with(two_copies)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& name : names_in(db.dir.path()))
            if (!untouched.count(name)) fs::remove(db.dir / name);
        const std::string args = "imprimir --bd " + quoted(db.path()) + " --compania 01 " + c.args;
        const auto r = run_process(c.environment.empty() ? vta51(args)
                                                         : "env " + c.environment + " " +
                                                               quoted(test::vta51_command().string()) + " " + args +
                                                               " --usuario tester");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.closing) << r.err;
        for (const auto& m : c.messages) EXPECT_NE(r.err.find(m), std::string::npos) << m << "\n" << r.err;
        EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err;
        EXPECT_EQ(names_in(db.dir.path()), c.files);
        EXPECT_TRUE(fs::is_directory(pdf_is_a_folder));
    }
}

TEST(CommandOutcome, ADatabaseThatLacksTablesAndColumnsTheModuleReadsIsRefusedNamingThemAll) {
    CompanyDb db;
    three_invoices(db);
    // The items have lost the column the module selects them by and more, and two tables are gone.
    db.sql("DROP TABLE FCTI; CREATE TABLE FCTI (CODIGO TEXT, VALOR DOUBLE PRECISION, NATURALEZA TEXT, TASA REAL, "
           "OMITIR TEXT); DROP TABLE RET; DROP TABLE PERMISOS;");
    const std::string base = (db.dir / "fac").string();
    std::ofstream(base + ".wkr") << "lista anterior\r\n";
    const auto r = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --destino MetaFile --archivo " +
                                     quoted(base) + " 2 1"));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "vta51: La base de datos «" + db.path() +
                         "» no es de una empresa: le faltan la columna FCTI.CNSFCT, la columna FCTI.CPTORETEN, la tabla RET y "
                         "la tabla PERMISOS.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(names_in(db.dir.path()), (std::set<std::string>{"empresa.db", "fac.wkr"}));
    EXPECT_EQ(test::read_file(base + ".wkr"), "lista anterior\r\n");
}

// A company whose settings or rights cannot be read prints nothing: not an
// invoice under the built-in company name and NIT, not an invoice without its
// electronic block, not a refusal of the right. A read of the identity
// settings fails before the run (status 1), any other fails the run (status
// 3); each says which read and where, and leaves the output folder as it was.
TEST(CommandOutcome, ASettingOrARightThatCannotBeReadFailsTheRunAndPrintsNothing) {
    // A settings table whose values read through json(): a value that is not
    // JSON fails its read as the engine steps onto its row. The identity
    // settings read well unless a case replaces one.
    const std::string settings_of =
        "DROP TABLE VSV; CREATE TABLE VSV_TEXTO (CIAUSR TEXT, CLAVE TEXT, VALOR TEXT);"
        "CREATE VIEW VSV AS SELECT CIAUSR, CLAVE, json(VALOR) AS VALOR FROM VSV_TEXTO;"
        "INSERT INTO VSV_TEXTO SELECT '01', k, '\"Valor\"' FROM (SELECT 'Fct:Nit' AS k UNION ALL SELECT "
        "'Fct:Direccion' UNION ALL SELECT 'Fct:Ciudad' UNION ALL SELECT 'Fct:Resolucion' UNION ALL SELECT "
        "'Fct:Fecha_Res' UNION ALL SELECT 'Fct:Num_Desde' UNION ALL SELECT 'Fct:Num_Hasta' UNION ALL SELECT "
        "'Fct:Razon_Social_Alt' UNION ALL SELECT 'Fct:Iva_Reg' UNION ALL SELECT 'Fct:Telefono' UNION ALL SELECT 'Fct:Fax');"
        "INSERT INTO VSV_TEXTO VALUES ";
    const std::string in_the_run = "La impresión falló: facturas compuestas: 0; páginas: 0. No se exportó ni se imprimió nada.\n";
    const struct {
        std::string name, sql, message;
        int status;
        std::string out;
    } cases[] = {
        {"settings without their values", "DROP TABLE VSV; CREATE TABLE VSV (CIAUSR TEXT, CLAVE TEXT);",
         "vta51: No se pudieron leer los ajustes de la compañía 01: La base de datos «$DB» no aceptó la orden: "
         "no such column: VALOR.\n",
         1, ""},
        {"a company name that fails its read", settings_of + "('01', 'Fct:Razon_Social', 'ORVANTE {');",
         "vta51: No se pudieron leer los ajustes de la compañía 01: No se pudo leer la base de datos «$DB»: "
         "malformed JSON.\n",
         1, ""},
        {"the electronic-invoice switch fails its read",
         settings_of + "('01', 'Fct:Razon_Social', '\"A\"'), ('01', 'Fct:Electronica', '1 {');",
         "vta51: No se pudo leer el ajuste Fct:Electronica de la compañía 01: No se pudo leer la base de datos «$DB»: "
         "malformed JSON.\n",
         3, in_the_run},
        {"the logo fails its read", settings_of + "('01', 'Fct:Razon_Social', '\"A\"'), ('01', 'Rpt:logo', 'logo.png {');",
         "vta51: La impresión se detuvo en la factura 2: No se pudo leer el ajuste Rpt:logo de la compañía 01: No se "
         "pudo leer la base de datos «$DB»: malformed JSON.\n",
         3, in_the_run},
        {"rights without their process", "DROP TABLE PERMISOS; CREATE TABLE PERMISOS (USUARIO TEXT, APLICACION TEXT);",
         "vta51: No se pudieron leer los permisos del usuario tester (proceso VTA51 de la aplicación VTA): La base de "
         "datos «$DB» no aceptó la orden: no such column: PROCESO.\n",
         3, in_the_run},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompanyDb db;
        three_invoices(db);
        db.sql(c.sql);
        const std::string base = (db.dir / "fac").string();
        std::ofstream(base + ".wkr") << "lista anterior\r\n";
        const auto r = run_process(vta51("imprimir --bd " + quoted(db.path()) +
                                         " --sin-ventanas --destino MetaFile --archivo " + quoted(base) + " 2 1"));
        std::string message = c.message;
        if (const std::size_t at = message.find("$DB"); at != std::string::npos) message.replace(at, 3, db.path());
        EXPECT_EQ(r.status, c.status) << r.err;
        // Told once, after the progress window's lines.
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("vta51:"), r.err.rfind("vta51:")) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(names_in(db.dir.path()), (std::set<std::string>{"empresa.db", "fac.wkr"}));
        EXPECT_EQ(test::read_file(base + ".wkr"), "lista anterior\r\n");
    }
}

// The closing line is how the person learns what was produced: when standard
// output does not take it, the run says so on standard error and does not end
// as a success. A status that already tells a failure stays.
TEST(CommandOutcome, AClosingLineStandardOutputDoesNotTakeIsAFailure) {
    CompanyDb db;
    three_invoices(db);
    const std::string base = (db.dir / "fac").string();
    const struct {
        std::string args;
        int status;
    } cases[] = {
        {"--destino MetaFile --archivo " + quoted(base) + " 1 2", 4},
        {"--destino MetaFile --archivo " + quoted(base) + " 1 99", 4},
        {"--usuario intruso 1", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas " + c.args) + " >/dev/full");
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::string told = "vta51: No se pudo escribir el resumen en la salida estándar: no queda espacio en el disco.";
        const std::size_t at = r.err.find(told);
        EXPECT_EQ(at != std::string::npos, c.status == 4) << r.err;
        if (at != std::string::npos) {
            EXPECT_EQ(r.err.find(told, at + 1), std::string::npos) << r.err;
        }
    }
    EXPECT_TRUE(fs::exists(base + "001.wmf"));
}

// Permissions do not stop the superuser, so this case needs an ordinary user.
TEST(CommandOutcome, PdfIntoAReadOnlyFolderFailsAndLeavesNothing) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: a read-only folder does not refuse its writes";
    CompanyDb db;
    three_invoices(db);
    const fs::path folder = db.dir / "solo-lectura";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const auto r = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --pdf " +
                                     quoted((folder / "f.pdf").string()) + " 1"));
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.err.find("vta51: No se pudo crear un archivo temporal para " + (folder / "f.pdf").string() +
                         ": no hay permiso para escribir allí."),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace vta
