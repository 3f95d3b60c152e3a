// SPDX-License-Identifier: Apache-2.0
#include "platform/pdf/deflate.h"

#include <libdeflate.h>

#include <memory>
#include <new>

#include "platform/files/worker.h"

namespace vta {

namespace {

struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per thread and level, made on first use.
libdeflate_compressor* compressor(int level) {
    thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> made[13];
    auto& c = made[level];
    if (!c) c.reset(libdeflate_alloc_compressor(level));
    if (!c) throw std::bad_alloc();
    return c.get();
}

}  // namespace

void flate(std::string_view bytes, std::string& out, int level) {
    libdeflate_compressor* c = compressor(level < 0 ? 0 : level > 12 ? 12 : level);
    // Compressed into room that only grows, so that no piece pays for
    // clearing room for its worst case: the result is a fraction of it.
    thread_local std::string room;
    if (const std::size_t bound = libdeflate_zlib_compress_bound(c, bytes.size()); room.size() < bound)
        room.resize(bound);
    const std::size_t n = libdeflate_zlib_compress(c, bytes.data(), bytes.size(), room.data(), room.size());
    out.assign(room.data(), n);
}

namespace {

void flate_all(const std::vector<std::string>& in, std::vector<std::string>& out) {
    out.resize(in.size());
    for (std::size_t k = 0; k < in.size(); ++k) flate(in[k], out[k]);
}

}  // namespace

BackgroundFlate::BackgroundFlate() = default;

BackgroundFlate::~BackgroundFlate() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundFlate::start(std::vector<std::string>& pieces) {
    if (!thread_.joinable()) {
        if (!start_worker(thread_, [this] { run(); })) {
            // Without a thread to be had, the batch is compressed here and now.
            in_.swap(pieces);
            flate_all(in_, out_);
            pending_ = true;
            ready_ = true;
            return;
        }
    }
    {
        const std::lock_guard lock(mutex_);
        in_.swap(pieces);
        pending_ = true;
        ready_ = false;
    }
    changed_.notify_all();
}

std::vector<std::string>& BackgroundFlate::collect() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_; });
    pending_ = false;
    return out_;
}

void BackgroundFlate::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || (pending_ && !ready_); });
        if (stop_) return;
        // The batch is the thread's alone until it says it is ready.
        lock.unlock();
        flate_all(in_, out_);
        lock.lock();
        ready_ = true;
        changed_.notify_all();
    }
}

}  // namespace vta
