// SPDX-License-Identifier: Apache-2.0
#include "form/page_store.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/base/encoding.h"
#include "platform/files/leftovers.h"
#include "platform/files/worker.h"
#include "platform/wmf/wmf_writer.h"

namespace vta {

namespace {

// The file name of page number `page` in the folder.
std::string page_name(int page) {
    char name[32];
    std::snprintf(name, sizeof name, "/pagina%04d.wmf", page);
    return name;
}

}  // namespace

PageStore::PageStore(PageImageQueue& queue, bool kept, Written written) : queue_(queue), first_entry_(queue.size()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string parent = (tmp && *tmp) ? tmp : "/tmp";
    // The queue holds Windows-1252 names of at most 256 characters: a folder that
    // does not fit, or whose UTF-8 name Windows-1252 cannot spell, gives way to /tmp.
    const bool fits = parent.size() + sizeof "/vta51-XXXXXX/pagina0000.wmf" <= PageImageEntry{}.FILENAME.width();
    if (!fits || cp1252_to_utf8(utf8_to_cp1252(parent)) != parent) parent = "/tmp";
    // The folder has mode 0700: the pages are the run's alone.
    LockedFolder made;
    if (const int e = make_page_folder(parent, made); e == 0) {
        folder_lock_ = made.lock_fd;
        folder_os_ = made.path;
        folder_ = utf8_to_cp1252(made.path);
        FileWriter::Written told;
        if (written)
            told = [this, written = std::move(written)](std::size_t page) {
                written(first_entry_ + page - 1, folder_ + page_name(static_cast<int>(page)));
            };
        writer_ = std::make_unique<FileWriter>(kept, std::move(told));
    } else {
        folder_error_ = system_error("No se pudo crear la carpeta temporal de las páginas en " + parent, parent, e);
    }
}

PageStore::~PageStore() {
    // The files under way are written before the folder goes, so that none outlives it.
    writer_.reset();
    if (remover_.joinable()) remover_.join();
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_os_, ec);
    // The lock goes with the folder: until then no other run takes the folder for a dead run's.
    ::close(folder_lock_);
}

Result<void> PageStore::store(Page& page) {
    if (folder_error_) return *folder_error_;
    const std::string name = page_name(++pages_);
    // The page is encoded on the writing thread too; the report composes the
    // next one in the storage of a page written before.
    auto taken = std::make_shared<Page>();
    {
        const std::lock_guard lock(spare_mutex_);
        if (!spare_.empty()) {
            *taken = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    std::swap(*taken, page);
    page.clear();
    writer_->write(static_cast<std::size_t>(pages_), folder_os_ + name, [this, taken](ByteBuffer& bytes) {
        write_wmf(*taken, bytes);
        taken->clear();
        const std::lock_guard lock(spare_mutex_);
        spare_.push_back(std::move(*taken));
    });
    path_.assign(folder_).append(name);
    queue_.push_back(PageImageEntry{FixedString<256>(path_)});
    return {};
}

void PageStore::drop_files() {
    if (folder_.empty() || remover_.joinable()) return;
    if (writer_) writer_->wait();
    // Without a thread to be had, the store's end removes them.
    start_worker(remover_, [folder = std::filesystem::path(folder_os_)] {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            ::unlink(it->path().c_str());
    });
}

PageStore::Failures PageStore::finish() {
    Failures f;
    if (!writer_) return f;
    const std::vector<FileWriter::Failure> failed = writer_->wait();
    f.pages = static_cast<int>(failed.size());
    if (!failed.empty()) {
        const std::string shown = cp1252_to_utf8(folder_) + page_name(static_cast<int>(failed.front().number));
        f.first = system_error("No se pudo escribir la página " + shown, shown, failed.front().errnum);
    }
    return f;
}

}  // namespace vta
