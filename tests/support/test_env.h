// SPDX-License-Identifier: Apache-2.0
// Paths and helpers shared by the tests.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace vta::test {

// A fresh folder under the build tree, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
private:
    std::filesystem::path path_;
};

std::filesystem::path binary_dir();
std::filesystem::path source_dir();
std::filesystem::path vta51_command();

std::string read_file(const std::filesystem::path& p);
// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> files_of(const std::filesystem::path& folder);

struct ProcessResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out, err;
};
// Runs a command line through /bin/sh with the given extra environment ("A=1 B=2" prefix).
ProcessResult run_process(const std::string& command_line);

}  // namespace vta::test
