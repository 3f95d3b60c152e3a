// Starts the write-out of finished files to the disk on a thread of its own,
// while the caller goes on: a later sync of the file system (before files are
// put in place) then finds most of their bytes written and waits little.
// Only for files that are kept: for ones about to be removed it wastes the disk.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace vta {

class EarlyWriteback {
public:
    EarlyWriteback();
    // Waits for the file under way; the ones still waiting are left to the sync.
    ~EarlyWriteback();
    EarlyWriteback(const EarlyWriteback&) = delete;
    EarlyWriteback& operator=(const EarlyWriteback&) = delete;

    // path as the file system names it; a file that cannot be opened is left
    // alone. When the disk lags far behind, the oldest waiting are dropped.
    void add(std::string path);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> paths_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace vta
