// SPDX-License-Identifier: Apache-2.0
// Output is whole or absent: real vta51 processes under real faults (a full or
// read-only disk, a file size limit, a page folder removed, signals, a second
// run at once, hostile names) never destroy an earlier output, never leave a
// temporary file and never end with a success they did not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/page/page.h"
#include "tests/support/company_db.h"
#include "tests/support/file_faults.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;
using test::run_process;
using test::TempDir;

std::string print_args(const CompanyDb& db, const std::string& args) {
    return "imprimir --bd " + quoted(db.path()) + " --compania 01 --sin-ventanas " + args;
}

// The options that send a run's pages to base through one destination.
std::string destination_args(const std::string& destination, const fs::path& base) {
    if (destination == "pdf") return "--pdf " + quoted(base.string() + ".pdf");
    return "--destino " + destination + " --archivo " + quoted(base.string());
}

// An earlier good run of invoice 1 to base, as a person would have left it.
void earlier_output(const CompanyDb& db, const std::string& destination, const fs::path& base) {
    const auto r = run_process(test::vta51(print_args(db, destination_args(destination, base) + " 1")));
    ASSERT_EQ(r.status, 0) << r.err;
    if (destination == "Archivo") std::ofstream(base.string() + ".krt") << "contenido anterior\r\n";
}

// The files of a folder by name, with their size and a digest of their bytes.
std::map<std::string, std::string> listing(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : test::files_of(folder))
        files[name] = std::to_string(bytes.size()) + " bytes, " + std::to_string(std::hash<std::string>{}(bytes));
    return files;
}

// The closing line of a run whose output failed names no file.
void expect_no_output_claimed(const std::string& out) {
    EXPECT_EQ(out.find("exportadas"), std::string::npos) << out;
    EXPECT_EQ(out.find("Impreso en"), std::string::npos) << out;
}

// The page folders left under a TMPDIR (the window system keeps a folder of its own there).
std::vector<std::string> page_folders(const fs::path& tmpdir) {
    std::vector<std::string> folders;
    for (const auto& e : fs::directory_iterator(tmpdir))
        if (e.path().filename().string().starts_with("vta51-")) folders.push_back(e.path().string());
    return folders;
}

TEST(WholeOutput, AFullOrReadOnlyDiskLeavesTheEarlierOutputAsItWas) {
    if (!test::SmallDisk::mount("1m")) GTEST_SKIP() << "mounting a small disk needs root";
    CompanyDb db;
    test::add_many_invoices(db, 3);
    struct Case {
        std::string destination;
        bool read_only;
        bool pages_on_the_disk;  // else the output goes there
        std::string reason;
        int status;  // the output failed (4), or the run itself (3)
    } cases[] = {
        {"MetaFile", false, false, "no queda espacio en el disco", 4},
        {"pdf", false, false, "no queda espacio en el disco", 4},
        {"MetaFile", true, false, "el sistema de archivos es de solo lectura", 4},
        {"pdf", true, false, "el sistema de archivos es de solo lectura", 4},
        {"Archivo", true, false, "el sistema de archivos es de solo lectura", 4},
        {"MetaFile", false, true, "No se pudo escribir la página", 3},
        {"MetaFile", true, true, "No se pudo crear la carpeta temporal de las páginas", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination + (c.read_only ? ", read-only" : ", full") +
                     (c.pages_on_the_disk ? " page folder" : " output folder"));
        auto disk = test::SmallDisk::mount("1m");
        ASSERT_TRUE(disk);
        TempDir elsewhere;
        const fs::path out = c.pages_on_the_disk ? elsewhere.path() : disk->path();
        const fs::path pages = c.pages_on_the_disk ? disk->path() : elsewhere.path();
        const fs::path base = out / "fac";
        earlier_output(db, c.destination, base);
        if (c.read_only) ASSERT_TRUE(disk->make_read_only());
        else disk->fill();
        const auto before = listing(out);

        const auto r = run_process("TMPDIR=" + quoted(pages.string()) + " " +
                                   test::vta51(print_args(db, destination_args(c.destination, base) + " 1 2 3")));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        expect_no_output_claimed(r.out);
        EXPECT_EQ(listing(out), before);
        EXPECT_EQ(page_folders(pages), std::vector<std::string>{});
    }
}

TEST(WholeOutput, APageOrPdfThatCannotBeWrittenEndsTheRunAndKeepsTheEarlierOne) {
    CompanyDb db;
    test::add_many_invoices(db, 3);
    const fs::path not_a_folder = db.dir / "archivo-normal";
    std::ofstream(not_a_folder) << "x";
    struct Case {
        std::string what, destination, prefix, reason;
        int status;
        bool own_page_folder = true;  // TMPDIR is a folder of the case's own
        std::string options = "";
    } cases[] = {
        // A page is 6 to 7 KB, the PDF of three pages some 50 KB.
        {"file size limit on the pages", "MetaFile", "prlimit --fsize=4000 ",
         "el archivo supera el tamaño máximo permitido", 3},
        {"file size limit on the PDF", "pdf", "prlimit --fsize=20000 ", "el archivo supera el tamaño máximo permitido", 4},
        // Three hundred pages make some 1 MB: the limit is met after the first pieces went out.
        {"file size limit within a long PDF", "pdf", "prlimit --fsize=400000 ",
         "el archivo supera el tamaño máximo permitido", 4, true, " --copias 100"},
        {"page folder not creatable", "MetaFile", "TMPDIR=" + quoted((not_a_folder / "sub").string()) + " ",
         "No se pudo crear la carpeta temporal de las páginas", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir out, pages;
        const fs::path base = out / "fac";
        earlier_output(db, c.destination, base);
        const auto before = listing(out.path());
        const std::string tmpdir = c.own_page_folder ? "TMPDIR=" + quoted(pages.path().string()) + " " : "";
        const auto r = run_process(tmpdir + c.prefix + "env " +
                                   test::vta51(print_args(db, destination_args(c.destination, base) + c.options +
                                                              " 1 2 3")));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        expect_no_output_claimed(r.out);
        EXPECT_EQ(listing(out.path()), before);
        EXPECT_EQ(page_folders(pages.path()), std::vector<std::string>{});
    }
}

// The page folder a held run made under its TMPDIR.
fs::path page_folder_of(const fs::path& tmpdir) {
    for (const auto& e : fs::directory_iterator(tmpdir))
        if (e.is_directory() && e.path().filename().string().starts_with("vta51-")) return e.path();
    return {};
}

// Room for the window lines and a few progress lines of a 3000-invoice run, one
// each per hundredth: the run waits to write the next one some way into its batch.
constexpr std::size_t kProgressRoom = 200;

TEST(WholeOutput, ASignalEndsTheRunCleanlyWithAnInterruptedStatus) {
    CompanyDb db;
    test::add_many_invoices(db, 3000);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        for (const std::string destination : {"MetaFile", "pdf"}) {
            SCOPED_TRACE(std::string(sigabbrev_np(sig)) + " " + destination);
            TempDir out, pages;
            const fs::path base = out / "fac";
            earlier_output(db, destination, base);
            const auto before = listing(out.path());

            test::HeldProcess run("TMPDIR=" + quoted(pages.path().string()) + " " +
                                  test::vta51(print_args(db, destination_args(destination, base) + " --todas")),
                                  kProgressRoom);
            run.wait_until_blocked();
            // Held in the middle of the batch, with pages already stored: the
            // export's in their files, the PDF's in its temporary beside it.
            const fs::path folder = page_folder_of(pages.path());
            if (destination == "MetaFile") {
                ASSERT_FALSE(folder.empty()) << run.err();
                EXPECT_FALSE(fs::is_empty(folder));
            } else {
                EXPECT_TRUE(folder.empty()) << folder;
                EXPECT_NE(listing(out.path()), before);
            }
            run.signal(sig);
            EXPECT_EQ(run.finish(), 128 + sig) << run.err();
            EXPECT_NE(run.err().find("vta51: Se interrumpió la impresión (señal SIG" + std::string(sigabbrev_np(sig)) + ")"),
                      std::string::npos)
                << run.err();
            EXPECT_EQ(page_folders(pages.path()), std::vector<std::string>{});
            EXPECT_EQ(listing(out.path()), before);
        }
    }
}

// An impatient person presses Ctrl-C again while the run cleans up: the clean-up
// finishes and the status still means that the temporaries are gone. A third
// press ends the run at once.
TEST(WholeOutput, ASecondSignalLetsTheCleanUpFinishAndAThirdEndsTheRunAtOnce) {
    CompanyDb db;
    test::add_many_invoices(db, 3000);
    for (const int signals : {2, 3}) {
        SCOPED_TRACE(std::to_string(signals) + " signals");
        TempDir out, pages;
        const fs::path base = out / "fac";
        earlier_output(db, "MetaFile", base);
        const auto before = listing(out.path());
        test::HeldProcess run("TMPDIR=" + quoted(pages.path().string()) + " " +
                                  test::vta51(print_args(db, destination_args("MetaFile", base) + " --todas")),
                              kProgressRoom);
        run.wait_until_blocked();
        ASSERT_FALSE(page_folder_of(pages.path()).empty()) << run.err();
        for (int k = 0; k < signals; ++k) {
            run.signal(SIGINT);
            ::usleep(20000);
        }
        if (signals == 2) {
            EXPECT_EQ(run.finish(), 130) << run.err();
            EXPECT_EQ(page_folders(pages.path()), std::vector<std::string>{});
            EXPECT_EQ(listing(out.path()), before);
            for (const auto& e : fs::directory_iterator(out.path()))
                EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
        } else {
#ifdef __SANITIZE_THREAD__
            // ThreadSanitizer hands a signal to the program only at points of its own,
            // and signals of one kind that wait for it are one.
            run.finish();
            GTEST_SKIP() << "a third signal is not told apart from the second under ThreadSanitizer";
#endif
            EXPECT_EQ(run.finish(), -SIGINT) << run.err();
        }
    }
}

TEST(WholeOutput, APageFolderRemovedDuringTheRunIsAnError) {
    CompanyDb db;
    test::add_many_invoices(db, 3000);
    TempDir out, pages;
    const fs::path base = out / "fac";
    earlier_output(db, "MetaFile", base);
    const auto before = listing(out.path());

    test::HeldProcess run("TMPDIR=" + quoted(pages.path().string()) + " " +
                          test::vta51(print_args(db, destination_args("MetaFile", base) + " --todas")),
                          kProgressRoom);
    run.wait_until_blocked();
    const fs::path folder = page_folder_of(pages.path());
    ASSERT_FALSE(folder.empty()) << run.err();
    // The page store's threads may still be writing the pages handed to them:
    // the folder goes once no file appears in it any more.
    std::error_code removing;
    for (int tries = 0; tries < 100 && (fs::remove_all(folder, removing), removing); ++tries) {
    }
    ASSERT_FALSE(fs::exists(folder)) << removing.message();
    EXPECT_EQ(run.finish(), 3) << run.err();
    EXPECT_NE(run.err().find("vta51: No se pudo escribir la página " + folder.string()), std::string::npos) << run.err();
    EXPECT_EQ(listing(out.path()), before);
}

struct FileKind {
    bool exists;
    mode_t type;
};

FileKind kind_of(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return {false, 0};
    return {true, st.st_mode & S_IFMT};
}

TEST(WholeOutput, ADestinationThatIsNotARegularFileIsRefused) {
    struct Case {
        std::string what;
        // Makes the thing in the folder and gives the run's options.
        std::function<std::string(const fs::path& folder, CompanyDb& db)> prepare;
        std::string message;
        // The name the run must leave as it was, and its kind.
        std::string kept;
        mode_t type;
        int status = 1;  // refused before the run; 4 when only the export finds it
    };
    const Case cases[] = {
        {"--pdf naming a folder",
         [](const fs::path& f, CompanyDb&) {
             fs::create_directory(f / "carpeta");
             return "--pdf " + quoted((f / "carpeta").string());
         },
         "es una carpeta, no un archivo", "carpeta", S_IFDIR},
        {"--pdf naming a FIFO",
         [](const fs::path& f, CompanyDb&) {
             ::mkfifo((f / "tubo").c_str(), 0644);
             return "--pdf " + quoted((f / "tubo").string());
         },
         "es un dispositivo u otro archivo especial", "tubo", S_IFIFO},
        {"--pdf naming a device",
         [](const fs::path& f, CompanyDb&) {
             // The node of /dev/full, made here so that nothing of the machine's is at stake.
             if (::mknod((f / "lleno").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) return std::string();
             return "--pdf " + quoted((f / "lleno").string());
         },
         "es un dispositivo u otro archivo especial", "lleno", S_IFCHR},
        {"--pdf naming the company database",
         [](const fs::path&, CompanyDb& db) { return "--pdf " + quoted(db.path()); },
         "es la base de datos de la empresa", "empresa.db", S_IFREG},
        {"a copy that would take the database's name",
         [](const fs::path& f, CompanyDb& db) {
             fs::copy_file(db.path(), f / "fac001.wmf");
             return "--destino MetaFile --archivo " + quoted((f / "fac").string()) + " --bd " +
                    quoted((f / "fac001.wmf").string());
         },
         "es la base de datos de la empresa", "fac001.wmf", S_IFREG},
        {"a per-invoice PDF that would take the database's name",
         [](const fs::path& f, CompanyDb& db) {
             fs::copy_file(db.path(), f / "FV-1.pdf");
             return "--pdf-por-factura " + quoted(f.string()) + " --bd " + quoted((f / "FV-1.pdf").string());
         },
         "está en la carpeta de los PDF por factura", "FV-1.pdf", S_IFREG},
        {"--pdf naming a symbolic link",
         [](const fs::path& f, CompanyDb&) {
             std::ofstream(f / "victima") << "no se toca";
             fs::create_symlink(f / "victima", f / "enlace.pdf");
             return "--pdf " + quoted((f / "enlace.pdf").string());
         },
         "es un enlace simbólico", "enlace.pdf", S_IFLNK},
        {"a symbolic link at the second copy's name",
         [](const fs::path& f, CompanyDb&) {
             std::ofstream(f / "victima") << "no se toca";
             fs::create_symlink(f / "victima", f / "fac002.wmf");
             return "--destino MetaFile --archivo " + quoted((f / "fac").string());
         },
         "es un enlace simbólico", "fac002.wmf", S_IFLNK, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompanyDb db;
        test::add_many_invoices(db, 30);
        const fs::path folder = db.dir.path();
        const std::string args = c.prepare(folder, db);
        if (args.empty()) {
            std::printf("[ SKIPPED  ] %s: this process may not make device nodes\n", c.what.c_str());
            continue;
        }
        // A FIFO or a device would give no end of bytes to read.
        const bool readable = c.type != S_IFIFO && c.type != S_IFCHR;
        const auto before = readable ? listing(folder) : std::map<std::string, std::string>{};
        const FileKind kind_before = kind_of(folder / c.kept);
        ASSERT_TRUE(kind_before.exists);
        ASSERT_EQ(kind_before.type, c.type);
        // The later option wins, so a case may give its own --bd.
        const auto r = run_process(test::vta51(print_args(db, args + " --todas")));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(kind_of(folder / c.kept).type, c.type);
        if (readable) {
            EXPECT_EQ(listing(folder), before);
        }
    }
}

TEST(WholeOutput, AnEarlierCopyTheFileSystemKeepsFromChangeStopsTheExportBeforeAnyCopyIsReplaced) {
    CompanyDb db;
    test::add_many_invoices(db, 30);
    for (const int flag : {FS_IMMUTABLE_FL, FS_APPEND_FL}) {
        SCOPED_TRACE(flag == FS_IMMUTABLE_FL ? "immutable" : "append-only");
        TempDir out;
        const fs::path base = out / "fac";
        // Backwards, so that every copy of this export differs from the later one's.
        ASSERT_EQ(run_process(test::vta51(print_args(db, destination_args("MetaFile", base) + " 3 2 1"))).status, 0);
        const auto before = listing(out.path());
        // The second copy: the export learns of it only once every copy is made.
        const auto kept = test::ProtectedFile::protect(test::copy_name(base, 2), flag);
        if (!kept) GTEST_SKIP() << "this file system or process cannot protect a file";
        const auto r = run_process(test::vta51(print_args(db, destination_args("MetaFile", base) + " --todas")));
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_NE(r.err.find("fac002.wmf está protegido contra cambios"), std::string::npos) << r.err;
        expect_no_output_claimed(r.out);
        EXPECT_EQ(listing(out.path()), before);
        for (const auto& e : fs::directory_iterator(out.path())) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }
}

TEST(WholeOutput, TheNamesEarlierRunsUsedAsTemporariesAreLeftAlone) {
    // What another run may hold at the fixed temporary names of earlier versions:
    // its own half-written list, and a link an attacker put in place.
    CompanyDb db;
    test::add_many_invoices(db, 3);
    const fs::path f = db.dir.path();
    std::ofstream(f / "fac.wkr.tmp") << "la lista de otra ejecución";
    std::ofstream(f / "victima") << "no se toca";
    fs::create_symlink(f / "victima", f / "facturas.pdf.tmp");

    auto r = run_process(test::vta51(print_args(db, "--destino MetaFile --archivo " + quoted((f / "fac").string()) + " 1 2 3")));
    ASSERT_EQ(r.status, 0) << r.err;
    r = run_process(test::vta51(print_args(db, "--pdf " + quoted((f / "facturas.pdf").string()) + " 1 2 3")));
    ASSERT_EQ(r.status, 0) << r.err;

    EXPECT_EQ(test::read_file(f / "fac.wkr.tmp"), "la lista de otra ejecución");
    EXPECT_EQ(test::read_file(f / "victima"), "no se toca");
    EXPECT_EQ(kind_of(f / "facturas.pdf.tmp").type, S_IFLNK);
    EXPECT_EQ(kind_of(f / "facturas.pdf").type, S_IFREG);
    EXPECT_EQ(test::read_file(f / "facturas.pdf").substr(0, 5), "%PDF-");
    // Nothing else: no temporary file of these runs is left behind.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(f)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"empresa.db", "fac.wkr", "fac.wkr.tmp", "fac001.wmf", "fac002.wmf",
                                               "fac003.wmf", "facturas.pdf", "facturas.pdf.tmp", "victima"}));
}

TEST(WholeOutput, TwoRunsAtOnceToOneBaseLeaveOneWholeExport) {
    CompanyDb db;
    test::add_many_invoices(db, 400);
    // The second run prints 300 invoices backwards, so that a copy tells which run made it.
    std::string backwards;
    for (int k = 300; k >= 1; --k) backwards += " " + std::to_string(k);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir out;
        const fs::path base = out / "fac";
        const std::string forwards_run = test::vta51(print_args(db, destination_args("MetaFile", base) + " --todas"));
        const std::string backwards_run = test::vta51(print_args(db, destination_args("MetaFile", base) + backwards));
        const auto r = run_process("(" + forwards_run + "; echo $? >" + quoted((out / "a").string()) + ") 2>/dev/null & (" +
                                   backwards_run + "; echo $? >" + quoted((out / "b").string()) + ") 2>/dev/null & wait");
        EXPECT_EQ(test::read_file(out / "a"), "0\n");
        EXPECT_EQ(test::read_file(out / "b"), "0\n");
        fs::remove(out / "a");
        fs::remove(out / "b");

        const std::string list = test::read_file(base.string() + ".wkr");
        const auto lines = std::count(list.begin(), list.end(), '\n') - 1;
        ASSERT_TRUE(lines == 400 || lines == 300) << lines;
        const bool forwards = lines == 400;
        const auto copies = test::read_copies(base);
        ASSERT_EQ(copies.size(), 400u);
        for (int k = 1; k <= lines; ++k) {
            const std::string number = "FV-" + std::to_string(forwards ? k : 301 - k);
            ASSERT_TRUE(test::has_text(copies[k - 1], number)) << "copy " << k << " is not " << number;
        }
        for (const auto& e : fs::directory_iterator(out.path()))
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }
}

TEST(WholeOutput, OutputNamesAPersonCouldNotReadBackAreRefused) {
    struct Case {
        std::string option, name, message;
    } cases[] = {
        {"--archivo", "fa\nc", "carácter de control (código 10"},
        {"--archivo", "fa\x01" "c", "carácter de control (código 1"},
        {"--pdf", "f\r.pdf", "carácter de control (código 13"},
        {"--archivo", "fac\xE2\x86\x92", "«\xE2\x86\x92», que no se puede escribir en Windows-1252"},
        {"--pdf", "fac\xF0\x9F\x98\x80.pdf", "que no se puede escribir en Windows-1252"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + " " + c.name);
        CompanyDb db;
        test::add_many_invoices(db, 2);
        const std::string destination = c.option == "--archivo" ? "--destino MetaFile " : "";
        const auto r = run_process(test::vta51(print_args(db, destination + c.option + " " +
                                                          quoted((db.dir / c.name).string()) + " 1 2")));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(listing(db.dir.path()).size(), 1u);
    }
    // Letters that Windows-1252 has are names like any other.
    CompanyDb db;
    test::add_many_invoices(db, 1);
    const fs::path base = db.dir / "fa\xC3\xA7" "ade\xE2\x82\xAC";
    const auto r = run_process(test::vta51(print_args(db, destination_args("MetaFile", base) + " 1")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(test::copy_name(base, 1)));
}

// One output of a run never lands on another: the print file of --pdf is none
// of the destination's files and stands outside the per-invoice PDFs' folder.
TEST(WholeOutput, APrintFileThatWouldReplaceAnotherOutputIsRefused) {
    struct Case {
        std::string what, options, message;
    } cases[] = {
        {"the list file", "--destino MetaFile --archivo @/m/f --pdf @/m/f.wkr", "es uno de los archivos del destino MetaFile"},
        {"a page copy", "--destino MetaFile --archivo @/m/f --pdf @/m/f001.wmf", "es uno de los archivos del destino MetaFile"},
        {"the plain file", "--destino Archivo --archivo @/m/g --pdf @/m/g.krt", "es uno de los archivos del destino Archivo"},
        {"a per-invoice PDF", "--pdf-por-factura @/p --pdf @/p/FV-0001.pdf", "en la carpeta de los PDF por factura"},
        {"the per-invoice folder by another path", "--pdf-por-factura @/p --pdf @/m/../p/todas.pdf",
         "en la carpeta de los PDF por factura"},
        {"the print file of Disco", "--destino Disco --imprimir --archivo @/p/FV-0001.pdf --pdf-por-factura @/p",
         "en la carpeta de los PDF por factura"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompanyDb db;
        test::add_many_invoices(db, 2);
        fs::create_directory(db.dir / "m");
        fs::create_directory(db.dir / "p");
        // "@" stands for the company's folder.
        std::string options;
        for (const char ch : c.options) options += ch == '@' ? db.dir.path().string() : std::string(1, ch);
        const auto r = run_process(test::vta51(print_args(db, options + " 1 2")));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(db.dir / "m"));
        EXPECT_TRUE(fs::is_empty(db.dir / "p"));
    }
    // A print file of its own beside the destination's files is as welcome as before.
    CompanyDb db;
    test::add_many_invoices(db, 2);
    const auto r = run_process(test::vta51(print_args(
        db, "--destino MetaFile --archivo " + quoted((db.dir / "f").string()) + " --pdf " + quoted((db.dir / "f.pdf").string()) + " 1 2")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(db.dir / "f.pdf"));
    EXPECT_TRUE(fs::exists(db.dir / "f.wkr"));
}

}  // namespace
}  // namespace vta
