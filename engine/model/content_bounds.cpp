/*
 * Computes the smallest integer rectangle covering what a page draws. Each text, line, shape and
 * image yields a box in double precision, clipped where it has a clip. add unites the boxes, and
 * the union is rounded outward at the end. Texts need the measurer for their font's ascent,
 * descent and advance.
 */
#include "engine/model/content_bounds.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

struct Box {
  double left, top, right, bottom;
};

Box Clipped(Box box, const Rect& clip) {
  // A clip with no width or height means no clipping. A clip that misses the box gives an inverted
  // box.
  if (clip.width <= 0 || clip.height <= 0) return box;
  return {std::max(box.left, static_cast<double>(clip.left)),
          std::max(box.top, static_cast<double>(clip.top)),
          std::min(box.right, static_cast<double>(clip.left) + clip.width),
          std::min(box.bottom, static_cast<double>(clip.top) + clip.height)};
}

Box BoxOf(const Rect& r) {
  return {static_cast<double>(r.left), static_cast<double>(r.top),
          static_cast<double>(r.left) + r.width, static_cast<double>(r.top) + r.height};
}

}  // namespace

std::optional<Rect> ContentBounds(const Document& doc, const Page& page, TextMeasurer& measurer) {
  std::optional<Box> all;
  auto add = [&](const Box& b) {
    // A box is dropped only when it is empty in both directions.
    if (b.right <= b.left && b.bottom <= b.top) return;  // clipped away
    if (!all) {
      all = b;
      return;
    }
    all = Box{std::min(all->left, b.left), std::min(all->top, b.top), std::max(all->right, b.right),
              std::max(all->bottom, b.bottom)};
  };
  for (const PageItem& item : page.items) {
    if (const auto* t = std::get_if<TextRun>(&item)) {
      // Empty texts, and texts with a font index outside doc.fonts, add nothing.
      if (t->text.empty() || t->font < 0 || static_cast<size_t>(t->font) >= doc.fonts.size()) continue;
      const FontSpec& font = doc.fonts[static_cast<size_t>(t->font)];
      const FontMetrics m = measurer.Metrics(font);
      const double width = t->justifyWidth > 0 ? t->justifyWidth : measurer.Advance(font, t->text);
      Box b{static_cast<double>(t->x), t->baseline - m.ascent, t->x + width, t->baseline + m.descent};
      b = Clipped(b, t->clip);
      if (t->angle != 0) {
        // Every corner's distance from the pivot, all round.
        double reach = 0;
        for (double x : {b.left, b.right})
          for (double y : {b.top, b.bottom}) reach = std::max(reach, std::hypot(x - t->pivotX, y - t->pivotY));
        // A circle around the pivot through the farthest corner covers the box at any angle.
        // Corners 3 and 5 away give a square 10 wide.
        b = {t->pivotX - reach, t->pivotY - reach, t->pivotX + reach, t->pivotY + reach};
      }
      add(b);
    } else if (const auto* l = std::get_if<LineItem>(&item)) {
      // Half the stroke width pads every side, ends included.
      const double half = l->width / 2.0;
      add({std::min(l->x1, l->x2) - half, std::min(l->y1, l->y2) - half,
           std::max(l->x1, l->x2) + half, std::max(l->y1, l->y2) + half});
    } else if (const auto* s = std::get_if<ShapeItem>(&item)) {
      if (!s->filled && !s->outlined) continue;
      const double half = s->outlined ? s->outlineWidth / 2.0 : 0;
      const Box b = BoxOf(s->box);
      add({b.left - half, b.top - half, b.right + half, b.bottom + half});
    } else if (const auto* i = std::get_if<ImageItem>(&item)) {
      add(Clipped(BoxOf(i->box), i->clip));
    }
  }
  if (!all) return std::nullopt;
  // Floor and ceiling round outward: left 10.4 and right 20.2 give left 10 and width 11.
  const auto left = static_cast<int32_t>(std::floor(all->left));
  const auto top = static_cast<int32_t>(std::floor(all->top));
  return Rect{left, top, static_cast<int32_t>(std::ceil(all->right)) - left,
              static_cast<int32_t>(std::ceil(all->bottom)) - top};
}

}  // namespace engine
