// SPDX-License-Identifier: Apache-2.0
#include "app/path_kind.h"

#include <sys/stat.h>

#include <cerrno>

namespace vta {

Result<bool> is_of_type(const std::string& path, mode_t type, const std::string& lead) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return (st.st_mode & S_IFMT) == type;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return system_error(lead, path, errno, Attempt::read);
}

Result<void> folder_made(const std::string& path, const std::string& lead) {
    const int made = ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
    const auto found = is_of_type(path, S_IFDIR, lead);
    if (!found) return found.error();
    if (!*found) return system_error(lead, path, made != 0 ? made : ENOTDIR);
    return {};
}

}  // namespace vta
