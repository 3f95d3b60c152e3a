// SPDX-License-Identifier: Apache-2.0
// A list of texts that only grows, for lists as long as a batch: each text is
// kept once, after the one before it, in blocks that never move, so that an
// entry costs its bytes and a view of them, and the list never copies itself
// to grow.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace vta {

class TextList {
public:
    void push_back(std::string_view text);
    std::size_t size() const { return texts_.size(); }
    bool empty() const { return texts_.empty(); }
    // Valid until the list is cleared or goes.
    std::string_view operator[](std::size_t i) const { return texts_[i]; }
    void clear();

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t block_size_ = 0;
    std::size_t block_left_ = 0;
    std::deque<std::string_view> texts_;
};

}  // namespace vta
