// The Debian package as a person gets it: built by CPack, unpacked into a
// scratch root, its command and a host program of its own run from there.
#include <gtest/gtest.h>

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

class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        work_ = new TempDir;
        const auto packed = run_process("cpack -G DEB -B " + test::quoted((*work_ / "pkg").string()) + " --config " +
                                        test::quoted((test::binary_dir() / "CPackConfig.cmake").string()));
        ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
        deb_ = (*work_ / "pkg" / ("vta51_" VTA51_VERSION "_amd64.deb")).string();
        ASSERT_TRUE(fs::is_regular_file(deb_)) << packed.out;
        const auto unpacked = run_process("dpkg-deb -x " + test::quoted(deb_) + " " + test::quoted(root().string()));
        ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    }
    static void TearDownTestSuite() {
        delete work_;
        work_ = nullptr;
    }
    static fs::path root() { return *work_ / "root"; }
    static fs::path usr() { return root() / "usr"; }
    static fs::path work() { return work_->path(); }
    // The unpacked package's libraries, where the machine would find them in /usr/lib.
    static std::string installed(const std::string& command) {
        return "QT_QPA_PLATFORM=offscreen USER=tester LD_LIBRARY_PATH=" + test::quoted((usr() / "lib").string()) + " " +
               command;
    }
    static std::string deb_;

private:
    static TempDir* work_;
};

TempDir* Package::work_ = nullptr;
std::string Package::deb_;

TEST_F(Package, HoldsWhatItPromisesAndNamesItsDependencies) {
    const auto fields = run_process("dpkg-deb -f " + test::quoted(deb_) + " Package Version Depends");
    ASSERT_EQ(fields.status, 0) << fields.err;
    EXPECT_NE(fields.out.find("Package: vta51\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Version: " VTA51_VERSION "\n"), std::string::npos) << fields.out;
    for (const char* dependency : {"libqt6gui6", "libcups2", "libsqlite3-0", "libpq5", "fonts-liberation2"})
        EXPECT_NE(fields.out.find(dependency), std::string::npos) << dependency << "\n" << fields.out;

    for (const char* file : {"bin/vta51", "lib/libvta51.so.1", "lib/libvta51.so.1.0.0", "lib/libvta51host.so.1",
                             "include/vta51/vta51.h", "include/vta51/outcome.h", "include/vta51/messages.h", "include/vta51/host/globals.h",
                             "include/vta51/host/host_setup.h", "include/vta51/platform/base/text.h",
                             "lib/cmake/vta51/vta51Config.cmake", "lib/cmake/vta51/vta51ConfigVersion.cmake",
                             "lib/pkgconfig/vta51.pc", "share/vta51/fonts.conf", "share/vta51/logo.png",
                             "share/man/man1/vta51.1.gz", "share/bash-completion/completions/vta51", "share/doc/vta51/datos.md",
                             "share/fonts/opentype/vta51/GaramondLining-Regular.otf",
                             "share/fonts/opentype/vta51/GaramondLining-Italic.otf"})
        EXPECT_TRUE(fs::exists(usr() / file)) << file;

    // Nothing installed looks into the build tree for its libraries.
    for (const char* file : {"bin/vta51", "lib/libvta51.so.1", "lib/libvta51host.so.1", "lib/libvta51runtime.so." VTA51_VERSION}) {
        const auto dynamic = run_process("readelf -d " + test::quoted((usr() / file).string()));
        ASSERT_EQ(dynamic.status, 0) << dynamic.err;
        EXPECT_EQ(dynamic.out.find("RUNPATH"), std::string::npos) << file << "\n" << dynamic.out;
        EXPECT_EQ(dynamic.out.find("RPATH"), std::string::npos) << file << "\n" << dynamic.out;
        EXPECT_NE(dynamic.out.find("SONAME") == std::string::npos && std::string(file).starts_with("lib"), true)
            << file << " has no SONAME";
    }
    const auto soname = run_process("readelf -d " + test::quoted((usr() / "lib/libvta51.so.1").string()));
    EXPECT_NE(soname.out.find("Library soname: [libvta51.so.1]"), std::string::npos) << soname.out;
    EXPECT_NE(soname.out.find("Shared library: [libvta51host.so.1]"), std::string::npos) << soname.out;
    // The runtime the module and the host share is private: named by its whole
    // version, with no name to link it by and no package file that offers it.
    EXPECT_NE(soname.out.find("Shared library: [libvta51runtime.so." VTA51_VERSION "]"), std::string::npos) << soname.out;
    EXPECT_FALSE(fs::exists(usr() / "lib/libvta51runtime.so"));
    EXPECT_EQ(test::read_file(usr() / "lib/pkgconfig/vta51.pc").find("vta51runtime"), std::string::npos);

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
         "PKG_CONFIG_PATH=" + test::quoted((usr() / "lib/pkgconfig").string()) + " sh -c 'c++ -std=c++20" +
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
                                   test::quoted((usr() / "lib/pkgconfig").string()) + " sh -c 'c++ -std=c++20 -I. " +
                                   (VTA51_SANITIZED ? "-fsanitize=address,undefined " : "") +
                                   "-o propio main.cpp $(pkg-config --cflags --libs vta51)'");
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    const auto cflags = run_process("PKG_CONFIG_PATH=" + test::quoted((usr() / "lib/pkgconfig").string()) +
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
