// SPDX-License-Identifier: Apache-2.0
// Advance widths of the page fonts, in logical units (thousandths of an inch),
// as the fonts installed here give them. The measuring itself is the drawing
// system's (device/ measures with the faces that paint the pages).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/page/page.h"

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

// What measures a face once; metrics_for keeps what it gives.
class FontMeasurer {
public:
    virtual ~FontMeasurer() = default;
    virtual std::unique_ptr<FontMetrics> measure(const FontSpec& font) const = 0;
};

// Installed once, before any page is composed, by the room that draws; it must
// live as long as the process.
void set_font_measurer(const FontMeasurer& measurer);

// Measured once per distinct face, height, weight and style; the reference
// stays valid for the life of the process. Thread-safe.
const FontMetrics& metrics_for(const FontSpec& font);

// The face the pages call "Garamond" and the one that draws it.
inline constexpr const char* kGaramondFace = "Garamond";
inline constexpr const char* kGaramondLining = "Garamond Lining";

}  // namespace vta
