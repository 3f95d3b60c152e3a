// SPDX-License-Identifier: Apache-2.0
// Pixels of a page drawn at 100 dpi, where one pixel is ten units of the page.
#pragma once

#include <QImage>

#include <algorithm>

namespace vta::test {

// The dark pixels within the page's rectangle (left, top, right, bottom).
inline int dark_pixels(const QImage& image, int l, int t, int r, int b) {
    int n = 0;
    for (int y = std::max(0, t / 10); y < std::min(image.height(), b / 10); ++y)
        for (int x = std::max(0, l / 10); x < std::min(image.width(), r / 10); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
}

}  // namespace vta::test
