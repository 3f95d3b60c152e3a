// SPDX-License-Identifier: Apache-2.0
#include "platform/files/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/files/file_copy.h"
#include "platform/files/worker.h"

namespace vta {

namespace {

// Three threads keep up with the pages of one run: the files of one folder are
// created one at a time, while others are encoded, written and sent to the disk.
constexpr int kThreads = 3;

// Files handed over and not yet written: a few pages' worth of memory.
constexpr std::size_t kMostUnderWay = 8;

}  // namespace

FileWriter::FileWriter(bool write_out, Written written)
    : write_out_(write_out), written_(std::move(written)) {
    // Fewer threads, or none: write writes at once.
    for (int i = 0; i < kThreads; ++i) {
        std::thread t;
        if (!start_worker(t, [this] { run(); })) break;
        threads_.push_back(std::move(t));
    }
}

FileWriter::~FileWriter() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
}

ByteBuffer FileWriter::take_buffer() {
    if (free_.empty()) return {};
    ByteBuffer b = std::move(free_.back());
    free_.pop_back();
    return b;
}

void FileWriter::write(std::size_t number, std::string path, Fill fill) {
    File file{number, std::move(path), std::move(fill)};
    if (threads_.empty()) {
        ByteBuffer buffer;
        {
            const std::lock_guard lock(mutex_);
            buffer = take_buffer();
            ++under_way_;
        }
        const int e = write_file(file, buffer);
        const std::lock_guard lock(mutex_);
        done(file, std::move(buffer), e);
        return;
    }
    bool wake = false;
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return under_way_ < kMostUnderWay; });
        waiting_.push_back(std::move(file));
        ++under_way_;
        // A thread that is writing takes the next file when it is done; another
        // is woken (which costs more than a small file) only when files pile up.
        wake = writing_ == 0 || waiting_.size() > 1;
    }
    if (wake) work_.notify_one();
}

std::vector<FileWriter::Failure> FileWriter::wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return under_way_ == 0; });
    std::vector<Failure> failures = std::move(failures_);
    failures_.clear();
    std::sort(failures.begin(), failures.end(), [](const Failure& a, const Failure& b) { return a.number < b.number; });
    return failures;
}

void FileWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        File file = std::move(waiting_.front());
        waiting_.pop_front();
        ByteBuffer buffer = take_buffer();
        ++writing_;
        lock.unlock();
        const int e = write_file(file, buffer);
        lock.lock();
        --writing_;
        done(file, std::move(buffer), e);
        finished_.notify_all();
    }
}

void FileWriter::done(const File& file, ByteBuffer buffer, int errnum) {
    if (errnum != 0) {
        failures_.push_back({file.number, errnum});
        failed_.store(true, std::memory_order_relaxed);
    }
    buffer.size = 0;
    free_.push_back(std::move(buffer));
    --under_way_;
}

int FileWriter::write_file(const File& file, ByteBuffer& buffer) const {
    file.fill(buffer);
    // A plain descriptor, as fopen "wb" opens it, without a stream buffer to allocate and fill.
    const int fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int e = write_all(fd, buffer.bytes.get(), buffer.size);
    // Failures of the early write-out do not matter: the sync that follows reports them.
    if (e == 0 && write_out_) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0 && written_) written_(file.number);
    return e;
}

}  // namespace vta
