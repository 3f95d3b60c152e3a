// Output files that appear under their names whole or not at all. The bytes go
// to a fresh temporary file beside the destination, created exclusively (so it
// never follows a link nor takes over another run's file), and replace the
// destination by a rename only once every write went through. A destination
// that exists and is not a regular file (a device, a folder, a link) is never
// replaced. Names are Windows-1252 bytes, as the module holds them.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vta {

// How a file operation went: an empty message when it went through, else one
// Spanish sentence that names the file.
struct FileResult {
    std::string message;
    explicit operator bool() const { return message.empty(); }
};

// A Spanish sentence naming the file: the lead, the file (UTF-8) and the reason errnum gives.
FileResult file_error(std::string_view lead, std::string_view name_1252, int errnum);

// Whether name may be written: it does not exist, or it is a regular file.
FileResult check_destination(std::string_view name);

class WholeFile {
public:
    WholeFile() = default;
    // Removes the temporary file unless it was put in place.
    ~WholeFile();
    WholeFile(WholeFile&& other) noexcept;
    WholeFile& operator=(WholeFile&&) = delete;
    WholeFile(const WholeFile&) = delete;

    // Creates the temporary file for name, in name's folder; refused when name
    // is not a possible destination.
    FileResult create(std::string_view name);
    FileResult write(const void* data, std::size_t size);
    // Appends every byte of the file source.
    FileResult copy_from(std::string_view source);
    // Pushes the bytes to the disk and closes the temporary; the destination is still untouched.
    FileResult finish();
    const std::string& name() const { return name_; }

private:
    friend FileResult put_in_place(std::span<WholeFile> files);
    void discard();

    std::string name_;       // the destination, Windows-1252
    std::string temporary_;  // as the file system names it
    int fd_ = -1;
    bool placed_ = false;
};

// Renames finished files over their destinations as one step: under an
// exclusive lock of the first file's folder, so that two runs' sets never mix
// and the later one wins whole, and with the interrupting signals held back.
// Every destination is checked again first; when one is refused, none is
// replaced and every temporary file is removed.
FileResult put_in_place(std::span<WholeFile> files);

}  // namespace vta
