// SPDX-License-Identifier: Apache-2.0
// Page files read back in order, the next one on a thread of its own while
// the caller draws the last: reading a page overlaps writing the one before.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/path_list.h"
#include "platform/base/result.h"
#include "platform/page/page.h"

namespace vta {

class PageReader {
public:
    // The files (Windows-1252 names), `rounds` times over. One page alone, or
    // every page where no thread can be started, is read on the caller's thread.
    PageReader(PathSpan files, int rounds);
    // Stops reading ahead.
    ~PageReader();
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    // The next page into page (whose storage it takes back for a later one):
    // true, false at the end, or the error of a file that could not be read.
    // Nothing is read after a file that could not be: the end follows.
    Result<bool> next(Page& page);
    // The file of the page last given or refused.
    std::string file() const { return files_[(given_ == 0 ? 0 : given_ - 1) % files_.size()]; }

private:
    void read_ahead();

    const PathSpan files_;
    const std::size_t total_;
    std::size_t given_ = 0;
    bool failed_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    Page ready_;  // read ahead, waiting for the caller
    bool full_ = false, stop_ = false;
    Result<void> read_ = {};
    std::thread thread_;
};

}  // namespace vta
