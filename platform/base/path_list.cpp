// SPDX-License-Identifier: Apache-2.0
#include "platform/base/path_list.h"

namespace vta {

// Compares a path's folder only with the last one stored, so a folder that returns after another
// is stored again. Indexing joins folder and leaf back into the same path.
void PathList::push_back(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // The slash stays with the folder: "a/b.pdf" gives "a/" and "b.pdf".
    const std::size_t cut = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view folder = path.substr(0, cut);
    if (folders_.empty() || folders_.back() != folder) folders_.emplace_back(folder);
    folder_of_.push_back(static_cast<std::uint32_t>(folders_.size() - 1));
    leaves_.push_back(path.substr(cut));
}

void PathList::clear() {
    folders_.clear();
    folder_of_.clear();
    leaves_.clear();
}

std::string PathList::operator[](std::size_t i) const {
    std::string path = folders_[folder_of_[i]];
    path.append(leaves_[i]);
    return path;
}

}  // namespace vta
