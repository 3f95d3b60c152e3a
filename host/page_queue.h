// The page-image queue: one entry per finished page, naming its WMF file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace vta {

struct PageImageEntry {
    FixedString<256> FILENAME;
};

// The entries in page order. A run may finish hundreds of thousands of pages,
// nearly all in one folder: each name is kept once, without its blanks, as its
// folder's number and the name within it, in blocks that never move, so that a
// page costs a few dozen bytes and the queue never copies itself to grow.
class PageImageQueue {
public:
    PageImageQueue() = default;
    PageImageQueue(PageImageQueue&&) = default;
    PageImageQueue& operator=(PageImageQueue&&) = default;

    void push_back(const PageImageEntry& entry);
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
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
    // Where an entry's name within its folder lies in the blocks.
    struct Entry {
        const char* leaf;
        std::uint32_t size;
        std::uint32_t folder;
    };
    std::vector<std::string> folders_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t block_left_ = 0;
    std::deque<Entry> entries_;
};

}  // namespace vta
