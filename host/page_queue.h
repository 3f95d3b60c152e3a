// SPDX-License-Identifier: Apache-2.0
// The page-image queue: one entry per finished page, naming its WMF file.
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/path_list.h"
#include "platform/base/text.h"

namespace vta {

struct PageImageEntry {
    FixedString<256> FILENAME;
};

// The entries in page order. A run may finish hundreds of thousands of pages:
// each name is kept without its blanks, in a few dozen bytes, and the queue
// never copies itself to grow.
class PageImageQueue {
public:
    void push_back(const PageImageEntry& entry) { names_.push_back(entry.FILENAME.clip()); }
    std::size_t size() const { return names_.size(); }
    bool empty() const { return names_.empty(); }
    void clear() { names_.clear(); }

    // The file name of entry i, without trailing blanks.
    std::string name(std::size_t i) const { return names_[i]; }
    const PathList& names() const { return names_; }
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
    PathList names_;
};

}  // namespace vta
