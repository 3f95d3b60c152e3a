// SPDX-License-Identifier: Apache-2.0
// A list of file names that only grows, for lists as long as a batch, whose
// names nearly all share a folder: each is kept as its folder's number and its
// name within the folder, a few dozen bytes a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/text_list.h"

namespace vta {

class PathList {
public:
    void push_back(std::string_view path);
    std::size_t size() const { return leaves_.size(); }
    bool empty() const { return leaves_.empty(); }
    std::string operator[](std::size_t i) const;
    void clear();

private:
    std::vector<std::string> folders_;
    std::deque<std::uint32_t> folder_of_;
    TextList leaves_;
};

// A run of a list's names, as many as count from first.
struct PathSpan {
    const PathList* list = nullptr;
    std::size_t first = 0, count = 0;
    std::string operator[](std::size_t i) const { return (*list)[first + i]; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
};

}  // namespace vta
