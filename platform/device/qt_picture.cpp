// SPDX-License-Identifier: Apache-2.0
// DecodedPicture files decoded by Qt's image readers, for the pages' DIBs.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/cache_file.h"
#include "platform/device/drawing_setup.h"
#include "platform/device/qt_app.h"
#include "platform/page/image.h"

namespace vta {

namespace {

// Turns the bytes of a picture file into tightly packed 24-bit pixels within optional bounds, and
// registers itself as the picture decoder during static initialisation. QtPictureDecoder first
// asks KeptPictures for pixels stored under the same key; on a miss decode_with_qt does the work
// and the result is stored for later. A cache file is the key, then width, height and pixels, with
// the numbers in native byte order, so find and add must agree on that layout.
void put(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

// The pixels a picture decoded to on an earlier run with the same libraries:
// a logo is read again on every run, and taking it from its PNG costs a
// one-invoice run a tenth of its time. The file holds the picture's bytes and
// bounds whole, so only that very picture reads it back.
class KeptPictures {
public:
    KeptPictures(std::string_view bytes, int max_width_px, int max_height_px) {
        put(key_, static_cast<std::uint32_t>(max_width_px));
        put(key_, static_cast<std::uint32_t>(max_height_px));
        const std::string setup = picture_setup();
        // The lengths before setup and bytes fix where each part ends, so two different pairs
        // cannot run together into the same key.
        put(key_, static_cast<std::uint32_t>(setup.size()));
        key_ += setup;
        put(key_, static_cast<std::uint32_t>(bytes.size()));
        key_ += bytes;
        char hex[17];
        // The hash only names the file; find compares the whole key, so pictures whose hashes
        // collide miss instead of swapping pixels.
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(key_)));
        name_ = std::string("imagen-") + hex;
    }

    bool find(DecodedPicture& out) const {
        const std::optional<std::string> kept = read_cache_file(name_);
        std::uint32_t size[2] = {};
        if (!kept || kept->size() < key_.size() + sizeof size || kept->compare(0, key_.size(), key_) != 0) return false;
        std::memcpy(size, kept->data() + key_.size(), sizeof size);
        const std::size_t pixels = kept->size() - key_.size() - sizeof size;
        // Zero sizes go first because they would divide by zero. For 2 x 2 pixels, 12 bytes pass;
        // 13 pass the rounded division (13 / 3 / 2 = 2) but fail the exact product.
        if (size[0] == 0 || size[1] == 0 || pixels / 3 / size[0] != size[1] ||
            pixels != std::size_t{3} * size[0] * size[1])
            return false;
        out.width = static_cast<int>(size[0]);
        out.height = static_cast<int>(size[1]);
        out.bgr.assign(kept->begin() + static_cast<std::ptrdiff_t>(key_.size() + sizeof size), kept->end());
        return true;
    }

    void add(const DecodedPicture& picture) const {
        std::string bytes = key_;
        put(bytes, static_cast<std::uint32_t>(picture.width));
        put(bytes, static_cast<std::uint32_t>(picture.height));
        bytes.append(reinterpret_cast<const char*>(picture.bgr.data()), picture.bgr.size());
        write_cache_file(name_, bytes);
    }

private:
    std::string key_, name_;
};

bool decode_with_qt(std::string_view bytes, int max_width_px, int max_height_px, DecodedPicture& out) {
    ensure_gui_application();
    // Wraps the caller's bytes without copying them, so they must stay alive while the reader uses
    // them.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return false;

    // A bound of zero or less means the picture's own size. With 400 x 200 and bounds 100 and 0,
    // the box is 100 x 200 and the result 100 x 50; smaller pictures are never enlarged.
    const int bound_w = max_width_px > 0 ? max_width_px : image.width();
    const int bound_h = max_height_px > 0 ? max_height_px : image.height();
    if (image.width() > bound_w || image.height() > bound_h)
        image = image.scaled(bound_w, bound_h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        // The painter must let go of flat before it is moved from.
        painter.end();
        image = std::move(flat);
    }
    // Blue, green, red per pixel: the byte order of a 24-bit DIB.
    image = image.convertToFormat(QImage::Format_BGR888);
    out.width = image.width();
    out.height = image.height();
    const auto row = static_cast<std::size_t>(out.width) * 3;
    out.bgr.resize(row * static_cast<std::size_t>(out.height));
    // Copied row by row because QImage pads scan lines to four bytes: at width 5, 15 of 16 bytes
    // are taken.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.bgr.data() + row * static_cast<std::size_t>(y), image.constScanLine(y), row);
    return true;
}

class QtPictureDecoder final : public PictureDecoder {
public:
    bool decode(std::string_view bytes, int max_width_px, int max_height_px, DecodedPicture& out) const override {
        const KeptPictures kept(bytes, max_width_px, max_height_px);
        if (kept.find(out)) return true;
        // A failure is not stored, so the same bytes are tried again next time.
        if (!decode_with_qt(bytes, max_width_px, max_height_px, out)) return false;
        kept.add(out);
        return true;
    }
};

// Must stay above installed: objects here are initialised in the order they are declared.
const QtPictureDecoder decoder;
const bool installed = (set_picture_decoder(decoder), true);

}  // namespace

}  // namespace vta
