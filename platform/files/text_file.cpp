// SPDX-License-Identifier: Apache-2.0
#include "platform/files/text_file.h"

#include "platform/base/encoding.h"
#include "platform/files/file_copy.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vta {

// Handles a text file by name, either closed or held open under an exclusive lock, and appends
// records to it as lines. The descriptor carries the state: add needs a file opened for writing,
// while create, remove and copy answer EBUSY as long as it is open. These operations return 0 or
// an errno. The destructor closes what is still open but drops the result, so a caller that must
// know of a failed close calls close itself.
TextFile::~TextFile() { close(); }

void TextFile::set_name(std::string_view name) { name_.assign(name); }

int TextFile::open(Access access) {
    if (fd_ >= 0) return EBUSY;
    // Without O_CREAT a missing file is an error, so a new one goes through create first. O_APPEND
    // puts each write at the current end of the file.
    const int flags = (access == Access::read_only_deny_all ? O_RDONLY : O_RDWR | O_APPEND) | O_CLOEXEC;
    const int fd = ::open(os_path(name_.view()).c_str(), flags);
    if (fd < 0) return errno;
    // A lock held elsewhere fails at once instead of waiting. Reading takes the exclusive lock
    // too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    fd_ = fd;
    access_ = access;
    return 0;
}

int TextFile::close() {
    if (fd_ < 0) return EBADF;
    const int fd = fd_;
    // Cleared before the close, so that a failure is not followed by a second close of a number
    // that may have been reused.
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

int TextFile::create() {
    if (fd_ >= 0) return EBUSY;
    const int fd = ::open(os_path(name_.view()).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    return ::close(fd) == 0 ? 0 : errno;
}

int TextFile::remove() {
    if (fd_ >= 0) return EBUSY;
    return ::unlink(os_path(name_.view()).c_str()) == 0 ? 0 : errno;
}

int TextFile::add() {
    if (fd_ < 0) return EBADF;
    if (access_ != Access::read_write_deny_write) return EACCES;
    // One write per line: the record and its line end go out together.
    char line[FixedString<255>::width() + 2];
    const std::string_view text = ASC4_STRING.clip();
    std::memcpy(line, text.data(), text.size());
    // The buffer is two bytes wider than the full field, so the line end fits even after a text of
    // 255 bytes.
    line[text.size()] = '\r';
    line[text.size() + 1] = '\n';
    return write_all(fd_, line, text.size() + 2);
}

std::int64_t TextFile::size() const {
    struct stat st {};
    // An empty file gives 0, so -1 is left to mean closed or unreadable.
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

int TextFile::copy(std::string_view new_name) const {
    if (fd_ >= 0) return EBUSY;
    // One open of each side and the kernel's copy: the export copies every page of a batch.
    const int from = ::open(os_path(name_.view()).c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return errno;
    const int to = ::open(os_path(new_name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (to < 0) {
        const int err = errno;
        ::close(from);
        return err;
    }
    int result = copy_descriptor(from, to);
    // Closing can report a write error that came late; it counts only when the copy itself
    // succeeded, so the first error is kept.
    if (::close(to) != 0 && result == 0) result = errno;
    ::close(from);
    return result;
}

bool TextFile::exists(std::string_view name) {
    const std::string path = os_path(name);
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace vta
