// The tests the paint path and the PDF writer share about where an item
// lies: whether it shows on the page at all, and whether it needs its clip,
// so that both draw exactly the same items the same way.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <algorithm>

#include "engine/model/page.h"

namespace engine {

inline QRectF ToRectF(const Rect& r) {
  return QRectF(r.left, r.top, r.width, r.height);
}

inline bool IsEmpty(const Rect& r) {
  return r.width <= 0 || r.height <= 0;
}

// Drawing inside a clip costs a saved state and a clip path on every device;
// most items lie inside theirs and need neither.
inline bool Inside(const QRectF& box, const Rect& clip) {
  return IsEmpty(clip) || ToRectF(clip).contains(box);
}

// Whether two rectangles share a point; unlike QRectF::intersects, a
// rectangle of no width (a shape drawn as a line) counts.
inline bool Touch(const QRectF& a, const QRectF& b) {
  return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
         b.top() <= a.bottom();
}

// The page and what a pen of `width` µm centred on its edge reaches.
inline QRectF Visible(const QRectF& page, int32_t width) {
  const double reach = std::max(0, width) / 2.0 + 1;
  return page.adjusted(-reach, -reach, reach, reach);
}

// The turn of a text run about its pivot, in page coordinates (y down);
// the identity for an unturned one.
inline QTransform TextTurn(const TextRun& text) {
  QTransform turn;
  if (text.angle != 0) {
    turn.translate(text.pivotX, text.pivotY);
    turn.rotate(-text.angle);  // Qt turns clockwise on a page whose y runs down
    turn.translate(-text.pivotX, -text.pivotY);
  }
  return turn;
}

// The outline of a rectangle, round rectangle or ellipse.
inline QPainterPath ShapeOutline(const ShapeItem& shape) {
  const QRectF box = ToRectF(shape.box);
  QPainterPath outline;
  switch (shape.kind) {
    case ShapeKind::kRectangle:
      outline.addRect(box);
      break;
    case ShapeKind::kRoundRect:
      outline.addRoundedRect(box, shape.cornerRadius, shape.cornerRadius);
      break;
    case ShapeKind::kEllipse:
      outline.addEllipse(box);
      break;
  }
  return outline;
}

}  // namespace engine
