// SPDX-License-Identifier: Apache-2.0
// The command line as people expect it: version, help of every command,
// options before or after the arguments, --opt=value, "--".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/company_db.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;
using test::run_process;
using test::TempDir;
using test::vta51;

// The version is answered whatever else the line asks for: the last case names a folder that does
// not exist, and it raises no complaint.
TEST(CommandLine, VersionIsTheProjectsVersion) {
    for (const char* args : {"--version", "imprimir --version", "demo /nonexistent --version"}) {
        SCOPED_TRACE(args);
        const auto r = run_process(vta51(args));
        EXPECT_EQ(r.status, 0) << r.err;
        // Compares the first line with its line break. If the output had none, npos + 1 would wrap
        // to 0 and the empty prefix would not match.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "vta51 " VTA51_VERSION "\n");
        EXPECT_EQ(r.err, "");
    }
}

// Help wins wherever it stands: before the command, after it, or among options and arguments that
// are already complete.
TEST(CommandLine, EveryCommandHasItsHelpAndHelpCreatesNothing) {
    const struct {
        std::string args, first_line;
    } cases[] = {
        {"--help", "Uso: vta51 COMANDO [opciones] [argumentos]"},
        {"-h", "Uso: vta51 COMANDO [opciones] [argumentos]"},
        {"ayuda", "Uso: vta51 COMANDO [opciones] [argumentos]"},
        {"imprimir --help", "Uso: vta51 imprimir [opciones] [CNSFCT ...]"},
        {"imprimir --bd empresa.db 25 -h --copias 2", "Uso: vta51 imprimir [opciones] [CNSFCT ...]"},
        {"crear-bd --help", "Uso: vta51 crear-bd ARCHIVO"},
        {"crear-bd nueva.db -h", "Uso: vta51 crear-bd ARCHIVO"},
        {"demo --help", "Uso: vta51 demo DIRECTORIO [opciones]"},
        {"--help demo demo", "Uso: vta51 demo DIRECTORIO [opciones]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // Each case runs in a new empty folder, so a relative name such as nueva.db would show up
        // there if the command did its work instead of printing help.
        const TempDir cwd;
        const auto r = run_process("cd " + quoted(cwd.path().string()) + " && " + vta51(c.args));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.first_line);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(fs::is_empty(cwd.path())) << "help wrote a file";
    }
    // The print options are explained where they apply, and nowhere else.
    EXPECT_NE(run_process(vta51("demo --help")).out.find("--pdf-por-factura DIR"), std::string::npos);
    // Creating a database prints nothing, so its help must not offer an output option.
    EXPECT_EQ(run_process(vta51("crear-bd --help")).out.find("--destino"), std::string::npos);
}

// After "--" the word "--help" is the file to create, so the proof is a database of that name and
// not a help text.
TEST(CommandLine, DoubleDashEndsTheOptions) {
    const TempDir cwd;
    const auto r = run_process("cd " + quoted(cwd.path().string()) + " && " + vta51("crear-bd -- --help"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(cwd / "--help"));
    // These 15 characters open the header of each SQLite database file.
    EXPECT_EQ(test::read_file(cwd / "--help").substr(0, 15), "SQLite format 3");
}

// Gives the same order twice: once with the options first and the values apart, once with the
// arguments scattered between options joined by "=".
TEST(CommandLine, ValuesJoinedByEqualsAndOptionsAfterTheArgumentsMeanTheSame) {
    CompanyDb db;
    db.add_invoice("1", "FV-1");
    test::add_items(db, "1", 2, 500);
    db.add_invoice("2", "FV-2");
    test::add_items(db, "2", 1, 700);
    // The two runs write under the same base name in separate folders, so their files can be
    // matched by name.
    const TempDir apart, joined;
    const auto a = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --destino MetaFile --archivo " +
                                     quoted((apart / "fac").string()) + " --copias 2 1 2"));
    const auto b = run_process(vta51("imprimir 1 --destino=MetaFile 2 --bd=" + quoted(db.path()) + " --archivo=" +
                                     quoted((joined / "fac").string()) + " --sin-ventanas --copias=2"));
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    const auto pages_a = test::files_of(apart.path()), pages_b = test::files_of(joined.path());
    // Asking for two copies does not add files. Checking the count first keeps the loop from
    // passing over an empty folder.
    ASSERT_EQ(pages_a.size(), 3u);  // two pages and the list
    for (const auto& [name, bytes] : pages_a) {
        // The list is left out of the byte comparison; only the pages must be equal.
        if (name.ends_with(".wkr")) continue;
        // Fatal, because at() below throws when the name is missing.
        ASSERT_TRUE(pages_b.count(name)) << name;
        EXPECT_EQ(pages_b.at(name), bytes) << name;
    }
}

TEST(CommandLine, ThePdfPathIsNotBoundByTheOutputBase) {
    CompanyDb db;
    db.add_invoice("1", "FV-1");
    test::add_items(db, "1", 1, 500);
    // A folder name of 70 letters makes the whole path long whatever the temporary folder is.
    const fs::path folder = db.dir / std::string(70, 'c');
    fs::create_directories(folder);
    const fs::path pdf = folder / "facturas con un nombre largo.pdf";
    const auto r = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --pdf " +
                                     quoted(pdf.string()) + " 1"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::read_file(pdf).substr(0, 5), "%PDF-");
    EXPECT_NE(r.out.find("Impreso en el archivo " + pdf.string() + "."), std::string::npos) << r.out;
    // A name as long as the file system allows (255 bytes, accents among them) is written too.
    const fs::path longest = folder / (std::string(244, 'l') + "\xC3\xB1\xC3\xB1lll.pdf");
    // 244 letters, two accented ones of two bytes each, three more letters and ".pdf": 244 + 4 + 3
    // + 4 = 255 bytes. The limit counts bytes, not characters, of which there are 253.
    ASSERT_EQ(longest.filename().string().size(), 255u);
    const auto at_limit = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --pdf " +
                                            quoted(longest.string()) + " 1"));
    ASSERT_EQ(at_limit.status, 0) << at_limit.err;
    EXPECT_EQ(test::read_file(longest).substr(0, 5), "%PDF-");
    // After both runs no hidden file may remain beside the PDFs. The iterator itself skips "." and
    // "..", so a leading dot can only be a file left behind.
    for (const auto& e : fs::directory_iterator(folder)) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    // A missing folder is told before the run.
    const auto missing = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --pdf " +
                                           quoted((db.dir / "no" / "hay.pdf").string()) + " 1"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("No existe la carpeta del PDF"), std::string::npos) << missing.err;
}

// A machine whose print scheduler does not answer is not a machine without
// printers: the person is told to start it (a queue the scheduler does not
// know is refused with its queues, see the CUPS tests).
TEST(CommandLine, APrinterNamedWithoutARunningSchedulerIsRefusedBeforeTheRunSayingSo) {
    // The invoice has no items; the order is refused before its page matters.
    CompanyDb db;
    db.add_invoice("1", "FV-1");
    const test::TempDir nowhere;
    // The folder is new and empty, so nothing listens at this path, and the test does not depend
    // on the scheduler of the machine it runs on.
    const std::string socket = (nowhere / "cups.sock").string();
    // The variable is set for this command alone and does not reach the other tests.
    const auto r = run_process("CUPS_SERVER=" + quoted(socket) + " " +
                               vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --impresora 'Nadie 9z' 1"));
    EXPECT_EQ(r.status, 1);
    // The whole text is compared, so it also fixes that the message names the server that was
    // tried and that nothing else is reported.
    EXPECT_EQ(r.err, "vta51: No se puede imprimir en Nadie 9z: el servidor de impresión (CUPS) de " + socket +
                         " no responde. Inicie el servicio cups (por ejemplo con «systemctl start cups») o nombre otro "
                         "servidor con CUPS_SERVER.\n");
    // An empty output shows that the run had not begun.
    EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace vta
