// SPDX-License-Identifier: Apache-2.0
// `cmake --install build --prefix DIR` gives a command that runs from DIR,
// wherever DIR is moved, with no library path set. Real processes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::quoted;
using test::run_process;

TEST(PrefixInstall, TheInstalledCommandFindsItsLibrariesFromWhereItLies) {
    const test::TempDir dir;
    const fs::path prefix = dir / "local";
    const auto installed =
        run_process("cmake --install " + quoted(test::binary_dir().string()) + " --prefix " + quoted(prefix.string()));
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    const fs::path moved = dir / "movido";
    fs::rename(prefix, moved);

    const auto dynamic = run_process("readelf -d " + quoted((moved / "bin/vta51").string()));
    EXPECT_NE(dynamic.out.find("Library runpath: [$ORIGIN/../" VTA51_INSTALL_LIBDIR "]"), std::string::npos) << dynamic.out;
    const auto r = run_process("env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen " + quoted((moved / "bin/vta51").string()) +
                               " demo " + quoted((dir / "demo").string()) + " --sin-ventanas");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Facturas impresas: 25; páginas: 26."), std::string::npos) << r.out;
    // Every library it loads of the module's own is the moved prefix's.
    const auto libraries = run_process("env -u LD_LIBRARY_PATH ldd " + quoted((moved / "bin/vta51").string()));
    for (const char* library : {"libvta51.so.1 => ", "libvta51host.so.1 => ", "libvta51runtime.so."}) {
        const std::size_t at = libraries.out.find(library);
        ASSERT_NE(at, std::string::npos) << library << "\n" << libraries.out;
        const std::string line = libraries.out.substr(at, libraries.out.find('\n', at) - at);
        EXPECT_NE(line.find((moved / "bin/.." / VTA51_INSTALL_LIBDIR).string()), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace vta
