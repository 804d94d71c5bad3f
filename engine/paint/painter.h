// The one paint path: draws a laid-out page onto any QPainter (PDF writer,
// image, printer, preview), so that every device shows the same page.
#pragma once

#include <QRectF>

#include "engine/model/page.h"

class QPainter;

namespace engine {

// Paints page `index` of `doc` so that the paper fills `target`, a rectangle
// in the painter's current coordinates. The painter's state is restored.
// Keeps what it placed and decoded in doc.paintCache for the next pages and
// paints; one document is painted from one thread at a time.
void PaintPage(const Document& doc, int index, QPainter& painter, const QRectF& target);

// The same for a page the document does not hold (a page on its way from the
// layout to a device): `doc` gives its fonts and pictures.
void PaintPage(const Document& doc, const Page& page, QPainter& painter, const QRectF& target);

}  // namespace engine
