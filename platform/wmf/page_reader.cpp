// SPDX-License-Identifier: Apache-2.0
#include "platform/wmf/page_reader.h"

#include <utility>

#include "platform/files/worker.h"
#include "platform/wmf/wmf_player.h"

namespace vta {

// Reads the listed page files in order, keeping one page ready ahead of the caller. The single
// slot ready_ passes between the threads under mutex_: read_ahead fills it while full_ is false,
// next empties it while full_ is true, and each wakes the other through changed_. The destructor
// sets stop_ before joining, so a reader waiting for the slot gives up.
PageReader::PageReader(PathSpan files, int rounds)
    : files_(files), total_(files.size() * static_cast<std::size_t>(rounds > 0 ? rounds : 0)) {
    if (total_ <= 1) return;
    // Without a thread to be had, next reads each page itself.
    start_worker(thread_, [this] { read_ahead(); });
}

PageReader::~PageReader() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

Result<bool> PageReader::next(Page& page) {
    if (given_ == total_ || failed_) return false;
    // Counted before the read, because file() names entry given_ - 1.
    ++given_;
    Result<void> read;
    if (!thread_.joinable()) {
        read = read_wmf_file(file(), page);
    } else {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return full_; });
        // The caller's old page goes into the slot, and read_ahead reuses its storage.
        std::swap(page, ready_);
        read = std::move(read_);
        full_ = false;
        lock.unlock();
        changed_.notify_all();
    }
    failed_ = !read;
    if (failed_) return read.error();
    return true;
}

void PageReader::read_ahead() {
    Page reading;
    for (std::size_t i = 0; i < total_; ++i) {
        Result<void> read = read_wmf_file(files_[i % files_.size()], reading);
        const bool failed = !read;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !full_ || stop_; });
        if (stop_) return;
        std::swap(reading, ready_);
        read_ = std::move(read);
        full_ = true;
        lock.unlock();
        changed_.notify_all();
        if (failed) return;
    }
}

}  // namespace vta
