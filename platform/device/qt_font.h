// SPDX-License-Identifier: Apache-2.0
// The Qt font that draws and measures a page font.
#pragma once

#include <QFont>

#include "platform/page/page.h"

namespace vta {

// Pixel size = em height, so that one pixel is one logical unit. "Garamond" is
// looked for as Garamond Lining: EB Garamond's optical-size 08 faces, which
// hold every Spanish letter, with full-height digits. It has no bold face; Qt
// emboldens the regular one for weight 700, as fontconfig does for other readers.
QFont qt_font(const FontSpec& font);

}  // namespace vta
