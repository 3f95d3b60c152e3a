// SPDX-License-Identifier: Apache-2.0
// Output files that appear under their names whole or not at all. The bytes go
// to a fresh temporary file beside the destination, created exclusively (so it
// never follows a link nor takes over another run's file), and replace the
// destination by a rename only once every write went through. A destination
// that exists and is not a regular file (a device, a folder, a link) is never
// replaced. Names are Windows-1252 bytes, as the module holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/path_list.h"
#include "platform/base/result.h"

namespace vta {

// Whether name may be written: it does not exist, or it is a regular file.
Result<void> check_destination(std::string_view name);

// The file at path (as the file system names it) is never replaced by an
// output put in place on the calling thread: the company database its runs
// read. A later call names another; a path that names no file keeps none.
void keep_from_outputs(const std::string& path);

class WholeFile {
public:
    WholeFile() = default;
    // Removes the temporary file unless it was put in place or handed to a set.
    ~WholeFile();
    WholeFile(WholeFile&& other) noexcept;
    WholeFile& operator=(WholeFile&&) = delete;
    WholeFile(const WholeFile&) = delete;

    // Creates the temporary file for name, in name's folder; refused when name
    // is not a possible destination.
    Result<void> create(std::string_view name);
    // Creates the temporary for name, finished, with the bytes of the file
    // source: a second name of source when both are on one file system (so
    // source must not change afterwards), else a copy.
    Result<void> create_copy(std::string_view name, std::string_view source);
    Result<void> write(const void* data, std::size_t size);
    // Closes the temporary; the destination is still untouched.
    Result<void> finish();
    const std::string& name() const { return name_; }
    // The temporary file's name, as the file system names it: the finished
    // bytes for a reader that takes them from there (a print queue), until the
    // file is put in place or goes.
    std::string temporary() const;
    // Lets go of a finished temporary, for a holder that keeps only its
    // suffix: WholeFileSet::add_made takes it over, remove_temporary removes it.
    std::uint32_t release();

private:
    friend class WholeFileSet;
    friend Result<void> put_in_place(std::span<WholeFile> files);
    void discard();
    // Makes the temporary with make(temporary name), 0 or an errno; EEXIST tries another name.
    template <typename Make>
    Result<void> start(std::string_view name, Make make);
    // Appends every byte of the file source.
    Result<void> copy_from(std::string_view source);

    // An export holds one per page: the temporary's name is not kept but made
    // again from the destination's and the random suffix.
    std::string name_;  // the destination, Windows-1252
    int fd_ = -1;
    std::uint32_t suffix_ = 0;
    bool made_ = false;  // the temporary exists and is this object's to remove
};

// Finished files put in place together, in the order they were added: for an
// export of hundreds of thousands, a member keeps only its name and the
// suffix of its temporary. The temporaries not put in place go with the set.
class WholeFileSet {
public:
    WholeFileSet() = default;
    ~WholeFileSet();
    WholeFileSet(const WholeFileSet&) = delete;
    WholeFileSet& operator=(const WholeFileSet&) = delete;

    // Takes over a finished file; an error, and the file dropped, when it is not.
    Result<void> add(WholeFile& file);
    // Adds name with the bytes of source, as WholeFile::create_copy makes them.
    Result<void> add_copy(std::string_view name, std::string_view source);
    // Takes over the temporary for name that a WholeFile finished and released.
    void add_made(std::string_view name, std::uint32_t suffix);
    // Takes over every member of other, after this set's own; other is empty afterwards.
    void add_all(WholeFileSet& other);
    std::size_t size() const { return names_.size(); }
    std::string name(std::size_t i) const { return names_[i]; }

    // What the last member of a set is to the others.
    enum class Last {
        member,  // one file among the others
        // The list that names the others: a reader trusts the files it names.
        // The list the destination held is taken away before the first file is
        // replaced, and the new one comes last, so that a set a crash cut short
        // has no list: a reader finds the earlier files with their list, the
        // new ones with theirs, or no list.
        list_of_the_others,
    };
    // As put_in_place below; the set is empty afterwards.
    Result<void> put_in_place(Last last = Last::member);

private:
    // Removes the temporaries of the members from `from` on and empties the set.
    void discard(std::size_t from);

    PathList names_;  // Windows-1252
    std::deque<std::uint32_t> suffixes_;
};

// Removes the temporary for name that a WholeFile finished and released.
void remove_temporary(std::string_view name, std::uint32_t suffix);

// Renames finished files over their destinations as one step: under an
// exclusive lock of the first file's folder, so that two runs' sets never mix
// and the later one wins whole, after their bytes reached the disk, and with
// the interrupting signals held back. Every destination is checked again
// first; when one is refused, none is replaced. Every temporary file is gone
// afterwards.
Result<void> put_in_place(std::span<WholeFile> files);

}  // namespace vta
