#include "host/page_queue.h"

namespace vta {

void PageImageQueue::push_back(const PageImageEntry& entry) {
    const std::string_view whole = entry.FILENAME.clip();
    const std::size_t slash = whole.rfind('/');
    const std::size_t cut = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view folder = whole.substr(0, cut);
    if (folders_.empty() || folders_.back() != folder) folders_.emplace_back(folder);
    folder_of_.push_back(static_cast<std::uint32_t>(folders_.size() - 1));
    leaves_.push_back(whole.substr(cut));
}

void PageImageQueue::clear() {
    folders_.clear();
    folder_of_.clear();
    leaves_.clear();
}

std::string PageImageQueue::name(std::size_t i) const {
    std::string whole = folders_[folder_of_[i]];
    whole.append(leaves_[i]);
    return whole;
}

}  // namespace vta
