// SPDX-License-Identifier: Apache-2.0
#include "platform/page/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/base/encoding.h"
#include "platform/page/dib.h"

namespace vta {

namespace {

constinit std::atomic<const PictureDecoder*> installed{nullptr};

// What a file that is not a regular one is, for the person who named it.
const char* kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) return "una tubería (FIFO), no un archivo";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "un dispositivo, no un archivo";
    if (S_ISDIR(mode)) return "una carpeta, no un archivo";
    if (S_ISSOCK(mode)) return "un socket, no un archivo";
    return "algo que no es un archivo común";
}

std::string cannot_open() {
    if (errno == ENOENT) return "no existe";
    if (errno == EACCES) return "no se puede abrir: falta el permiso de lectura";
    return "no se puede abrir";
}

// Closes the descriptor it holds when it goes.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// The bytes of a regular file. Its type is looked at before it is opened,
// since opening some devices already acts on them, and again on what was
// opened, which the name may no longer be.
bool read_picture_file(const std::string& name, std::string& bytes, std::string& why) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        why = cannot_open();
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        const OpenFile file{::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
        if (file.fd < 0 || ::fstat(file.fd, &st) != 0) {
            why = cannot_open();
            return false;
        }
        if (S_ISREG(st.st_mode) && st.st_size <= kLargestPictureFile) {
            bytes.resize(static_cast<std::size_t>(st.st_size));
            std::size_t got = 0;
            while (got < bytes.size()) {
                const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    why = "no se puede leer";
                    return false;
                }
                if (n == 0) break;
                got += static_cast<std::size_t>(n);
            }
            bytes.resize(got);
            return true;
        }
    }
    why = S_ISREG(st.st_mode)
              ? "tiene más de " + std::to_string(kLargestPictureFile >> 20) + " MB, más de lo que ocupa un logotipo"
              : std::string("es ") + kind_of(st.st_mode);
    return false;
}

}  // namespace

void set_picture_decoder(const PictureDecoder& decoder) { installed.store(&decoder); }

Result<std::shared_ptr<const Dib>> load_dib(const std::string& path, int max_width_px, int max_height_px) {
    const std::string name = os_path(path);
    std::string bytes;
    std::string why;
    DecodedPicture picture;
    if (read_picture_file(name, bytes, why)) {
        const PictureDecoder* decoder = installed.load();
        // A runtime built without its drawing room cannot read a picture at all.
        if (!decoder) {
            std::fputs("vta51: no hay con qué leer las imágenes\n", stderr);
            std::abort();
        }
        if (!decoder->decode(bytes, max_width_px, max_height_px, picture))
            why = "no es una imagen BMP, PNG ni JPEG que se pueda leer";
    }
    if (!why.empty()) return Error{"el archivo de imagen «" + name + "» " + why + ".", name};
    return make_dib(picture.width, picture.height, picture.bgr.data(), static_cast<std::size_t>(picture.width) * 3);
}

}  // namespace vta
