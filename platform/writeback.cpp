#include "platform/writeback.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>
#include <utility>

#include "platform/interrupt.h"

namespace vta {

namespace {

// Past this many waiting, the oldest are left to the sync.
constexpr std::size_t kMostWaiting = 1024;

}  // namespace

EarlyWriteback::EarlyWriteback() {
    // The thread starts with the stopping signals held back, and keeps them so:
    // they go to the thread that checks for them.
    const InterruptsHeld held;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the sync does all the writing out.
    }
}

EarlyWriteback::~EarlyWriteback() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        paths_.clear();
        done_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void EarlyWriteback::add(std::string path) {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        if (paths_.size() == kMostWaiting) paths_.pop_front();
        paths_.push_back(std::move(path));
    }
    wake_.notify_one();
}

void EarlyWriteback::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return done_ || !paths_.empty(); });
        if (paths_.empty()) return;
        const std::string path = std::move(paths_.front());
        paths_.pop_front();
        lock.unlock();
        // Failures do not matter here: the sync that follows reports them.
        if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
        }
        lock.lock();
    }
}

}  // namespace vta
