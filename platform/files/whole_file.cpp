// SPDX-License-Identifier: Apache-2.0
#include "platform/files/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/encoding.h"
#include "platform/files/file_copy.h"
#include "platform/files/interrupt.h"
#include "platform/files/leftovers.h"

namespace vta {

namespace {

// Random names a temporary file is tried under before the folder is taken for
// one that refuses new files: a clash of 32-bit names is rare already.
constexpr int kTemporaryNameTries = 100;

// The folder of a path and the name in it; "." when the path names no folder.
std::pair<std::string, std::string> split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

Error refused(std::string_view name, const char* what) {
    const std::string shown = cp1252_to_utf8(name);
    return {"El destino " + shown + " " + what + ": no se reemplaza.", shown};
}

// A Spanish sentence naming the file (Windows-1252), with the reason errnum gives.
Error file_error(std::string_view lead, std::string_view name, int errnum, Attempt attempt = Attempt::write) {
    const std::string shown = cp1252_to_utf8(name);
    return system_error(std::string(lead) + " " + shown, shown, errnum, attempt);
}

// The hidden name, in the destination's folder, of the temporary for the file.
// A file named as long as the file system allows still gets one: its name is
// cut short there, at a character's start, to leave room for the dot and the suffix.
std::string temporary_file(const std::string& file, std::uint32_t suffix) {
    char hex[16];
    const int n = std::snprintf(hex, sizeof hex, ".%08x", static_cast<unsigned>(suffix));
    std::size_t kept = std::min(file.size(), static_cast<std::size_t>(NAME_MAX - 1 - n));
    while (kept > 0 && kept < file.size() && (static_cast<unsigned char>(file[kept]) & 0xC0) == 0x80) --kept;
    return "." + file.substr(0, kept) + hex;
}

// The temporary for path, beside it.
std::string temporary_name(const std::string& path, std::uint32_t suffix) {
    const auto [folder, file] = split(path);
    return folder + "/" + temporary_file(file, suffix);
}

constexpr std::size_t kSyncedOneByOne = 8;

// Brings the temporary for name to the disk.
Result<void> sync_file(const std::string& name, std::uint32_t suffix) {
    const int fd = ::open(temporary_name(os_path(name), suffix).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return file_error("No se pudo escribir el archivo", name, errno);
    const int e = ::fdatasync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (e != 0) return file_error("No se pudo escribir el archivo", name, e);
    return {};
}

struct KeptFile {
    std::uint32_t major = 0, minor = 0;
    std::uint64_t inode = 0;
    bool operator==(const KeptFile&) const = default;
};

thread_local std::optional<KeptFile> t_kept;

// Whether the file at path (from the folder dirfd), not following a link, may
// be replaced by name's temporary: it does not exist, or it is a regular file
// whose name the file system lets go. An immutable or append-only file would
// refuse its rename only once the files before it in a set were replaced.
Result<void> replaceable(std::string_view name, int dirfd, const char* path) {
    struct statx st {};
    if (::statx(dirfd, path, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO, &st) != 0) return {};
    if (S_ISDIR(st.stx_mode)) return refused(name, "es una carpeta, no un archivo");
    if (S_ISLNK(st.stx_mode)) return refused(name, "es un enlace simbólico, no un archivo normal");
    if (!S_ISREG(st.stx_mode)) return refused(name, "es un dispositivo u otro archivo especial, no un archivo normal");
    if (st.stx_attributes & st.stx_attributes_mask & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND))
        return refused(name, "está protegido contra cambios (inmutable o de solo añadir)");
    if (t_kept == KeptFile{st.stx_dev_major, st.stx_dev_minor, st.stx_ino})
        return refused(name, "es la base de datos de la empresa");
    return {};
}

}  // namespace

void keep_from_outputs(const std::string& path) {
    struct statx st {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO, &st) != 0) t_kept.reset();
    else t_kept = KeptFile{st.stx_dev_major, st.stx_dev_minor, st.stx_ino};
}

Result<void> check_destination(std::string_view name) { return replaceable(name, AT_FDCWD, os_path(name).c_str()); }

WholeFile::~WholeFile() { discard(); }

WholeFile::WholeFile(WholeFile&& other) noexcept
    : name_(std::move(other.name_)), fd_(other.fd_), suffix_(other.suffix_), made_(other.made_) {
    other.made_ = false;
    other.fd_ = -1;
}

std::string WholeFile::temporary() const { return temporary_name(os_path(name_), suffix_); }

void WholeFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (made_) ::unlink(temporary().c_str());
    made_ = false;
}

template <typename Make>
Result<void> WholeFile::start(std::string_view name, Make make) {
    discard();
    name_.assign(name);
    if (auto usable = check_destination(name); !usable) return usable;
    const std::string path = os_path(name);
    if (split(path).second.empty()) return refused(name, "es una carpeta, no un archivo");
    // A hidden name of the destination's folder, so that the rename stays on one
    // file system; an exclusive create makes it ours alone and refuses a link put in its place.
    claim_folder(split(path).first);
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        const std::uint32_t suffix = temporary_suffix();
        const int e = make(temporary_name(path, suffix));
        if (e == 0) {
            suffix_ = suffix;
            made_ = true;
            return {};
        }
        if (e != EEXIST) return file_error("No se pudo crear un archivo temporal para", name, e);
    }
    return file_error("No se pudo crear un archivo temporal para", name, EEXIST);
}

Result<void> WholeFile::create(std::string_view name) {
    return start(name, [this](const std::string& temporary) {
        fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        return fd_ >= 0 ? 0 : errno;
    });
}

Result<void> WholeFile::create_copy(std::string_view name, std::string_view source) {
    const std::string from = os_path(source);
    // link never follows nor replaces what stands at the new name.
    if (start(name, [&from](const std::string& temporary) { return ::link(from.c_str(), temporary.c_str()) == 0 ? 0 : errno; }))
        return {};
    // Another file system, or one without second names: the bytes are copied.
    Result<void> made = create(name);
    if (made) made = copy_from(source);
    if (made) made = finish();
    if (!made) discard();
    return made;
}

Result<void> WholeFile::write(const void* data, std::size_t size) {
    if (fd_ < 0) return file_error("No se pudo escribir el archivo", name_, EBADF);
    if (const int e = write_all(fd_, data, size); e != 0) return file_error("No se pudo escribir el archivo", name_, e);
    return {};
}

Result<void> WholeFile::copy_from(std::string_view source) {
    if (fd_ < 0) return file_error("No se pudo escribir el archivo", name_, EBADF);
    const int from = ::open(os_path(source).c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return file_error("No se pudo leer el archivo", source, errno, Attempt::read);
    const int e = copy_descriptor(from, fd_);
    ::close(from);
    if (e != 0) return file_error("No se pudo copiar " + cp1252_to_utf8(source) + " en", name_, e);
    return {};
}

Result<void> WholeFile::finish() {
    if (fd_ < 0) return file_error("No se pudo escribir el archivo", name_, EBADF);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return file_error("No se pudo escribir el archivo", name_, errno);
    return {};
}

std::uint32_t WholeFile::release() {
    made_ = false;
    return suffix_;
}

void remove_temporary(std::string_view name, std::uint32_t suffix) {
    ::unlink(temporary_name(os_path(name), suffix).c_str());
}

WholeFileSet::~WholeFileSet() { discard(0); }

void WholeFileSet::discard(std::size_t from) {
    for (std::size_t i = from; i < names_.size(); ++i) remove_temporary(names_[i], suffixes_[i]);
    names_.clear();
    suffixes_.clear();
}

Result<void> WholeFileSet::add(WholeFile& file) {
    if (file.fd_ >= 0 || !file.made_) {
        file.discard();
        return file_error("No se terminó de escribir el archivo", file.name_, EBADF);
    }
    names_.push_back(file.name_);
    suffixes_.push_back(file.suffix_);
    file.made_ = false;  // the set removes it now
    return {};
}

void WholeFileSet::add_made(std::string_view name, std::uint32_t suffix) {
    names_.push_back(name);
    suffixes_.push_back(suffix);
}

void WholeFileSet::add_all(WholeFileSet& other) {
    // A set of its own members takes the other's whole, rather than hold its
    // hundreds of thousands of names twice until it lets go of them.
    if (names_.empty()) {
        std::swap(names_, other.names_);
        std::swap(suffixes_, other.suffixes_);
    }
    for (std::size_t i = 0; i < other.names_.size(); ++i) add_made(other.names_[i], other.suffixes_[i]);
    other.names_.clear();
    other.suffixes_.clear();
}

Result<void> WholeFileSet::add_copy(std::string_view name, std::string_view source) {
    WholeFile copy;
    if (auto made = copy.create_copy(name, source); !made) return made;
    return add(copy);
}

namespace {

// Brings the folder's changes of names to the disk.
Result<void> sync_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int e = fd < 0 ? errno : ::fsync(fd) == 0 ? 0 : errno;
    if (fd >= 0) ::close(fd);
    if (e != 0) return file_error("No se pudo escribir en la carpeta", utf8_to_cp1252(folder), e);
    return {};
}

// The list a set replaces, renamed aside under a hidden name of its folder
// until the set is in place, so that no crash leaves it over files it does not name.
class ListAside {
public:
    // Nothing to do when the destination holds no file.
    Result<void> take_away(std::string_view name) {
        name_ = os_path(name);
        for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
            aside_ = temporary_name(name_, temporary_suffix());
            if (::renameat2(AT_FDCWD, name_.c_str(), AT_FDCWD, aside_.c_str(), RENAME_NOREPLACE) == 0) {
                taken_ = true;
                return sync_folder(split(name_).first);
            }
            if (errno == ENOENT) return {};
            if (errno != EEXIST) return file_error("No se pudo apartar la lista anterior", name, errno);
        }
        return file_error("No se pudo apartar la lista anterior", name, EEXIST);
    }
    // The set did not change: the list goes back where it was.
    void put_back() {
        if (taken_ && ::rename(aside_.c_str(), name_.c_str()) == 0) taken_ = false;
    }
    ~ListAside() {
        if (taken_) ::unlink(aside_.c_str());
    }

private:
    std::string name_, aside_;
    bool taken_ = false;
};

}  // namespace

Result<void> WholeFileSet::put_in_place(Last last) {
    if (names_.size() == 0) return {};
    const std::string folder = split(os_path(names_[0])).first;
    // Held until the descriptor closes: a second run's set waits for this one.
    // A folder this process may not read is written to without the lock.
    const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    // The bytes reach the disk before any name changes, so that a crash leaves
    // either the earlier files or the new ones, not empty ones. A few files are
    // synced one by one: a sync of the whole file system would also write out
    // the run's page files, only for them to be removed.
    Result<void> synced;
    // One sync of the folder's file system serves only when every file is in that folder.
    bool one_folder = lock >= 0;
    for (std::size_t i = 1; one_folder && i < names_.size(); ++i) one_folder = split(os_path(names_[i])).first == folder;
    if (names_.size() <= kSyncedOneByOne || !one_folder) {
        for (std::size_t i = 0; synced && i < names_.size(); ++i) synced = sync_file(names_[i], suffixes_[i]);
    } else if (::syncfs(lock) != 0) {
        synced = file_error("No se pudo escribir en la carpeta", utf8_to_cp1252(folder), errno);
    }
    if (!synced) {
        if (lock >= 0) ::close(lock);
        discard(0);
        return synced;
    }
    Result<void> result;
    std::size_t placed = 0;
    {
        const InterruptsHeld held;
        // In one folder the names are found from its descriptor, without
        // walking the folder's path again for every file.
        const auto in_folder = [&](std::size_t i) { return split(os_path(names_[i])).second; };
        for (std::size_t i = 0; result && i < names_.size(); ++i) {
            if (one_folder) {
                result = replaceable(names_[i], lock, in_folder(i).c_str());
            } else {
                result = check_destination(names_[i]);
            }
        }
        ListAside old_list;
        if (result && last == Last::list_of_the_others) result = old_list.take_away(names_[names_.size() - 1]);
        while (result && placed < names_.size()) {
            const std::string name = names_[placed];
            int moved;
            if (one_folder) {
                const std::string file = in_folder(placed);
                moved = ::renameat(lock, temporary_file(file, suffixes_[placed]).c_str(), lock, file.c_str());
            } else {
                moved = std::rename(temporary_name(os_path(name), suffixes_[placed]).c_str(), os_path(name).c_str());
            }
            if (moved != 0)
                result = file_error("No se pudo poner en su lugar el archivo", name, errno);
            else
                ++placed;
        }
        if (!result && placed == 0) old_list.put_back();
    }
    if (lock >= 0) ::close(lock);
    discard(placed);
    return result;
}

Result<void> put_in_place(std::span<WholeFile> files) {
    WholeFileSet set;
    for (WholeFile& f : files)
        if (auto added = set.add(f); !added) {
            for (WholeFile& other : files) other.discard();
            return added;
        }
    return set.put_in_place();
}

}  // namespace vta
