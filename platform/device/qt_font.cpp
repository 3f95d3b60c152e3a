// SPDX-License-Identifier: Apache-2.0
#include "platform/device/qt_font.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/encoding.h"
#include "platform/files/cache_file.h"
#include "platform/device/drawing_setup.h"
#include "platform/device/qt_app.h"
#include "platform/page/font_metrics.h"
#include "platform/pdf/font_setup.h"

namespace vta {

namespace {

std::int16_t to_units(qreal v) { return static_cast<std::int16_t>(std::lround(v)); }

std::unique_ptr<FontMetrics> measure_with_qt(const FontSpec& wanted) {
    const QFont font = qt_font(wanted);
    const QFontMetricsF fm(font);
    auto m = std::make_unique<FontMetrics>();
    for (int b = 0x20; b < 256; ++b) {
        const char16_t u = cp1252_unicode(static_cast<unsigned char>(b));
        if (b == 0x7F || u == u'\uFFFD') continue;
        m->advance[b] = to_units(fm.horizontalAdvance(QChar(u)));
    }
    m->ascent = to_units(fm.ascent());
    m->descent = to_units(fm.descent());
    return m;
}

// The measures of one setup of libraries and fonts, as this process and the
// runs before it took them. Starting Qt's font database and fontconfig and
// opening the faces costs a one-invoice run about a third of its time;
// reading the measures back gives the same integers, since the setup names
// everything they come from, and is checked file by file before they are used.
class KeptMeasures {
public:
    std::unique_ptr<FontMetrics> find(const FontSpec& font) {
        const std::lock_guard lock(mutex_);
        use(picture_setup());
        const std::string key = key_of(font);
        for (std::size_t at = 0; at + kRecord <= records_.size(); at += kRecord) {
            if (records_.compare(at, key.size(), key) != 0) continue;
            auto m = std::make_unique<FontMetrics>();
            std::memcpy(static_cast<void*>(m.get()), records_.data() + at + key.size(), sizeof(FontMetrics));
            return m;
        }
        return nullptr;
    }

    void add(const FontSpec& font, const FontMetrics& m) {
        const std::lock_guard lock(mutex_);
        use(picture_setup());
        records_ += key_of(font);
        records_.append(reinterpret_cast<const char*>(&m), sizeof m);
        write_cache_file(file_name(), font_setup_head(libraries_, fonts_) + records_);
    }

private:
    static constexpr std::size_t kKey = sizeof(FontSpec::face) + 2 * sizeof(std::int16_t) + 1;
    static constexpr std::size_t kRecord = kKey + sizeof(FontMetrics);

    // What metrics_for tells fonts apart by.
    static std::string key_of(const FontSpec& f) {
        std::string key(f.face, sizeof f.face);
        key.append(reinterpret_cast<const char*>(&f.height), sizeof f.height);
        key.append(reinterpret_cast<const char*>(&f.weight), sizeof f.weight);
        key += static_cast<char>(f.italic);
        return key;
    }

    std::string file_name() const {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(libraries_)));
        return std::string("medidas-") + hex;
    }

    // The records kept for these libraries, read from their file when they are
    // new to the process; those of fonts that changed since are left out.
    void use(const std::string& libraries) {
        if (loaded_ && libraries == libraries_) return;
        libraries_ = libraries;
        loaded_ = true;
        fonts_.clear();
        records_.clear();
        const std::optional<std::string> bytes = read_cache_file(file_name());
        if (!bytes) return;
        std::size_t at = 0;
        std::optional<std::string> kept_fonts = take_font_setup_head(*bytes, at, libraries_);
        if (!kept_fonts || (bytes->size() - at) % kRecord != 0) return;
        fonts_ = std::move(*kept_fonts);
        records_ = bytes->substr(at);
    }

    std::mutex mutex_;
    bool loaded_ = false;
    std::string libraries_, fonts_, records_;
};

// The page fonts measured with the faces that paint them, or as they measured before.
class QtFontMeasurer final : public FontMeasurer {
public:
    std::unique_ptr<FontMetrics> measure(const FontSpec& wanted) const override {
        if (auto kept = kept_.find(wanted)) return kept;
        auto m = measure_with_qt(wanted);
        kept_.add(wanted, *m);
        return m;
    }

private:
    mutable KeptMeasures kept_;
};

const QtFontMeasurer measurer;
const bool installed = (set_font_measurer(measurer), true);

}  // namespace

QFont qt_font(const FontSpec& wanted) {
    ensure_gui_application();
    static const bool substituted = [] {
        // EB Garamond with lining figures as its default digits (scripts/setup derives it).
        QFont::insertSubstitution(QString::fromLatin1(kGaramondFace), QString::fromLatin1(kGaramondLining));
        return true;
    }();
    (void)substituted;
    QFont font(from_1252(wanted.face_name()));
    font.setPixelSize(std::max(1, std::abs(static_cast<int>(wanted.height))));
    font.setWeight(static_cast<QFont::Weight>(wanted.weight > 0 ? std::clamp<int>(wanted.weight, 1, 1000) : 400));
    font.setItalic(wanted.italic != 0);
    font.setUnderline(wanted.underline != 0);
    font.setStrikeOut(wanted.strikeout != 0);
    // Design advances, not ones rounded to a device grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

}  // namespace vta
