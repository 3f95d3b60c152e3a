// SPDX-License-Identifier: Apache-2.0
// The demo never replaces a database, and the README's examples run as
// written on it, as the account that runs them. Real processes, real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/cups_server.h"
#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::quoted;
using test::run_process;

// Maps each entry's name to its content, so that two snapshots of a folder compare with ==. A
// symbolic link is recorded as "-> " and its target instead of being followed: the link in the
// test below points to a file that does not exist. Subfolders are not entered.
std::map<std::string, std::string> everything_in(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] =
            fs::is_symlink(e.symlink_status()) ? "-> " + fs::read_symlink(e.path()).string() : test::read_file(e.path());
    return files;
}

TEST(DemoFolder, AFolderThatHoldsADatabaseOrItsJournalIsRefusedAndLeftAsItWas) {
    const struct {
        std::string name, file;
        bool link;
    } cases[] = {
        {"a company database", "empresa.db", false},
        {"a journal left alone", "empresa.db-wal", false},
        {"a link to a database elsewhere", "empresa.db", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        // The path is made absolute without resolving links, so in the link case the message must
        // name the link and not its target.
        const fs::path shown = fs::absolute(dir / c.file);
        // The folder "otra" is never created, so the link dangles. A check that follows links
        // would find nothing there, yet the command must still refuse.
        if (c.link)
            fs::create_symlink(dir / "otra" / "empresa.db", dir / c.file);
        else
            std::ofstream(dir / c.file) << "los datos de una empresa";
        std::ofstream(dir / "logo.png") << "el logotipo de la empresa";
        const auto before = everything_in(dir.path());
        const auto r = run_process(test::vta51("demo " + quoted(dir.path().string()) + " --sin-ventanas"));
        EXPECT_EQ(r.status, 1);
        // Compared whole, so one more line on the error output also fails the test.
        EXPECT_EQ(r.err, "vta51: Ya existe «" + shown.string() +
                             "»: puede guardar los datos de una empresa y la demostración no lo reemplaza. Elija una "
                             "carpeta sin empresa.db, o borre usted el archivo si es de una demostración anterior.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(everything_in(dir.path()), before);
    }
}

// The shell lines of the README's block of command examples.
std::vector<std::string> readme_examples() {
    std::istringstream readme(test::read_file(test::source_dir() / "README.md"));
    std::vector<std::string> lines;
    bool in_section = false, in_block = false;
    for (std::string line; std::getline(readme, line);) {
        // A "### " heading does not match this prefix, so subsections stay within the section.
        if (line.starts_with("## ")) in_section = line == "## The `vta51` command";
        if (!in_section) continue;
        if (line.starts_with("```")) {
            if (in_block) break;
            // A fence of another language leaves this false, and so does the fence that closes it;
            // only the first sh block is collected.
            in_block = line == "```sh";
            continue;
        }
        if (!in_block) continue;
        // Two spaces before the # mark a trailing explanation: "cmd a  # why" becomes "cmd a". A #
        // after a single space stays.
        if (const std::size_t comment = line.find("  #"); comment != std::string::npos) line.erase(comment);
        // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the erase
        // leaves an empty string.
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

// As written, in a fresh folder, as the account that runs the test (no
// --usuario); only the printer's name is this machine's private queue, and
// without one that line is left out.
TEST(DemoFolder, TheReadmesExamplesRunAsWrittenOnTheDemo) {
    const std::vector<std::string> lines = readme_examples();
    // Stops the test if a changed heading or fence makes the reader find too few lines.
    ASSERT_GE(lines.size(), 6u);
    test::CupsServer cups;
    std::string why;
    const bool printing = cups.start(why);
    // The lines share this folder and run in order, so a later one can use the files an earlier
    // one made.
    const test::TempDir dir;
    int printed = 0;
    for (std::string line : lines) {
        SCOPED_TRACE(line);
        // 11 is the length of "build/vta51"; 19, below, is that of "--impresora Oficina".
        if (line.starts_with("build/vta51")) line.replace(0, 11, quoted(test::vta51_command().string()));
        if (const std::size_t at = line.find("--impresora Oficina"); at != std::string::npos) {
            if (!printing) continue;
            line.replace(at, 19, "--impresora " + cups.queue());
            ++printed;
        }
        // Each line gets a new shell, so the cd is repeated.
        const auto r = run_process("cd " + quoted(dir.path().string()) + " && " + (printing ? cups.environment() : "") +
                                   " QT_QPA_PLATFORM=offscreen " + line);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("vta51:"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_regular_file(dir / "demo" / "empresa.db"));
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / "fac001.wmf"));
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / "fac.wkr"));
    const std::string info = run_process("pdfinfo " + quoted((dir / "out" / "facturas.pdf").string())).out;
    EXPECT_EQ(test::pdfinfo_value(info, "Pages"), "3") << info;
    EXPECT_TRUE(fs::is_regular_file(dir / "archivo" / "FV-1001.pdf"));
    EXPECT_TRUE(fs::is_regular_file(dir / "nueva.db"));
    if (printing) {
        // Exactly one example may name the printer, which is why one job is awaited.
        EXPECT_EQ(printed, 1);
        EXPECT_TRUE(cups.wait_for_jobs(1)) << cups.error_log();
    }
}

}  // namespace
}  // namespace vta
