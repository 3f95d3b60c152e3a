#include "platform/image.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>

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

}  // namespace

std::shared_ptr<const Dib> load_dib(const std::string& path, int max_width_px, int max_height_px) {
    QImageReader reader(QString::fromStdString(os_path(path)));
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return nullptr;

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
