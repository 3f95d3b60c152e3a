// SPDX-License-Identifier: Apache-2.0
// The plain-text file driver: a file of text lines, one record field, and the
// file operations the print run uses. Names are Windows-1252 bytes; the file
// system gets them in UTF-8 (os_path). Every operation returns 0 or the errno
// of the failing call; the run may ignore it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/text.h"

namespace vta {

class TextFile {
public:
    // The two sharing modes the run opens files in. Both lock the file
    // exclusively (flock): read-only deny-all refuses every other opener, and
    // read-write deny-write refuses the other openers too, since each of them
    // asks for an access this one denies.
    enum class Access { read_only_deny_all, read_write_deny_write };

    // The record: add writes it as one line.
    FixedString<255> ASC4_STRING;

    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // The name is cut at 254 bytes.
    void set_name(std::string_view name);
    std::string_view name() const { return name_.view(); }
    bool is_open() const { return fd_ >= 0; }

    int open(Access access);
    int close();
    // Make an empty file under the name, truncating one that exists; the object stays closed.
    int create();
    // Remove the file of a closed object.
    int remove();
    // Append ASC4_STRING without its trailing blanks, then CR LF; needs read-write access.
    int add();
    // Size of the open file in bytes; -1 when the object is not open.
    std::int64_t size() const;
    // Copy the closed file to new_name, replacing a file of that name.
    int copy(std::string_view new_name) const;

    static bool exists(std::string_view name);

private:
    CString<255> name_{};
    int fd_ = -1;
    Access access_ = Access::read_only_deny_all;
};

}  // namespace vta
