#include "host/page_queue.h"

#include <cstring>

namespace vta {

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

}  // namespace

void PageImageQueue::push_back(const PageImageEntry& entry) {
    const std::string_view whole = entry.FILENAME.clip();
    const std::size_t slash = whole.rfind('/');
    const std::size_t cut = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view folder = whole.substr(0, cut), leaf = whole.substr(cut);
    if (folders_.empty() || folders_.back() != folder) folders_.emplace_back(folder);
    if (block_left_ < leaf.size()) {
        blocks_.push_back(std::make_unique<char[]>(kBlockBytes));
        block_left_ = kBlockBytes;
    }
    char* at = blocks_.back().get() + (kBlockBytes - block_left_);
    std::memcpy(at, leaf.data(), leaf.size());
    block_left_ -= leaf.size();
    entries_.push_back({at, static_cast<std::uint32_t>(leaf.size()), static_cast<std::uint32_t>(folders_.size() - 1)});
}

void PageImageQueue::clear() {
    folders_.clear();
    blocks_.clear();
    block_left_ = 0;
    entries_.clear();
}

std::string PageImageQueue::name(std::size_t i) const {
    const Entry& e = entries_[i];
    std::string whole = folders_[e.folder];
    whole.append(e.leaf, e.size);
    return whole;
}

}  // namespace vta
