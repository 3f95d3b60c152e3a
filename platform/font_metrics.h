// Advance widths of the page fonts, in logical units (thousandths of an inch),
// as the fonts installed here give them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/page.h"

class QFont;

namespace vta {

struct FontMetrics {
    std::int16_t advance[256] = {};  // per Windows-1252 byte; 0 for control and undefined bytes
    std::int16_t ascent = 0, descent = 0;

    int width(std::string_view s) const {
        int w = 0;
        for (char c : s) w += advance[static_cast<unsigned char>(c)];
        return w;
    }
};

// Measured once per distinct face, height, weight and style; the reference
// stays valid for the life of the process. Thread-safe.
const FontMetrics& metrics_for(const FontSpec& font);

// The face the pages call "Garamond" and the one that draws it.
inline constexpr const char* kGaramondFace = "Garamond";
inline constexpr const char* kGaramondLining = "Garamond Lining";

// The Qt font for a page font, pixel size = em height, so that one pixel is one
// logical unit. "Garamond" is looked for as Garamond Lining: EB Garamond's
// optical-size 08 faces, which hold every Spanish letter, with full-height digits.
// It has no bold face; Qt emboldens the regular one for weight 700, as fontconfig
// does for other readers.
QFont qt_font(const FontSpec& font);

// The Unicode character of a Windows-1252 byte (U+FFFD where the code page has none).
char16_t cp1252_unicode(unsigned char byte);

}  // namespace vta
