#include "platform/wmf/page_reader.h"

#include <system_error>
#include <utility>

#include "platform/wmf/wmf_player.h"

namespace vta {

PageReader::PageReader(PathSpan files, int rounds)
    : files_(files), total_(files.size() * static_cast<std::size_t>(rounds > 0 ? rounds : 0)) {
    if (total_ <= 1) return;
    try {
        thread_ = std::thread([this] { read_ahead(); });
    } catch (const std::system_error&) {
        // Without a thread to be had, next reads each page itself.
    }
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

bool PageReader::next(Page& page, std::string& error) {
    if (given_ == total_ || failed_) return false;
    ++given_;
    if (!thread_.joinable()) {
        failed_ = !read_wmf_file(file(), page, error);
        return !failed_;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return full_; });
    std::swap(page, ready_);
    failed_ = !read_;
    if (failed_) error = error_;
    full_ = false;
    lock.unlock();
    changed_.notify_all();
    return !failed_;
}

void PageReader::read_ahead() {
    Page reading;
    std::string error;
    for (std::size_t i = 0; i < total_; ++i) {
        const bool read = read_wmf_file(files_[i % files_.size()], reading, error);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !full_ || stop_; });
        if (stop_) return;
        std::swap(reading, ready_);
        read_ = read;
        error_ = error;
        full_ = true;
        lock.unlock();
        changed_.notify_all();
        if (!read) return;
    }
}

}  // namespace vta
