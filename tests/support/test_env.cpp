// SPDX-License-Identifier: Apache-2.0
#include "tests/support/test_env.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vta::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vta51-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path binary_dir() { return VTA51_BINARY_DIR; }
std::filesystem::path source_dir() { return VTA51_SOURCE_DIR; }
std::filesystem::path vta51_command() { return binary_dir() / "vta51"; }

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::string> files_of(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = read_file(entry.path());
    return files;
}

ProcessResult run_process(const std::string& command_line) {
    TempDir dir;
    const auto out = dir / "out", err = dir / "err";
    const std::string full = "(" + command_line + ") </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(full.c_str());
    ProcessResult r;
    if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

}  // namespace vta::test
