// SPDX-License-Identifier: Apache-2.0
#include "platform/device/qt_font.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/base/encoding.h"
#include "platform/device/qt_app.h"
#include "platform/page/font_metrics.h"

namespace vta {

namespace {

std::int16_t to_units(qreal v) { return static_cast<std::int16_t>(std::lround(v)); }

// The page fonts measured with the faces that paint them.
class QtFontMeasurer final : public FontMeasurer {
public:
    std::unique_ptr<FontMetrics> measure(const FontSpec& wanted) const override {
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
