#include "platform/font_metrics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/encoding.h"
#include "platform/qt_app.h"

namespace vta {

namespace {

std::array<char16_t, 256> make_cp1252_table() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const QString s = QString::fromUtf8(cp1252_to_utf8(std::string_view(&c, 1)));
        table[b] = s.size() == 1 ? s[0].unicode() : u'\uFFFD';
    }
    return table;
}

struct Key {
    char face[32];
    std::int16_t height, weight;
    std::uint8_t italic;
    bool operator<(const Key& o) const {
        const int c = std::memcmp(face, o.face, sizeof face);
        if (c != 0) return c < 0;
        return std::tie(height, weight, italic) < std::tie(o.height, o.weight, o.italic);
    }
};

std::int16_t to_units(qreal v) { return static_cast<std::int16_t>(std::lround(v)); }

std::unique_ptr<FontMetrics> measure(const FontSpec& wanted) {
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

char16_t cp1252_unicode(unsigned char byte) {
    static const std::array<char16_t, 256> table = make_cp1252_table();
    return table[byte];
}

const FontMetrics& metrics_for(const FontSpec& font) {
    Key key{};
    std::memcpy(key.face, font.face, sizeof key.face);
    key.height = font.height;
    key.weight = font.weight;
    key.italic = font.italic;
    static std::mutex mutex;
    static std::map<Key, std::unique_ptr<FontMetrics>> cache;
    const std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, measure(font)).first;
    return *it->second;
}

}  // namespace vta
