#include "platform/image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/encoding.h"
#include "platform/wmf_writer.h"

namespace vta {

namespace {

void put_u16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put_u32(std::uint8_t* p, std::uint32_t v) {
    put_u16(p, static_cast<std::uint16_t>(v));
    put_u16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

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
bool read_picture_file(const std::string& name, QByteArray& bytes, std::string& why) {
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
            bytes.resize(static_cast<qsizetype>(st.st_size));
            qsizetype got = 0;
            while (got < bytes.size()) {
                const ssize_t n = ::read(file.fd, bytes.data() + got, static_cast<std::size_t>(bytes.size() - got));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    why = "no se puede leer";
                    return false;
                }
                if (n == 0) break;
                got += n;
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

std::shared_ptr<const Dib> load_dib(const std::string& path, int max_width_px, int max_height_px, std::string& error) {
    error.clear();
    const std::string name = os_path(path);
    QByteArray bytes;
    std::string why;
    QImage image;
    if (read_picture_file(name, bytes, why)) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        image = reader.read();
        if (image.isNull()) why = "no es una imagen BMP, PNG ni JPEG que se pueda leer";
    }
    if (!why.empty()) {
        error = "el archivo de imagen «" + name + "» " + why + ".";
        return nullptr;
    }

    const int bound_w = max_width_px > 0 ? max_width_px : image.width();
    const int bound_h = max_height_px > 0 ? max_height_px : image.height();
    if (image.width() > bound_w || image.height() > bound_h)
        image = image.scaled(bound_w, bound_h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(flat);
    }
    // Blue, green, red per pixel: the byte order of a 24-bit DIB.
    image = image.convertToFormat(QImage::Format_BGR888);

    constexpr std::uint32_t kPelsPerMeter = 3937;  // 100 dpi; readers go by the destination rectangle
    const int w = image.width(), h = image.height();
    const std::size_t stride = (static_cast<std::size_t>(w) * 24 + 31) / 32 * 4;
    auto dib = std::make_shared<Dib>();
    dib->width = w;
    dib->height = h;
    dib->bytes.assign(wmf::kDibHeaderBytes + stride * h, 0);
    std::uint8_t* p = dib->bytes.data();
    put_u32(p, wmf::kDibHeaderBytes);
    put_u32(p + 4, static_cast<std::uint32_t>(w));
    put_u32(p + 8, static_cast<std::uint32_t>(h));  // positive: bottom-up rows
    put_u16(p + 12, 1);                              // planes
    put_u16(p + 14, 24);                             // bits per pixel
    put_u32(p + 16, 0);                              // BI_RGB
    put_u32(p + 20, static_cast<std::uint32_t>(stride * h));
    put_u32(p + 24, kPelsPerMeter);
    put_u32(p + 28, kPelsPerMeter);
    std::uint8_t* rows = p + wmf::kDibHeaderBytes;
    for (int y = 0; y < h; ++y)
        std::memcpy(rows + stride * (h - 1 - y), image.constScanLine(y), static_cast<std::size_t>(w) * 3);
    return dib;
}

}  // namespace vta
