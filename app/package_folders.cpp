// SPDX-License-Identifier: Apache-2.0
#include "app/package_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/path_kind.h"

namespace vta {

// Makes sure of the folders a run with packages uses: the documents' folder must already exist,
// the packages' folder is created if needed, and a temporary one for PDFs lives as long as its
// owner.
Result<void> package_folders_ok(const std::string& packages, const std::string& documents) {
    const auto found =
        is_of_type(documents, S_IFDIR, "No se puede usar la carpeta de los AttachedDocument " + documents);
    if (!found) return found.error();
    if (!*found) return Error{"No existe la carpeta de los AttachedDocument: " + documents + ".", documents};
    return folder_made(packages, "No se pudo crear la carpeta de los paquetes " + packages);
}

PrivatePdfFolder::~PrivatePdfFolder() {
    // Empty when make was not called or failed, so there is nothing to remove.
    if (path_.empty()) return;
    std::error_code ec;
    // The form with ec does not report a failed removal by throwing, which in a destructor would
    // end the program.
    std::filesystem::remove_all(path_, ec);
}

Result<std::string> PrivatePdfFolder::make() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vta51-paquete-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return system_error("No se pudo crear la carpeta temporal de los PDF", pattern, errno);
    path_ = name.data();
    return path_;
}

}  // namespace vta
