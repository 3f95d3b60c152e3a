// Draws a page with Qt: the preview and the printer both go through here.
#pragma once

#include <QRectF>

#include "platform/page.h"

class QPainter;

namespace vta {

// Maps the page (its width and height in thousandths of an inch) onto target,
// in the painter's coordinates, and draws every operation. The painter's state
// is left as it was.
void paint_page(const Page& page, QPainter& painter, const QRectF& target);

}  // namespace vta
