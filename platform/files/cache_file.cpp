// SPDX-License-Identifier: Apache-2.0
#include "platform/files/cache_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace vta {

namespace {

constexpr std::string_view kMagic = "vta51 cache 1\n";

// Only a folder of this user's that no one else may write keeps what is read
// back as measures and pixels. It is made only where this user may make it his
// own: in a folder of his, or in a shared one with the sticky bit such as /tmp;
// never in another's home, as a run under sudo with that home would.
bool own_folder(const std::string& path) {
    const std::string parent = path.substr(0, std::max<std::size_t>(path.rfind('/'), 1));
    struct stat above {};
    const bool may_make = ::stat(parent.c_str(), &above) == 0 && S_ISDIR(above.st_mode) &&
                          (above.st_uid == ::geteuid() || (above.st_mode & S_ISVTX) != 0);
    if (may_make && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<std::string> cache_folder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return std::nullopt;
        base = std::string(home) + "/.cache";
    }
    if (!own_folder(base)) return std::nullopt;
    const std::string folder = base + "/vta51";
    if (!own_folder(folder)) return std::nullopt;
    return folder;
}

std::string check_sum(std::string_view bytes) {
    const std::uint64_t h = fnv1a(bytes);
    std::string out(sizeof h, '\0');
    std::memcpy(out.data(), &h, sizeof h);
    return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

int add_library(dl_phdr_info* info, std::size_t, void* data) {
    const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
    const std::string_view file = name.substr(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
    static constexpr std::string_view kParts[] = {"libQt6Core.", "libQt6Gui.", "libfreetype.", "libfontconfig.",
                                                  "libharfbuzz.", "libpng", "libz.", "libjpeg.", "libexpat.",
                                                  "libdeflate.", "libbrotli", "libbz2.", "libstdc++.", "libc.",
                                                  "libm."};
    if (std::any_of(std::begin(kParts), std::end(kParts), [&](std::string_view p) { return starts_with(file, p); }))
        static_cast<std::vector<std::string>*>(data)->emplace_back(name);
    return 0;
}

std::string libraries_and_environment() {
    std::string out = "vta51 1\n";
    std::vector<std::string> libraries;
    ::dl_iterate_phdr(add_library, &libraries);
    // This runtime's own code, whether a shared library or linked into the
    // program. A program names itself as it was started, perhaps from another
    // folder: the kernel's link to it holds wherever the process went.
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&libraries_and_environment), &self) && self.dli_fname)
        libraries.emplace_back(self.dli_fname[0] == '/' ? self.dli_fname : "/proc/self/exe");
    std::sort(libraries.begin(), libraries.end());
    for (const std::string& l : libraries) out += file_identity(l);
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        static constexpr std::string_view kRead[] = {"QT_", "FONTCONFIG", "FC_", "FREETYPE", "XDG_", "HOME=",
                                                     "LANG=", "LANGUAGE=", "LC_"};
        if (std::any_of(std::begin(kRead), std::end(kRead), [&](std::string_view p) { return starts_with(v, p); }))
            variables.emplace_back(v);
    }
    std::sort(variables.begin(), variables.end());
    for (const std::string& v : variables) out += v + '\n';
    return out;
}

}  // namespace

void put_cache_text(std::string& out, std::string_view text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out += text;
}

std::optional<std::string> take_cache_text(const std::string& bytes, std::size_t& at) {
    std::uint32_t size = 0;
    if (bytes.size() - at < sizeof size) return std::nullopt;
    std::memcpy(&size, bytes.data() + at, sizeof size);
    at += sizeof size;
    if (bytes.size() - at < size) return std::nullopt;
    at += size;
    return bytes.substr(at - size, size);
}

std::string file_identity(std::string_view path) {
    std::string out(path);
    struct stat st {};
    if (::stat(out.c_str(), &st) != 0) return out + "\t-\n";
    return out + '\t' + std::to_string(st.st_dev) + ' ' + std::to_string(st.st_ino) + ' ' +
           std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.' +
           std::to_string(st.st_mtim.tv_nsec) + '\n';
}

std::string drawing_libraries() {
    static const std::string fixed = libraries_and_environment();
    return fixed;
}

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t seed) {
    // Eight bytes a step: the pictures kept are hundreds of kilobytes.
    std::uint64_t h = seed;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        h = (h ^ word) * 0x100000001b3ull;
    }
    for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ull;
    return h;
}

std::optional<std::string> read_cache_file(std::string_view name) {
    const std::optional<std::string> folder = cache_folder();
    if (!folder) return std::nullopt;
    const std::string path = *folder + '/' + std::string(name);
    // Not blocking: a pipe there would wait for a writer, and no signal to stop ends that wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    struct stat st {};
    // A file someone else made, or may still write through another name of
    // it, could hold anything under a right check sum.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && st.st_size > 0 && st.st_size < (64 << 20)) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    constexpr std::size_t sum_size = sizeof(std::uint64_t);
    if (bytes.size() < kMagic.size() + sum_size || std::string_view(bytes).substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    const std::string_view body =
        std::string_view(bytes).substr(kMagic.size(), bytes.size() - kMagic.size() - sum_size);
    if (check_sum(body) != std::string_view(bytes).substr(bytes.size() - sum_size)) return std::nullopt;
    return std::string(body);
}

void write_cache_file(std::string_view name, std::string_view bytes) {
    const std::optional<std::string> folder = cache_folder();
    if (!folder) return;
    const std::string path = *folder + '/' + std::string(name);
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return;
    const std::string content = std::string(kMagic) + std::string(bytes) + check_sum(bytes);
    std::size_t put = 0;
    while (put < content.size()) {
        const ssize_t n = ::write(fd, content.data() + put, content.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        put += static_cast<std::size_t>(n);
    }
    // Not synced to the disk: what a machine that stops leaves half written
    // fails its check sum and is measured again, which costs less than a sync
    // on every first run.
    const bool whole = put == content.size();
    if (::close(fd) == 0 && whole && ::rename(temporary.c_str(), path.c_str()) == 0) return;
    ::unlink(temporary.c_str());
}

}  // namespace vta
