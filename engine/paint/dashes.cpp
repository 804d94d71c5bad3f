#include "engine/paint/dashes.h"

#include <QLineF>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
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
    case PenStyle::kDash:
      return kDash;
    case PenStyle::kDot:
      return kDot;
    case PenStyle::kDashDot:
      return kDashDot;
    case PenStyle::kDashDotDot:
      return kDashDotDot;
    case PenStyle::kSolid:
    case PenStyle::kClear:
      break;
  }
  return {};
}

// Where the pattern stands: the element (dash or gap) and what is left of it.
class Phase {
 public:
  Phase(std::span<const double> pattern, double scale) : pattern_(pattern), scale_(scale) {
    for (double d : pattern) period_ += d * scale;
    Restart();
  }
  void Restart() {
    element_ = 0;
    left_ = pattern_[0] * scale_;
  }
  bool On() const { return element_ % 2 == 0; }
  double Left() const { return left_; }
  // Goes on by `distance`, whole periods at once.
  void Advance(double distance) {
    if (distance >= left_ + period_) distance = left_ + std::fmod(distance - left_, period_);
    while (distance > 0) {
      const double step = std::min(left_, distance);
      distance -= step;
      left_ -= step;
      if (left_ <= 0) {
        element_ = (element_ + 1) % pattern_.size();
        left_ = pattern_[element_] * scale_;
      }
    }
  }

 private:
  std::span<const double> pattern_;
  double scale_, period_ = 0;
  size_t element_ = 0;
  double left_ = 0;
};

// The part of `segment` inside `r` as fractions of its length (Liang-Barsky);
// false when none of it is.
bool ClipSegment(const QLineF& segment, const QRectF& r, double& t0, double& t1) {
  t0 = 0;
  t1 = 1;
  const double dx = segment.dx(), dy = segment.dy();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {segment.x1() - r.left(), r.right() - segment.x1(), segment.y1() - r.top(),
                       r.bottom() - segment.y1()};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  return t0 < t1 || (t0 == t1 && dx == 0 && dy == 0);
}

}  // namespace

std::vector<double> DashPattern(PenStyle style, int32_t width) {
  const std::span<const double> pattern = Pattern(style);
  const double scale = std::max(1.0, width / kPatternWidth);
  std::vector<double> lengths(pattern.begin(), pattern.end());
  for (double& length : lengths) length *= scale;
  return lengths;
}

QPainterPath DashPath(const QPainterPath& outline, PenStyle style, int32_t width,
                      const QRectF& visible) {
  const std::span<const double> pattern = Pattern(style);
  const QRectF bounds = outline.controlPointRect();
  // By hand: QRectF::contains takes a rectangle of no height (a level line) as outside.
  const bool cut = !visible.isEmpty() &&
                   !(bounds.left() >= visible.left() && bounds.right() <= visible.right() &&
                     bounds.top() >= visible.top() && bounds.bottom() <= visible.bottom());
  if (pattern.empty() && (!cut || style == PenStyle::kClear)) return outline;
  static constexpr double kSolid[] = {1};
  Phase phase(pattern.empty() ? std::span<const double>(kSolid) : pattern,
              std::max(1.0, width / kPatternWidth));
  const bool solid = pattern.empty();
  int dashes = 0;
  QPainterPath path;
  auto draw = [&path](const QPointF& from, const QPointF& to) {
    if (path.currentPosition() != from || path.elementCount() == 0) path.moveTo(from);
    path.lineTo(to);
  };
  for (const QPolygonF& polyline : outline.toSubpathPolygons()) {
    // Each subpath starts on a fresh dash, as the printers' pens did.
    phase.Restart();
    bool whole = true;
    for (qsizetype i = 0; i + 1 < polyline.size(); ++i) {
      const QLineF segment(polyline[i], polyline[i + 1]);
      const double length = segment.length();
      double t0 = 0, t1 = 1;
      if (cut && !ClipSegment(segment, visible, t0, t1)) {
        phase.Advance(length);
        whole = false;
        continue;
      }
      whole = whole && t0 == 0 && t1 == 1;
      if (solid) {
        draw(segment.pointAt(t0), segment.pointAt(t1));
        continue;
      }
      double at = t0 * length;
      const double end = t1 * length;
      phase.Advance(at);
      while (at < end) {
        if (dashes >= kMostDashes) {
          draw(segment.pointAt(at / length), segment.pointAt(t1));
          break;
        }
        const double step = std::min(phase.Left(), end - at);
        if (phase.On()) {
          draw(segment.pointAt(at / length), segment.pointAt((at + step) / length));
          ++dashes;
        }
        at += step;
        phase.Advance(step);
      }
      phase.Advance(length - end);
    }
    // A closed outline shown whole keeps its corner where it started.
    if (solid && whole && polyline.size() > 2 && polyline.isClosed()) path.closeSubpath();
  }
  return path;
}

}  // namespace engine
