// Dashed and dotted lines cut into their dashes in page units. Devices scale
// a pen's dash pattern differently (a picture by device pixels for thin pens,
// a PDF by page units), so the paint path draws the dashes itself with a
// solid pen and every device shows the same dashes.
#pragma once

#include <QPainterPath>

#include <cstdint>

#include "engine/report_model.h"

namespace engine {

// The dashes of `outline` (its subpaths flattened to polylines) for a line of
// `style` and `width` µm: open subpaths to stroke with a solid, flat-capped
// pen. A solid or clear style returns `outline` unchanged.
QPainterPath DashPath(const QPainterPath& outline, PenStyle style, int32_t width);

}  // namespace engine
