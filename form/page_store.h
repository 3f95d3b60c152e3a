// Where finished pages go once a page-image queue is attached: one WMF file per
// page in a private folder of the run, its full name appended to the queue.
// The folder and its files go when the store does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/page_queue.h"
#include "platform/page.h"

namespace vta {

class PageStore {
public:
    // Creates the folder (mode 0700) under $TMPDIR, or /tmp.
    explicit PageStore(PageImageQueue& queue);
    ~PageStore();
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;

    // Writes the page as the next numbered file and appends its name; false
    // (and nothing appended) when the file cannot be written. After the first
    // failure no page is stored any more: the pages would not be the whole run.
    bool store(const Page& page);

    const std::string& folder() const { return folder_; }  // empty when it could not be created
    // Why the folder could not be made or a page not written (Spanish); empty while all went well.
    const std::string& error() const { return error_; }

private:
    PageImageQueue& queue_;
    std::string folder_;     // Windows-1252, as the queue names it
    std::string folder_os_;  // as the file system names it
    std::string path_;
    std::vector<std::uint8_t> scratch_;
    int pages_ = 0;
    std::string error_;
};

}  // namespace vta
