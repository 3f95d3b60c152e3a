// SPDX-License-Identifier: Apache-2.0
#include "tests/support/created_files.h"

#include <fstream>
#include <regex>

#include "tests/support/test_env.h"

namespace vta::test {

bool strace_found() { return run_process("command -v strace >/dev/null").status == 0; }

std::string tracing_creations(const std::filesystem::path& log) {
    // -y shows the folder a descriptor names; LeakSanitizer stops the process
    // at its end through ptrace, which strace already holds.
    return "strace -f -qq -y -o '" + log.string() +
           "' -e trace=open,openat,openat2,creat,mkdir,mkdirat,link,linkat "
           "env ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ";
}

std::vector<std::string> created_paths(const std::filesystem::path& log) {
    // openat(AT_FDCWD</cwd>, "name", O_RDWR|O_CREAT|O_EXCL, 0600) = 4</cwd/name>, or mkdir("/dir", 0700) = 0
    static const std::regex call(R"re(\b(open|openat|openat2|creat|mkdir|mkdirat|link|linkat)\((?:(?:AT_FDCWD|\d+)(?:<([^>]*)>)?, )?(?:"[^"]*", (?:AT_FDCWD|\d+)(?:<([^>]*)>)?, )?"([^"]*)"(.*)\) += (\d+))re");
    std::vector<std::string> paths;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, call)) continue;
        const std::string kind = m[1];
        const bool opens = kind.starts_with("open");
        if (opens && m[5].str().find("O_CREAT") == std::string::npos && m[5].str().find("O_TMPFILE") == std::string::npos)
            continue;
        const std::string folder = m[3].matched ? m[3].str() : m[2].str();
        const std::string name = m[4];
        if (std::filesystem::path(name).filename().string().starts_with("tsan.")) continue;
        paths.push_back(name.starts_with("/") || folder.empty() ? name : folder + "/" + name);
    }
    return paths;
}

}  // namespace vta::test
