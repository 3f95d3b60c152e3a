// SPDX-License-Identifier: Apache-2.0
// Where finished pages go once a page-image queue is attached: one WMF file per
// page in a private folder of the run, its full name appended to the queue.
// Threads of their own write the files while the run composes the next page;
// finish tells which could not be written. The folder and its files go when
// the store does. A stored file is never written again, so that an export may
// give it a second name instead of copying it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/page_queue.h"
#include "platform/base/result.h"
#include "platform/files/file_writer.h"
#include "platform/page/page.h"

namespace vta {

class PageStore {
public:
    // Creates the folder (mode 0700) under $TMPDIR, or /tmp; when it cannot,
    // every store() tells why.
    // kept: the pages will outlive the run (an export gives them second
    // names), so their write-out to the disk starts as each is written.
    // written, when given, is called on the store's threads once a page's
    // file is written whole: its entry in the queue and its name.
    using Written = std::function<void(std::size_t entry, const std::string& name)>;
    PageStore(PageImageQueue& queue, bool kept, Written written = {});
    ~PageStore();
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;

    // Takes the page over as the next numbered file (page is left empty, with
    // the storage of an earlier one) and appends its name; an error (and
    // nothing appended, the page left as it was) when there is no folder for it.
    Result<void> store(Page& page);
    // Whether a page handed over could not be written so far; it does not wait.
    bool failing() const { return writer_ && writer_->failed(); }

    struct Failures {
        int pages = 0;
        std::optional<Error> first;
    };
    // Waits until every page handed over is written: how many could not be, and why the first could not.
    Failures finish();
    // Nothing reads the page files any more: their removal starts now, on a
    // thread of its own, and the store's end waits for it.
    void drop_files();

    const std::string& folder() const { return folder_; }  // empty when it could not be created

private:
    PageImageQueue& queue_;
    const std::size_t first_entry_;  // the queue's entry of page 1
    std::string folder_;     // Windows-1252, as the queue names it
    std::string folder_os_;  // as the file system names it
    int folder_lock_ = -1;   // held while the folder is the run's
    std::optional<Error> folder_error_;
    std::string path_;
    int pages_ = 0;
    std::mutex spare_mutex_;
    std::vector<Page> spare_;  // pages written, kept for their storage
    std::unique_ptr<FileWriter> writer_;
    std::thread remover_;
};

}  // namespace vta
