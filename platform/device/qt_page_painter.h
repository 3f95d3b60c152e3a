// SPDX-License-Identifier: Apache-2.0
// Draws a page with Qt: the preview and the printer both go through here.
#pragma once

#include <QImage>
#include <QRectF>

#include <memory>

#include "platform/page/page.h"

class QPainter;

namespace vta {

// Maps the page (its width and height in thousandths of an inch) onto target,
// in the painter's coordinates, and draws every operation. The painter's state
// is left as it was.
void paint_page(const Page& page, QPainter& painter, const QRectF& target);

// The bitmap as Qt draws it; null when it cannot be decoded. A bitmap met
// again (the same one or one with the same bytes) is not decoded again: the
// image shares the first decoding. Safe from any thread.
QImage qt_image(const std::shared_ptr<const Dib>& dib);

}  // namespace vta
