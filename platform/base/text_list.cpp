// SPDX-License-Identifier: Apache-2.0
#include "platform/base/text_list.h"

#include <algorithm>
#include <cstring>

namespace vta {

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

}  // namespace

void TextList::push_back(std::string_view text) {
    if (text.empty()) {
        texts_.emplace_back();
        return;
    }
    if (block_left_ < text.size()) {
        // A text longer than a block gets a block of its own.
        block_size_ = std::max(kBlockBytes, text.size());
        blocks_.push_back(std::make_unique<char[]>(block_size_));
        block_left_ = block_size_;
    }
    char* at = blocks_.back().get() + (block_size_ - block_left_);
    std::memcpy(at, text.data(), text.size());
    block_left_ -= text.size();
    texts_.emplace_back(at, text.size());
}

void TextList::clear() {
    blocks_.clear();
    block_size_ = 0;
    block_left_ = 0;
    texts_.clear();
}

}  // namespace vta
