// The page-image queue: one entry per finished page, naming its WMF file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "platform/text_list.h"

namespace vta {

struct PageImageEntry {
    FixedString<256> FILENAME;
};

// The entries in page order. A run may finish hundreds of thousands of pages,
// nearly all in one folder: each name is kept without its blanks, as its
// folder's number and the name within it, so that a page costs a few dozen
// bytes and the queue never copies itself to grow.
class PageImageQueue {
public:
    PageImageQueue() = default;
    PageImageQueue(PageImageQueue&&) = default;
    PageImageQueue& operator=(PageImageQueue&&) = default;

    void push_back(const PageImageEntry& entry);
    std::size_t size() const { return leaves_.size(); }
    bool empty() const { return leaves_.empty(); }
    void clear();

    // The file name of entry i, without trailing blanks.
    std::string name(std::size_t i) const;
    PageImageEntry operator[](std::size_t i) const { return PageImageEntry{FixedString<256>(name(i))}; }

    class const_iterator {
    public:
        using value_type = PageImageEntry;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const PageImageQueue* queue, std::size_t i) : queue_(queue), i_(i) {}
        PageImageEntry operator*() const { return (*queue_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }

    private:
        const PageImageQueue* queue_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::vector<std::string> folders_;
    std::deque<std::uint32_t> folder_of_;
    TextList leaves_;
};

}  // namespace vta
