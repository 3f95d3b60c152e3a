#include "platform/pdf_image.h"

#include <QImage>

#include <lcms2.h>

#include <deque>
#include <mutex>

#include "platform/deflate.h"
#include "platform/qt_page_painter.h"

namespace vta {

namespace {

std::shared_ptr<const ImageStream> make_image(const std::shared_ptr<const Dib>& dib) {
    const QImage decoded = qt_image(dib);
    if (decoded.isNull()) return nullptr;
    const QImage rgb = decoded.convertToFormat(QImage::Format_RGB888);
    auto s = std::make_shared<ImageStream>();
    s->dib = dib;
    s->width = rgb.width();
    s->height = rgb.height();
    std::string rows;
    const auto row = static_cast<std::size_t>(rgb.width()) * 3;
    rows.reserve(row * static_cast<std::size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) rows.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), row);
    flate(rows, s->pixels);
    return s;
}

}  // namespace

// Bitmaps compressed lately are found again by their bytes: the logo of every
// per-invoice PDF of a run is compressed once.
std::shared_ptr<const ImageStream> image_stream(const std::shared_ptr<const Dib>& dib) {
    static std::mutex mutex;
    static std::deque<std::shared_ptr<const ImageStream>> made;
    {
        const std::lock_guard lock(mutex);
        for (const auto& s : made)
            if (s->dib == dib || s->dib->bytes == dib->bytes) return s;
    }
    auto s = make_image(dib);
    if (!s) return nullptr;
    const std::lock_guard lock(mutex);
    made.push_front(s);
    if (made.size() > 4) made.pop_back();
    return s;
}

const std::string& srgb_profile() {
    static const std::string profile = [] {
        std::string bytes, compressed;
        if (cmsHPROFILE p = cmsCreate_sRGBProfile()) {
            cmsUInt32Number n = 0;
            if (cmsSaveProfileToMem(p, nullptr, &n) && n > 0) {
                bytes.resize(n);
                if (!cmsSaveProfileToMem(p, bytes.data(), &n)) bytes.clear();
            }
            cmsCloseProfile(p);
        }
        flate(bytes, compressed);
        return compressed;
    }();
    return profile;
}

}  // namespace vta
