// SPDX-License-Identifier: Apache-2.0
#include "platform/files/leftovers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace vta {

namespace {

constexpr std::string_view kLockLead = ".vta51-";
constexpr std::string_view kLockEnd = ".lock";
constexpr std::string_view kPageFolderLead = "vta51-";

std::uint32_t random_bits() {
    std::uint32_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) != sizeof bits) bits = static_cast<std::uint32_t>(std::rand());
    return bits;
}

bool is_hex(std::string_view s) {
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return !s.empty();
}

// The token of a lock file's name (".vta51-TTTT.lock"); empty when it is none.
std::string_view lock_token(std::string_view name) {
    if (!name.starts_with(kLockLead) || !name.ends_with(kLockEnd)) return {};
    const std::string_view token = name.substr(kLockLead.size(), name.size() - kLockLead.size() - kLockEnd.size());
    return token.size() == 4 && is_hex(token) ? token : std::string_view();
}

// The token of a temporary's name (".NAME.TTTTxxxx"); empty when it is none.
std::string_view temporary_token(std::string_view name) {
    if (name.size() < 11 || name[0] != '.' || name[name.size() - 9] != '.') return {};
    const std::string_view suffix = name.substr(name.size() - 8);
    return is_hex(suffix) ? suffix.substr(0, 4) : std::string_view();
}

// File systems whose locks another machine may not see.
bool on_network(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x65735546:  // FUSE (sshfs and the like)
        case 0x01021997:  // 9P
        case 0x00C36400:  // Ceph
        case 0x5346414F:  // AFS
        case 0x73757245:  // Coda
        case 0x0BD00BD0:  // Lustre
            return true;
        default:
            return false;
    }
}

// A regular file or a folder (as asked) of this user, not a link.
bool ours(int dirfd, const char* name, bool folder) {
    struct stat st {};
    if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (st.st_uid != ::geteuid()) return false;
    return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

std::vector<std::string> names_in(int dirfd) {
    std::vector<std::string> names;
    const int again = ::dup(dirfd);
    if (again < 0) return names;
    DIR* dir = ::fdopendir(again);
    if (!dir) {
        ::close(again);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
    ::closedir(dir);
    return names;
}

// Takes the lock of name in dirfd when nobody holds it; the descriptor, or -1.
int take_if_free(int dirfd, const char* name, int flags) {
    const int fd = ::openat(dirfd, name, flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the temporaries of every token whose lock nobody holds, then the lock.
void remove_dead_temporaries(int dirfd) {
    const std::vector<std::string> names = names_in(dirfd);
    std::set<std::string, std::less<>> dead;
    std::vector<std::pair<std::string, int>> locks;
    for (const std::string& name : names) {
        const std::string_view token = lock_token(name);
        if (token.empty() || !ours(dirfd, name.c_str(), false)) continue;
        if (const int fd = take_if_free(dirfd, name.c_str(), O_RDONLY); fd >= 0) {
            dead.emplace(token);
            locks.emplace_back(name, fd);
        }
    }
    if (locks.empty()) return;
    for (const std::string& name : names) {
        const std::string_view token = temporary_token(name);
        if (!token.empty() && lock_token(name).empty() && dead.contains(token) && ours(dirfd, name.c_str(), false))
            ::unlinkat(dirfd, name.c_str(), 0);
    }
    // The lock goes last: a clean-up cut short leaves it for the next run.
    for (const auto& [name, fd] : locks) {
        ::unlinkat(dirfd, name.c_str(), 0);
        ::close(fd);
    }
}

// A page folder's name: "vta51-" and the six letters or digits that make it unique.
bool is_page_folder(std::string_view name) {
    if (name.size() != kPageFolderLead.size() + 6 || !name.starts_with(kPageFolderLead)) return false;
    for (const char c : name.substr(kPageFolderLead.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// A page's name in its folder: "pagina", its number of four digits or more, ".wmf".
bool is_page_file(std::string_view name) {
    constexpr std::string_view lead = "pagina", end = ".wmf";
    if (!name.starts_with(lead) || !name.ends_with(end)) return false;
    const std::string_view number = name.substr(lead.size(), name.size() - lead.size() - end.size());
    if (number.size() < 4) return false;
    for (const char c : number)
        if (c < '0' || c > '9') return false;
    return true;
}

// Removes the pages of the page folders in dirfd whose run holds no lock on
// them, and each folder that they leave empty.
void remove_dead_page_folders(int dirfd) {
    for (const std::string& name : names_in(dirfd)) {
        if (!is_page_folder(name) || !ours(dirfd, name.c_str(), true)) continue;
        const int fd = take_if_free(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) continue;
        for (const std::string& page : names_in(fd))
            if (is_page_file(page) && ours(fd, page.c_str(), false)) ::unlinkat(fd, page.c_str(), 0);
        ::unlinkat(dirfd, name.c_str(), AT_REMOVEDIR);
        ::close(fd);
    }
}

struct Held {
    int fd = -1;
    std::string path;
};

struct Leftovers {
    std::mutex mutex;
    std::uint16_t token = static_cast<std::uint16_t>(random_bits());
    int runs = 0;
    std::map<std::string, Held, std::less<>> folders;
    std::set<std::string, std::less<>> told;
    std::vector<std::string> notes;

    // Once per folder and run: what stays and why.
    void tell_network(const std::string& folder) {
        if (told.insert(folder).second)
            notes.push_back("No se recogen los restos de ejecuciones anteriores en " + folder +
                            ": es una carpeta de red, donde los bloqueos no son de fiar.");
    }
};

Leftovers& leftovers() {
    static Leftovers l;
    return l;
}

std::string hex4(std::uint16_t token) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(token));
    return text;
}

// The process's lock in the folder, shared by its runs: a lock file that
// nobody else removes while it is held.
Held hold_lock(const std::string& folder, std::uint16_t token) {
    const std::string path = folder + "/" + std::string(kLockLead) + hex4(token) + std::string(kLockEnd);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return {};
        // A run that removes a dead lock holds it while it does; the file it
        // removed is no lock any more, and another is made.
        struct stat held {}, named {};
        if (::flock(fd, LOCK_SH) == 0 && ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            return {fd, path};
        ::close(fd);
    }
    return {};
}

void release(Held& held) {
    if (held.fd < 0) return;
    // The last holder removes the file; another process of the same token may still hold it.
    struct stat mine {}, named {};
    if (::flock(held.fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(held.fd, &mine) == 0 &&
        ::stat(held.path.c_str(), &named) == 0 && mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
        ::unlink(held.path.c_str());
    ::close(held.fd);
    held.fd = -1;
}

}  // namespace

std::uint32_t temporary_suffix() {
    return static_cast<std::uint32_t>(leftovers().token) << 16 | (random_bits() & 0xFFFF);
}

void runs_begin() {
    Leftovers& l = leftovers();
    const std::lock_guard lock(l.mutex);
    ++l.runs;
}

void runs_end() {
    Leftovers& l = leftovers();
    const std::lock_guard lock(l.mutex);
    if (l.runs > 0 && --l.runs > 0) return;
    for (auto& [folder, held] : l.folders) release(held);
    l.folders.clear();
    l.told.clear();
}

void claim_folder(const std::string& folder) {
    Leftovers& l = leftovers();
    const std::lock_guard lock(l.mutex);
    if (l.runs == 0 || l.folders.contains(folder)) return;
    Held& held = l.folders[folder];
    if (on_network(folder)) return l.tell_network(folder);
    // The dead runs' leftovers go before this process's own lock is taken: a
    // lock file of this token that nobody holds is a dead run's too.
    if (const int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirfd >= 0) {
        remove_dead_temporaries(dirfd);
        ::close(dirfd);
    }
    held = hold_lock(folder, l.token);
}

int make_page_folder(const std::string& parent, LockedFolder& made) {
    {
        Leftovers& l = leftovers();
        const std::lock_guard lock(l.mutex);
        if (on_network(parent)) {
            l.tell_network(parent);
        } else if (const int dirfd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirfd >= 0) {
            remove_dead_page_folders(dirfd);
            ::close(dirfd);
        }
    }
    // Made under a hidden name and locked before it takes its own, so that no
    // run ever finds it without its lock.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string hidden = parent + "/." + std::string(kPageFolderLead) + "XXXXXX";
        if (!::mkdtemp(hidden.data())) return errno;
        const int fd = ::open(hidden.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
            const int e = errno;
            if (fd >= 0) ::close(fd);
            ::rmdir(hidden.c_str());
            return e;
        }
        const std::size_t slash = hidden.rfind('/');
        std::string path = hidden.substr(0, slash + 1) + hidden.substr(slash + 2);
        if (::renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
            made = {std::move(path), fd};
            return 0;
        }
        const int e = errno;
        ::close(fd);
        ::rmdir(hidden.c_str());
        if (e != EEXIST) return e;
    }
    return EEXIST;
}

std::vector<std::string> take_leftover_notes() {
    Leftovers& l = leftovers();
    const std::lock_guard lock(l.mutex);
    return std::exchange(l.notes, {});
}

}  // namespace vta
