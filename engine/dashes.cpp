#include "engine/dashes.h"

#include <QLineF>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <span>

namespace engine {
namespace {

// On and off lengths in µm for lines up to a quarter of a millimetre thick,
// close to what the forms' printers drew at 600 dpi; thicker lines stretch
// them.
constexpr std::array<double, 2> kDash = {760, 250};
constexpr std::array<double, 2> kDot = {130, 130};
constexpr std::array<double, 4> kDashDot = {380, 250, 130, 250};
constexpr std::array<double, 6> kDashDotDot = {380, 130, 130, 130, 130, 130};
constexpr double kPatternWidth = 250;

std::span<const double> Pattern(PenStyle style) {
  switch (style) {
    case PenStyle::kDash: return kDash;
    case PenStyle::kDot: return kDot;
    case PenStyle::kDashDot: return kDashDot;
    case PenStyle::kDashDotDot: return kDashDotDot;
    case PenStyle::kSolid:
    case PenStyle::kClear: break;
  }
  return {};
}

}  // namespace

QPainterPath DashPath(const QPainterPath& outline, PenStyle style, int32_t width) {
  const std::span<const double> pattern = Pattern(style);
  if (pattern.empty()) return outline;
  const double scale = std::max(1.0, width / kPatternWidth);
  QPainterPath dashes;
  for (const QPolygonF& polyline : outline.toSubpathPolygons()) {
    // Each subpath starts on a fresh dash, as the printers' pens did.
    size_t element = 0;
    double left = pattern[0] * scale;
    bool on = true;
    for (qsizetype i = 0; i + 1 < polyline.size(); ++i) {
      const QLineF segment(polyline[i], polyline[i + 1]);
      const double length = segment.length();
      double at = 0;
      while (at < length) {
        const double step = std::min(left, length - at);
        if (on) {
          const QPointF from = segment.pointAt(at / length);
          if (dashes.currentPosition() != from || dashes.elementCount() == 0) dashes.moveTo(from);
          dashes.lineTo(segment.pointAt((at + step) / length));
        }
        at += step;
        left -= step;
        if (left <= 0) {
          element = (element + 1) % pattern.size();
          left = pattern[element] * scale;
          on = element % 2 == 0;
        }
      }
    }
  }
  return dashes;
}

}  // namespace engine
