// Dashed and dotted lines cut into their dashes in page units, and outlines
// cut to the part of the page that shows. Devices scale a pen's dash pattern
// differently (a picture by device pixels for thin pens, a PDF by page
// units), so the paint path draws the dashes itself with a solid pen and
// every device shows the same dashes.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <cstdint>
#include <vector>

#include "engine/model/report_model.h"

namespace engine {

// At most this many dashes in one outline; the rest of it is drawn solid.
constexpr int kMostDashes = 100000;

// The on and off lengths in µm of a line of `style` and `width` µm, starting
// with a dash; empty for a solid or clear style. Devices that draw dashes
// themselves (SVG in web pages) take the same pattern.
std::vector<double> DashPattern(PenStyle style, int32_t width);

// The dashes of `outline` (its subpaths flattened to polylines) for a line of
// `style` and `width` µm that fall inside `visible` (empty: everywhere):
// open subpaths to stroke with a solid, flat-capped pen. The pattern runs on
// along the parts outside, so that what shows is as it would be uncut. A
// solid style gives the outline cut to `visible`; a solid or clear style
// returns `outline` unchanged when it lies inside.
QPainterPath DashPath(const QPainterPath& outline, PenStyle style, int32_t width,
                      const QRectF& visible = {});

}  // namespace engine
