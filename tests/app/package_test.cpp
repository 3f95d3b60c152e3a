// SPDX-License-Identifier: Apache-2.0
// The Debian packages as a person gets them: built by CPack, checked by
// lintian, unpacked into a scratch root, the command and a host program of
// its own run from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_faults.h"
#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::run_process;
using test::TempDir;

// A sanitized build's libraries need the sanitizer runtime first in any program that loads them.
const std::string kSanitizer = VTA51_SANITIZED          ? " -fsanitize=address,undefined"
                               : VTA51_THREAD_SANITIZED ? " -fsanitize=thread"
                                                        : "";
const std::string kCompilerFlags = kSanitizer.empty() ? "" : " -DCMAKE_CXX_FLAGS='" + kSanitizer.substr(1) + "'";

// The three packages, and where the machine keeps its libraries.
const char* const kPackages[] = {"vta51", "libvta51-1", "libvta51-dev"};
const std::string kLibDir = VTA51_INSTALL_LIBDIR;

class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        work_ = new TempDir;
        const auto packed = run_process("cpack -B " + test::quoted((*work_ / "pkg").string()) + " --config " +
                                        test::quoted((test::binary_dir() / "CPackConfig.cmake").string()));
        ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
        for (const char* package : kPackages) {
            ASSERT_TRUE(fs::is_regular_file(deb(package))) << package << "\n" << packed.out;
            const auto unpacked = run_process("dpkg-deb -x " + test::quoted(deb(package)) + " " + test::quoted(root().string()));
            ASSERT_EQ(unpacked.status, 0) << unpacked.err;
        }
    }
    static void TearDownTestSuite() {
        delete work_;
        work_ = nullptr;
    }
    static std::string deb(const std::string& package) {
        return (*work_ / "pkg" / (package + "_" VTA51_VERSION "_amd64.deb")).string();
    }
    static fs::path root() { return *work_ / "root"; }
    static fs::path usr() { return root() / "usr"; }
    static fs::path lib() { return usr() / kLibDir; }
    static fs::path work() { return work_->path(); }
    // The unpacked packages' libraries, where the machine would find them.
    static std::string installed(const std::string& command) {
        return "QT_QPA_PLATFORM=offscreen USER=tester LD_LIBRARY_PATH=" + test::quoted(lib().string()) + " " + command;
    }

private:
    static TempDir* work_;
};

TempDir* Package::work_ = nullptr;

TEST_F(Package, EachPackageHoldsItsPartAndNamesItsDependencies) {
    const std::string l = "usr/" + kLibDir + "/";
    const struct {
        std::string package, section;
        std::vector<std::string> depends, files;
    } cases[] = {
        {"vta51",
         "misc",
         {"libvta51-1 (= " VTA51_VERSION ")", "libqt6core6", "libcups2"},
         {"usr/bin/vta51", "usr/share/man/man1/vta51.1.gz", "usr/share/bash-completion/completions/vta51",
          "usr/share/vta51/logo.png", "usr/share/doc/vta51/datos.md", "usr/share/doc/vta51/copyright",
          "usr/share/doc/vta51/changelog.gz"}},
        {"libvta51-1",
         "libs",
         {"libqt6gui6", "libcups2", "libsqlite3-0", "libpq5", "fonts-liberation2", "fontconfig"},
         {l + "libvta51.so.1", l + "libvta51.so.1.0.0", l + "libvta51host.so.1", l + "libvta51runtime.so." VTA51_VERSION,
          "usr/share/vta51/fonts.conf", "usr/share/fonts/opentype/vta51/GaramondLining-Regular.otf",
          "usr/share/fonts/opentype/vta51/GaramondLining-Italic.otf", "usr/share/doc/libvta51-1/copyright",
          "usr/share/doc/libvta51-1/changelog.gz", "usr/share/lintian/overrides/libvta51-1"}},
        {"libvta51-dev",
         "libdevel",
         {"libvta51-1 (= " VTA51_VERSION ")"},
         {l + "libvta51.so", l + "libvta51host.so", "usr/include/vta51/vta51.h", "usr/include/vta51/outcome.h",
          "usr/include/vta51/messages.h", "usr/include/vta51/host/globals.h", "usr/include/vta51/host/host_setup.h",
          "usr/include/vta51/platform/base/text.h", l + "cmake/vta51/vta51Config.cmake",
          l + "cmake/vta51/vta51ConfigVersion.cmake", l + "pkgconfig/vta51.pc", "usr/share/doc/libvta51-dev/copyright",
          "usr/share/doc/libvta51-dev/changelog.gz"}},
    };
    std::vector<std::string> every_path;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        const auto fields = run_process("dpkg-deb -f " + test::quoted(deb(c.package)) + " Package Version Section Depends Maintainer");
        ASSERT_EQ(fields.status, 0) << fields.err;
        EXPECT_NE(fields.out.find("Package: " + c.package + "\n"), std::string::npos) << fields.out;
        EXPECT_NE(fields.out.find("Version: " VTA51_VERSION "\n"), std::string::npos) << fields.out;
        EXPECT_NE(fields.out.find("Section: " + c.section + "\n"), std::string::npos) << fields.out;
        EXPECT_NE(fields.out.find("Maintainer: vta51 maintainers <"), std::string::npos) << fields.out;
        for (const auto& dependency : c.depends) EXPECT_NE(fields.out.find(dependency), std::string::npos) << dependency << "\n" << fields.out;
        // Each path the package holds, a symbolic link's without its target.
        const std::string listing = run_process("dpkg-deb -c " + test::quoted(deb(c.package))).out;
        std::vector<std::string> paths;
        for (std::size_t at = 0, next; (next = listing.find('\n', at)) != std::string::npos; at = next + 1) {
            const std::string line = listing.substr(at, next - at);
            const std::size_t path = line.find(" ./");
            if (path == std::string::npos || line.ends_with("/")) continue;
            paths.push_back(line.substr(path + 3, line.find(" -> ") == std::string::npos ? std::string::npos : line.find(" -> ") - path - 3));
        }
        for (const auto& file : c.files) EXPECT_NE(std::find(paths.begin(), paths.end(), file), paths.end()) << file << "\n" << listing;
        every_path.insert(every_path.end(), paths.begin(), paths.end());
    }
    std::sort(every_path.begin(), every_path.end());
    const auto twice = std::adjacent_find(every_path.begin(), every_path.end());
    EXPECT_EQ(twice, every_path.end()) << (twice == every_path.end() ? "" : *twice) << " is in two packages";

    // The libraries' package tells dpkg its libraries, and has ldconfig run by a trigger.
    const auto control = run_process("dpkg-deb -I " + test::quoted(deb("libvta51-1")) + " shlibs triggers");
    EXPECT_NE(control.out.find("libvta51 1 libvta51-1 (>= " VTA51_VERSION ")"), std::string::npos) << control.out;
    EXPECT_NE(control.out.find("libvta51host 1 libvta51-1 (>= " VTA51_VERSION ")"), std::string::npos) << control.out;
    EXPECT_NE(control.out.find("activate-noawait ldconfig"), std::string::npos) << control.out;
    // The copyright file names both licences; the changelog's latest entry is this version.
    const std::string copyright = test::read_file(usr() / "share/doc/libvta51-1/copyright");
    EXPECT_NE(copyright.find("Files: *\nCopyright: 2026-2027 vta51 maintainers\nLicense: Apache-2.0\n"), std::string::npos);
    EXPECT_NE(copyright.find("Files: usr/share/fonts/opentype/vta51/GaramondLining-*.otf\n"), std::string::npos);
    EXPECT_NE(copyright.find("License: OFL-1.1\n"), std::string::npos);
    const std::string changelog = run_process("gzip -dc " + test::quoted((usr() / "share/doc/vta51/changelog.gz").string())).out;
    EXPECT_EQ(changelog.substr(0, changelog.find('\n')), "vta51 (" VTA51_VERSION ") unstable; urgency=medium");
}

// The binaries are stripped and hardened, keep no RUNPATH, and export only
// what a host program or the module may use.
TEST_F(Package, TheBinariesAreStrippedHardenedAndExportOnlyTheirInterface) {
    for (const std::string& file : std::vector<std::string>{"bin/vta51", kLibDir + "/libvta51.so.1", kLibDir + "/libvta51host.so.1",
                                   kLibDir + "/libvta51runtime.so." VTA51_VERSION}) {
        SCOPED_TRACE(file);
        const auto elf = run_process("readelf -d -l -S -W " + test::quoted((usr() / file).string()));
        ASSERT_EQ(elf.status, 0) << elf.err;
        EXPECT_EQ(elf.out.find("RUNPATH"), std::string::npos) << elf.out;
        EXPECT_EQ(elf.out.find("RPATH"), std::string::npos) << elf.out;
        EXPECT_EQ(elf.out.find(" .symtab "), std::string::npos) << "not stripped";
        EXPECT_EQ(elf.out.find(" .debug_"), std::string::npos) << "not stripped";
        EXPECT_NE(elf.out.find("GNU_RELRO"), std::string::npos) << elf.out;
        EXPECT_NE(elf.out.find("BIND_NOW"), std::string::npos) << elf.out;
        EXPECT_NE(elf.out.find("(SONAME)") != std::string::npos, file.starts_with("bin/")) << elf.out;
    }
    const auto module = run_process("readelf -d " + test::quoted((lib() / "libvta51.so.1").string()));
    EXPECT_NE(module.out.find("Library soname: [libvta51.so.1]"), std::string::npos) << module.out;
    EXPECT_NE(module.out.find("Shared library: [libvta51host.so.1]"), std::string::npos) << module.out;
    // The runtime the module and the host share is private: named by its whole
    // version, with no name to link it by and no package file that offers it.
    EXPECT_NE(module.out.find("Shared library: [libvta51runtime.so." VTA51_VERSION "]"), std::string::npos) << module.out;
    EXPECT_FALSE(fs::exists(lib() / "libvta51runtime.so"));
    EXPECT_EQ(test::read_file(lib() / "pkgconfig/vta51.pc").find("vta51runtime"), std::string::npos);

    // What each library exports, demangled: the module VTA51 alone; the host
    // its public API and the host interface (host/exports.map), all of
    // namespace vta, none of its own classes' insides, and none of the
    // standard library's or Qt's instantiations it makes.
    const auto exported = [&](const std::string& library) {
        const auto r = run_process("nm -D --defined-only --format=just-symbols " + test::quoted((lib() / library).string()) +
                                   " | c++filt");
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> names;
        for (std::size_t at = 0, next; (next = r.out.find('\n', at)) != std::string::npos; at = next + 1)
            names.push_back(r.out.substr(at, next - at));
        return names;
    };
    EXPECT_EQ(exported("libvta51.so.1"), std::vector<std::string>{"VTA51"});
    const std::vector<std::string> host = exported("libvta51host.so.1");
    for (const std::string& name : host)
        EXPECT_TRUE(name.starts_with("vta::") || name == "TLS init function for vta::KRX") << name;
    for (const char* name : {"vta::last_run()", "vta::host_setup()", "vta::GLO", "vta::KRX", "vta::access(vta::TableId)",
                             "vta::O_GETDEV()", "vta::InvoiceQueue::add(std::basic_string_view<char, std::char_traits<char> >)"})
        EXPECT_NE(std::find(host.begin(), host.end(), name), host.end()) << name;
    for (const std::string& name : host)
        for (const char* inside : {"vta::PreviewWindow::", "vta::PageView::", "vta::RunCache::", "vta::db::Secrets::", "vta::db::open_sqlite"})
            EXPECT_FALSE(name.starts_with(inside)) << name;
}

// Lintian checks the packages as Debian would, pedantic tags included: no
// error and no warning. What is so by design is overridden in the package,
// with its reason.
TEST_F(Package, LintianFindsNoErrorAndNoWarning) {
    if (run_process("command -v lintian").status != 0) GTEST_SKIP() << "lintian is not installed (scripts/setup test installs it)";
    std::string debs;
    for (const char* package : kPackages) debs += " " + test::quoted(deb(package));
    const auto r = run_process("lintian --pedantic --no-tag-display-limit" + debs);
    std::string complaints;
    for (std::size_t at = 0, next; (next = r.out.find('\n', at)) != std::string::npos; at = next + 1) {
        const std::string line = r.out.substr(at, next - at);
        if (line.starts_with("E: ") || line.starts_with("W: ")) complaints += line + "\n";
    }
    EXPECT_EQ(complaints, "") << r.out << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_F(Package, TheManualPageIsSpanishAndTellsEveryOption) {
    // The manual page is Spanish and tells every option.
    const std::string manual = run_process("gzip -dc " + test::quoted((usr() / "share/man/man1/vta51.1.gz").string())).out;
    EXPECT_NE(manual.find(".SH NOMBRE"), std::string::npos) << manual;
    EXPECT_NE(manual.find(".SH DESCRIPCIÓN"), std::string::npos);
    for (const char* option : {"\\-\\-pdf\\-por\\-factura", "\\-\\-impresora", "\\-\\-version", "PGPASSWORD", "PRINTER"})
        EXPECT_NE(manual.find(option), std::string::npos) << option;
    // Its name line in UTF-8 once, a synopsis, and every option an entry of its own (a tagged paragraph).
    EXPECT_NE(manual.find(".SH NOMBRE\nvta51 \\- Impresión de facturas de venta"), std::string::npos) << manual;
    EXPECT_NE(manual.find(".SH SINOPSIS\n.B vta51 imprimir\n"), std::string::npos) << manual;
    for (const char* entry : {".TP\n\\fB\\-\\-impresora\\-generica\\fR NOMBRE\n", ".TP\n\\fB\\-\\-ventanas\\fR\n",
                              ".TP\n\\fB\\-\\-sin\\-ventanas\\fR\n", ".TP\n\\fB\\-q\\fR, \\fB\\-\\-silencioso\\fR\n"})
        EXPECT_NE(manual.find(entry), std::string::npos) << entry << "\n" << manual;
}

TEST_F(Package, TheInstalledCommandPrintsTheDemo) {
    const fs::path demo = work() / "demo";
    const auto r = run_process(installed(test::quoted((usr() / "bin/vta51").string()) + " demo " + test::quoted(demo.string()) +
                                         " --sin-ventanas"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Facturas impresas: 25; p\xC3\xA1ginas: 26."), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_regular_file(demo / "factura026.wmf"));
    EXPECT_EQ(test::read_file(demo / "logo.png"), test::read_file(usr() / "share/vta51/logo.png"));
    const auto version = run_process(installed(test::quoted((usr() / "bin/vta51").string()) + " --version"));
    EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "vta51 " VTA51_VERSION);
}

// The example host, built three ways: CMake's find_package on the unpacked
// package, pkg-config, and the source tree through add_subdirectory.
TEST_F(Package, AHostProgramOfItsOwnPrintsOneInvoiceThroughVta51) {
    const fs::path demo = work() / "empresa";
    ASSERT_EQ(run_process(installed(test::quoted((usr() / "bin/vta51").string()) + " demo " + test::quoted(demo.string()) +
                                    " --destino Pantalla --sin-ventanas")).status, 0);
    const fs::path example = test::source_dir() / "examples/host";
    const fs::path by_package = work() / "por-paquete", by_source = work() / "por-fuentes";
    const fs::path by_pkg_config = work() / "por-pkg-config";
    const struct {
        std::string how, build, program;
    } builds[] = {
        {"find_package",
         "cmake -S " + test::quoted(example.string()) + " -B " + test::quoted(by_package.string()) + " -G Ninja -DCMAKE_PREFIX_PATH=" +
             test::quoted(usr().string()) + kCompilerFlags + " && cmake --build " + test::quoted(by_package.string()),
         (by_package / "vta51-ejemplo").string()},
        {"pkg-config",
         "PKG_CONFIG_PATH=" + test::quoted((lib() / "pkgconfig").string()) + " sh -c 'c++ -std=c++20" +
             kSanitizer + " -o " + test::quoted(by_pkg_config.string()) + " " +
             test::quoted((example / "main.cpp").string()) + " $(pkg-config --cflags --libs vta51)'",
         by_pkg_config.string()},
        {"add_subdirectory",
         "cmake -S " + test::quoted(example.string()) + " -B " + test::quoted(by_source.string()) +
             " -G Ninja -DVTA51_SOURCE_DIR=" + test::quoted(test::source_dir().string()) +
             (VTA51_SANITIZED ? " -DVTA51_SANITIZE=ON" : "") + (VTA51_THREAD_SANITIZED ? " -DVTA51_SANITIZE_THREAD=ON" : "") +
             kCompilerFlags + " && cmake --build " + test::quoted(by_source.string()) +
             " -j 4",
         (by_source / "vta51-ejemplo").string()},
    };
    // A host program has none of the command's leak suppressions: fontconfig
    // keeps its caches until the process ends.
    std::string leak_suppressions;
    if (VTA51_SANITIZED) {
        std::ofstream(work() / "lsan.supp") << "leak:libfontconfig.so\n";
        leak_suppressions =
            "LSAN_OPTIONS=print_suppressions=0:suppressions=" + test::quoted((work() / "lsan.supp").string()) + " ";
    }
    for (const auto& b : builds) {
        SCOPED_TRACE(b.how);
        const auto built = run_process(b.build);
        ASSERT_EQ(built.status, 0) << built.out << built.err;
        const fs::path pdf = work() / (b.how + ".pdf");
        const auto r = run_process(leak_suppressions + installed(test::quoted(b.program) + " " + test::quoted((demo / "empresa.db").string()) +
                                             " FV1002 " + test::quoted(pdf.string())));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Factura FV1002 impresa en " + pdf.string() + "\n");
        EXPECT_EQ(r.err, "") << "a host without a message sink hears nothing";
        const std::string info = run_process("pdfinfo " + test::quoted(pdf.string())).out;
        EXPECT_EQ(test::pdfinfo_value(info, "Pages"), "1") << info;
        EXPECT_EQ(test::pdfinfo_value(info, "Title"), "FACTURA DE VENTA") << info;
        const auto text = run_process("pdftotext -layout " + test::quoted(pdf.string()) + " -");
        EXPECT_NE(text.out.find("FV-1002"), std::string::npos) << text.out;
        EXPECT_EQ(text.out.find("FV-1003"), std::string::npos) << text.out;

        // Every failure reaches the host through the run's outcome: it tells it and exits 1.
        const auto disk = test::SmallDisk::mount("64k");
        if (disk) disk->fill();
        struct Failure {
            std::string name, consecutive;
            fs::path pdf;
            std::string told;
        };
        std::vector<Failure> failures = {
            {"no such invoice", "FV9999", work() / (b.how + "-no.pdf"), "No existe la factura FV9999.\n"},
            {"no folder for the PDF", "FV1002", work() / "no-hay" / "f.pdf", "no-hay"},
        };
        if (disk) failures.push_back({"a full disk", "FV1002", disk->path() / "f.pdf", "no queda espacio en el disco"});
        for (const Failure& f : failures) {
            SCOPED_TRACE(f.name);
            const auto failed = run_process(leak_suppressions + installed(test::quoted(b.program) + " " +
                                                                           test::quoted((demo / "empresa.db").string()) + " " +
                                                                           f.consecutive + " " + test::quoted(f.pdf.string())));
            EXPECT_EQ(failed.status, 1) << failed.err;
            EXPECT_EQ(failed.out, "");
            EXPECT_NE(failed.err.find(f.told), std::string::npos) << failed.err;
            EXPECT_NE(failed.err.find("La factura " + f.consecutive + " no se imprimió en " + f.pdf.string() + ".\n"),
                      std::string::npos)
                << failed.err;
            EXPECT_FALSE(fs::exists(f.pdf));
        }
    }
}

// A host's own headers of the names the module's installed headers have
// (host/globals.h, platform/base/text.h) and the module's never take each
// other's place: the installed ones are all included as <vta51/...>.
TEST_F(Package, AHostWithHeadersOfTheSameNamesBuildsWithEach) {
    const fs::path host = work() / "anfitrion-propio";
    fs::create_directories(host / "host");
    fs::create_directories(host / "platform/base");
    std::ofstream(host / "platform/base/text.h") << "#error \"the module took the host's own platform/base/text.h\"\n";
    std::ofstream(host / "platform/text.h") << "#error \"the module took the host's own platform/text.h\"\n";
    std::ofstream(host / "host/globals.h") << "#pragma once\ninline constexpr int kHostsOwnGlobals = 7;\n";
    std::ofstream(host / "main.cpp") << "#include <vta51/vta51.h>\n#include \"host/globals.h\"\n"
                                        "static_assert(kHostsOwnGlobals == 7, \"the host's own header\");\n"
                                        "int main() { vta::GLO.CIAUSR = \"01\"; return vta::last_run().invoices_printed; }\n";
    const auto built = run_process("cd " + test::quoted(host.string()) + " && PKG_CONFIG_PATH=" +
                                   test::quoted((lib() / "pkgconfig").string()) + " sh -c 'c++ -std=c++20 -I. " +
                                   (VTA51_SANITIZED ? "-fsanitize=address,undefined " : "") +
                                   "-o propio main.cpp $(pkg-config --cflags --libs vta51)'");
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    const auto cflags = run_process("PKG_CONFIG_PATH=" + test::quoted((lib() / "pkgconfig").string()) +
                                    " pkg-config --cflags vta51");
    EXPECT_EQ(cflags.out.find("include/vta51"), std::string::npos) << cflags.out;
    for (const char* header : {"include/vta51/vta51.h", "include/vta51/host/globals.h", "include/vta51/host/host_setup.h",
                               "include/vta51/platform/base/text.h", "include/vta51/platform/base/text_list.h"}) {
        const std::string text = test::read_file(usr() / header);
        EXPECT_EQ(text.find("#include \""), std::string::npos) << header;
    }
}

// What the shell offers after the words typed so far (the last one is being completed).
std::vector<std::string> completions(const fs::path& script, const std::vector<std::string>& words) {
    std::string array, line;
    for (const auto& w : words) {
        array += " " + test::quoted(w);
        // "--destino=M" reaches the completion as three words.
        const bool joined = line.empty() || w == "=" || line.back() == '=';
        line += (joined ? "" : " ") + w;
    }
    const std::string program =
        "source /usr/share/bash-completion/bash_completion; source " + test::quoted(script.string()) + "; COMP_WORDS=(" +
        array + "); COMP_CWORD=" + std::to_string(words.size() - 1) + "; COMP_LINE=" + test::quoted(line) +
        "; COMP_POINT=${#COMP_LINE}; _vta51; printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
    const auto r = run_process("bash -c " + test::quoted(program));
    std::vector<std::string> offered;
    for (std::size_t at = 0, next; (next = r.out.find('\n', at)) != std::string::npos; at = next + 1)
        if (next > at) offered.push_back(r.out.substr(at, next - at));
    return offered;
}

TEST_F(Package, BashCompletesCommandsOptionsAndDestinations) {
    const fs::path script = usr() / "share/bash-completion/completions/vta51";
    using List = std::vector<std::string>;
    const struct {
        List words, offered;
    } cases[] = {
        {{"vta51", ""}, {"crear-bd", "demo", "importar", "imprimir"}},
        {{"vta51", "importar", "--bd", "e.db", "F"}, {"FCT", "FCTI"}},
        {{"vta51", "importar", "P"}, {"PERMISOS", "PRO"}},
        {{"vta51", "impr"}, {"imprimir"}},
        {{"vta51", "--"}, {"--help", "--version"}},
        {{"vta51", "crear-bd", "--"}, {"--help"}},
        {{"vta51", "imprimir", "--des"}, {"--destino"}},
        {{"vta51", "imprimir", "--pdf"}, {"--pdf", "--pdf-a", "--pdf-por-factura"}},
        {{"vta51", "imprimir", "--destino", ""}, {"Archivo", "Disco", "MetaFile", "Pantalla"}},
        {{"vta51", "imprimir", "--bd", "x.db", "--destino", "M"}, {"MetaFile"}},
        {{"vta51", "demo", "dir", "--destino", "=", "P"}, {"Pantalla"}},
    };
    for (const auto& c : cases) {
        std::string typed;
        for (const auto& w : c.words) typed += w + " ";
        SCOPED_TRACE(typed);
        EXPECT_EQ(completions(script, c.words), c.offered);
    }
}

}  // namespace
}  // namespace vta
