// SPDX-License-Identifier: Apache-2.0
// DecodedPicture files decoded by Qt's image readers, for the pages' DIBs.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cstring>

#include "platform/device/qt_app.h"
#include "platform/page/image.h"

namespace vta {

namespace {

class QtPictureDecoder final : public PictureDecoder {
public:
    bool decode(std::string_view bytes, int max_width_px, int max_height_px, DecodedPicture& out) const override {
        ensure_gui_application();
        QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (image.isNull()) return false;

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
        out.width = image.width();
        out.height = image.height();
        const auto row = static_cast<std::size_t>(out.width) * 3;
        out.bgr.resize(row * static_cast<std::size_t>(out.height));
        for (int y = 0; y < out.height; ++y)
            std::memcpy(out.bgr.data() + row * static_cast<std::size_t>(y), image.constScanLine(y), row);
        return true;
    }
};

const QtPictureDecoder decoder;
const bool installed = (set_picture_decoder(decoder), true);

}  // namespace

}  // namespace vta
