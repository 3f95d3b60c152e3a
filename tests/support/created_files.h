// SPDX-License-Identifier: Apache-2.0
// What a process creates on the file system, as strace sees it: every file it
// opens to create and every folder it makes, whether kept or not.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vta::test {

bool strace_found();

// The shell prefix that runs the command after it under strace, logging its
// creations to log.
std::string tracing_creations(const std::filesystem::path& log);

// The paths that the traced process created, in order; a path given relative
// to a folder's descriptor is joined to that folder's path. ThreadSanitizer's
// own file in TMPDIR (tsan.rodata.PID) is no file of the program's.
std::vector<std::string> created_paths(const std::filesystem::path& log);

}  // namespace vta::test
