// SPDX-License-Identifier: Apache-2.0
// What a database, an option or a shell can do to the command: texts that
// would be terminal commands, database names SQLite would read as its own, a
// reader that goes away before the run ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/company_db.h"
#include "tests/support/file_faults.h"
#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;
using test::run_process;

// Every entry of a folder whose name begins with a dot: a temporary left behind.
int hidden_entries(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().filename().string().starts_with('.');
    return n;
}

// Anyone who can write to the company database can write these bytes: shown
// to the person as text, they retitle, clear or forge nothing.
TEST(HostileInput, ControlCharactersOfTheDatabaseReachTheTerminalAsText) {
    CompanyDb db;
    test::add_many_invoices(db, 2);
    const std::string title = "\x1b]0;hola\x07\x1b[2J";
    db.sql("UPDATE FCT SET IDTERCERO = '" + title + "123456789012345678901' WHERE CNSFCT = '2';");
    const auto r = run_process(test::vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --destino MetaFile " +
                                           "--archivo " + quoted((db.dir / "fac").string()) + " 1 2 " +
                                           quoted("9\n" + title)));
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find("vta51: No existe la factura 9\\x0A\\x1B]0;hola\\x07\\x1B[2J.\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vta51: La factura 2 no se imprimió: el valor «\\x1B]0;hola\\x07\\x1B[2J1234"), std::string::npos)
        << r.err;
    for (const char c : r.err + r.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

// A --bd that names no server is a file, whatever SQLite would make of it.
TEST(HostileInput, ADatabaseNameSqliteWouldReadAsItsOwnIsAFile) {
    CompanyDb db;
    test::add_many_invoices(db, 1);
    for (const std::string name : {"file:x.db", "file:x.db?mode=memory", ":memory:"}) {
        SCOPED_TRACE(name);
        const fs::path out = db.dir / "salida";
        fs::remove_all(out);
        fs::create_directory(out);
        const std::string cd = "cd " + quoted(out.string()) + " && ";
        auto r = run_process(cd + test::vta51("imprimir --bd " + quoted(name) + " --sin-ventanas --destino MetaFile " +
                                              "--archivo fac 1"));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, "vta51: No existe la base de datos: " + name + ".\n");
        fs::copy_file(db.path(), out / name);
        r = run_process(cd + test::vta51("imprimir --bd " + quoted(name) + " --sin-ventanas --destino MetaFile " +
                                         "--archivo fac 1"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(out / "fac001.wmf"));
    }
}

// `| head`: the reader of standard error or of standard output goes away
// before the run ends. The run is not cut short: its files are whole, its
// temporaries gone, and its status tells what it produced.
TEST(HostileInput, AReaderThatGoesAwayEndsNoRunHalfway) {
    CompanyDb db;
    test::add_many_invoices(db, 300);
    const std::string pdf = (db.dir / "facturas.pdf").string();
    const std::string run = test::vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --todas --pdf " + quoted(pdf));
    const struct {
        const char* name;
        std::string pipeline;
        int status;
        std::string told;  // on standard error, which goes to a file when standard output is the pipe
    } cases[] = {
        {"standard error read by head", run + " 2>&1 >/dev/null | head -n 3 >/dev/null", 0, ""},
        {"standard output closed by its reader", run + " 2>" + quoted((db.dir / "err").string()) + " | true", 4,
         "vta51: No se pudo escribir el resumen en la salida estándar: el programa que la leía la cerró.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(pdf);
        fs::remove(db.dir / "err");
        const auto r = run_process("bash -c " + quoted(c.pipeline + "; exit ${PIPESTATUS[0]}"));
        EXPECT_EQ(r.status, c.status) << r.err;
        ASSERT_TRUE(fs::exists(pdf));
        EXPECT_TRUE(test::read_file(pdf).ends_with("%%EOF\n"));
        EXPECT_EQ(hidden_entries(db.dir.path()), 0);
        if (!c.told.empty()) {
            EXPECT_NE(test::read_file(db.dir / "err").find(c.told), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace vta
