// SPDX-License-Identifier: Apache-2.0
// Flate compression (the zlib format PDF streams use) through libdeflate.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vta {

// The level PDF streams are compressed at, measured on 2,000 invoice pages:
// levels 1, 2, 3 and 6 took 0.33, 0.35, 0.37 and 0.40 s for 7.9, 7.7, 7.5 and
// 7.2 MB; past 2 each level costs more time than it saves bytes.
inline constexpr int kFlateLevel = 2;

// Compresses bytes into out, replacing what it held.
void flate(std::string_view bytes, std::string& out, int level = kFlateLevel);

// Compresses a batch of pieces at a time on a thread of its own, started with
// the first batch, so that the next batch is made meanwhile: a page alone was
// too small a piece for the waking of a thread it cost. Where no thread can be
// started, each batch is compressed as it is given.
class BackgroundFlate {
public:
    BackgroundFlate();
    ~BackgroundFlate();
    BackgroundFlate(const BackgroundFlate&) = delete;
    BackgroundFlate& operator=(const BackgroundFlate&) = delete;

    // Starts compressing pieces, whose contents it takes in exchange for the
    // storage of an earlier batch. The batch before must have been collected.
    void start(std::vector<std::string>& pieces);
    // Waits for the batch started last and gives its compressed pieces, in
    // order, to be taken until the next batch starts.
    std::vector<std::string>& collect();
    // A batch was started and not collected yet.
    bool pending() const { return pending_; }

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> in_, out_;
    bool pending_ = false, ready_ = false, stop_ = false;
    std::thread thread_;
};

}  // namespace vta
