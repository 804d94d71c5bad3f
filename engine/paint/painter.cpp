/*
 * Draws one laid-out page onto a QPainter. PaintPage rejects an empty page or target, creates the
 * document's PaintCache on first use, maps page µm onto `target`, then hands every item to a
 * PagePainter through std::visit and restores the painter at the end. Each item is first tested
 * against the page (widened by the pen's reach for lines and shapes) and dropped if it misses. A
 * save and clip are paid only when the item leaves its clip or is turned. Glyph runs, decoded
 * images, pens and brushes all come from the cache, which keeps them between items, pages and
 * paints.
 */
#include "engine/paint/painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <vector>

#include "engine/paint/dashes.h"
#include "engine/paint/paint_cache.h"
#include "engine/paint/paint_geometry.h"

namespace engine {
namespace {

// One visitor per page paint; state set on the painter by one item carries into the next, so each
// operator sets every pen and brush it uses.
class PagePainter {
 public:
  // Items are cut to `page` before they are painted: what lies beyond the
  // paper is never handed to the devices, however large the template made it.
  PagePainter(const Document& doc, PaintCache& cache, QPainter& painter, const QRectF& page)
      : doc_(doc), cache_(cache), painter_(painter), page_(page) {
    // The document's fonts are resolved once, so a run's face is an index into faces_ rather than
    // a cache lookup per run.
    faces_.reserve(doc.fonts.size());
    for (const FontSpec& spec : doc.fonts) faces_.push_back(&cache.Face(spec));
  }

  void operator()(const TextRun& text) {
    if (text.text.empty()) return;
    FontFace& face = FaceOf(text.font);
    // A reference the next Text call invalidates; it is used only within this item.
    const PaintCache::PlacedText& placed = cache_.Text(face, text.text, text.justifyWidth);
    const FontMetrics& metrics = face.metrics();
    // The run's box from the pen: e.g. baseline 10000, ascent 800, descent 200 gives top 9200 and
    // height 1000.
    const QRectF box(text.x, text.baseline - metrics.ascent, placed.width,
                     metrics.ascent + metrics.descent);
    const QTransform turn = TextTurn(text);
    // A turned run is tested by the bounding rectangle of its turned box.
    if (!Touch(text.angle != 0 ? turn.mapRect(box) : box, page_)) return;
    const bool clip = !Inside(box, text.clip);
    if (clip || text.angle != 0) painter_.save();
    // Combined with the page scale already set, not replacing it.
    if (text.angle != 0) painter_.setTransform(turn, true);
    if (clip) painter_.setClipRect(ToRectF(text.clip), Qt::IntersectClip);
    // Glyph runs are filled with the pen's colour; the width is unused for glyphs.
    painter_.setPen(cache_.Pen(text.color, 0, PenStyle::kSolid));
    if (placed.shaped) {
      for (const QGlyphRun& run : *placed.shaped) DrawRun(text, face, run);
    } else {
      DrawRun(text, face, placed.run);
      // A second pass shifted by the emboldening, in raw units, thickens the strokes; shaped text
      // gets no such pass.
      if (face.emboldening() > 0) DrawRun(text, face, placed.run, face.emboldening());
    }
    if (face.spec().underline || face.spec().strikeOut) Decorate(text, face, placed.width);
    if (clip || text.angle != 0) painter_.restore();
  }

  void operator()(const LineItem& line) {
    if (line.style == PenStyle::kClear) return;
    // The page widened by half the pen plus one µm, so a thick line on the edge is kept.
    const QRectF visible = Visible(line.width);
    const QLineF whole(line.x1, line.y1, line.x2, line.y2);
    // Touch, unlike QRectF::intersects, keeps horizontal and vertical lines, whose rectangles have
    // no width or height.
    if (!Touch(QRectF(whole.p1(), whole.p2()).normalized(), visible)) return;
    painter_.setPen(cache_.Pen(line.color, line.width, line.style));
    // Only a solid line with both ends on the visible area is drawn as is; any other goes through
    // DashPath, which cuts it to `visible`.
    if (line.style == PenStyle::kSolid && visible.contains(whole.p1()) &&
        visible.contains(whole.p2())) {
      painter_.drawLine(whole);
      return;
    }
    QPainterPath path(whole.p1());
    path.lineTo(whole.p2());
    // drawPath would fill with the brush a previous shape left on the painter.
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(DashPath(path, line.style, line.width, visible));
  }

  void operator()(const ShapeItem& shape) {
    // A clear outline style counts as no outline.
    const bool outlined = shape.outlined && shape.outlineStyle != PenStyle::kClear;
    if (!shape.filled && !outlined) return;
    const QRectF visible = Visible(shape.outlineWidth);
    if (!Touch(ToRectF(shape.box), visible)) return;
    // Dashed outlines and shapes reaching past the visible area are drawn as paths cut to it.
    if ((outlined && shape.outlineStyle != PenStyle::kSolid) ||
        !visible.contains(ToRectF(shape.box))) {
      PathShape(shape, outlined, visible);
      return;
    }
    if (outlined)
      painter_.setPen(cache_.Pen(shape.outline, shape.outlineWidth, shape.outlineStyle));
    else
      painter_.setPen(Qt::NoPen);
    if (shape.filled)
      painter_.setBrush(cache_.Brush(shape.fill));
    else
      painter_.setBrush(Qt::NoBrush);
    const QRectF box = ToRectF(shape.box);
    switch (shape.kind) {
      case ShapeKind::kRectangle:
        painter_.drawRect(box);
        break;
      case ShapeKind::kRoundRect:
        painter_.drawRoundedRect(box, shape.cornerRadius, shape.cornerRadius);
        break;
      case ShapeKind::kEllipse:
        painter_.drawEllipse(box);
        break;
    }
  }

  void operator()(const ImageItem& item) {
    // An index outside doc.images draws nothing.
    if (item.image < 0 || static_cast<size_t>(item.image) >= doc_.images.size()) return;
    const QImage& image = cache_.Image(doc_.images[static_cast<size_t>(item.image)]);
    if (image.isNull() || IsEmpty(item.box)) return;
    const QRectF box = ToRectF(item.box);
    if (!Touch(box, page_)) return;
    // Clipped when the image leaves its own clip or the page, so nothing beyond the paper reaches
    // the device.
    const bool clip = !Inside(box, item.clip) || !page_.contains(box);
    if (clip) {
      painter_.save();
      painter_.setClipRect(IsEmpty(item.clip) ? page_ : ToRectF(item.clip) & page_,
                           Qt::IntersectClip);
    }
    painter_.drawImage(box, image);
    if (clip) painter_.restore();
  }

 private:
  // `dx` in raw units.
  void DrawRun(const TextRun& text, const FontFace& face, const QGlyphRun& run, double dx = 0) {
    // At scale 1 the run is drawn at the pen directly; otherwise raw units are scaled to µm about
    // the pen, so a `dx` of 30 at scale 2 moves the glyphs 60 µm.
    if (face.scale() == 1) {
      painter_.drawGlyphRun(QPointF(text.x + dx, text.baseline), run);
      return;
    }
    painter_.save();
    painter_.translate(text.x, text.baseline);
    painter_.scale(face.scale(), face.scale());
    painter_.drawGlyphRun(QPointF(dx, 0), run);
    painter_.restore();
  }

  // Underline and strike-out as bars in the face's own metrics: Qt's
  // decoration of a glyph run lands in the wrong place under a scaled
  // painter.
  void Decorate(const TextRun& text, const FontFace& face, double width) {
    const QRawFont& raw = face.raw();
    const double scale = face.scale();
    // E.g. a raw thickness of 50 at scale 2 gives a 100 µm bar, centred on its line by the
    // half-thickness offsets below.
    const double thickness = raw.lineThickness() * scale;
    const QBrush& brush = cache_.Brush(text.color);
    if (face.spec().underline)
      painter_.fillRect(
          QRectF(text.x, text.baseline + raw.underlinePosition() * scale - thickness / 2, width,
                 thickness),
          brush);
    if (face.spec().strikeOut)
      painter_.fillRect(QRectF(text.x, text.baseline - raw.xHeight() * scale / 2 - thickness / 2,
                               width, thickness),
                        brush);
  }

  // Qualified, as this member hides the free function of the same name.
  QRectF Visible(int32_t width) const { return engine::Visible(page_, width); }

  // The fill with no pen, then the outline's dashes, both cut to `visible`.
  void PathShape(const ShapeItem& shape, bool outlined, const QRectF& visible) {
    const QRectF box = ToRectF(shape.box);
    const QPainterPath outline = ShapeOutline(shape);
    if (shape.filled) {
      painter_.setPen(Qt::NoPen);
      painter_.setBrush(cache_.Brush(shape.fill));
      // A fill wholly visible is drawn as is; otherwise it is intersected with the visible
      // rectangle.
      if (visible.contains(box)) {
        painter_.drawPath(outline);
      } else {
        QPainterPath shown;
        shown.addRect(visible);
        painter_.drawPath(outline.intersected(shown));
      }
    }
    if (!outlined) return;
    painter_.setPen(cache_.Pen(shape.outline, shape.outlineWidth, shape.outlineStyle));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(DashPath(outline, shape.outlineStyle, shape.outlineWidth, visible));
  }

  FontFace& FaceOf(int index) {
    if (index >= 0 && static_cast<size_t>(index) < faces_.size())
      return *faces_[static_cast<size_t>(index)];
    // Any font index outside doc.fonts paints with the default spec's face.
    return cache_.Face(FontSpec{});  // a run the layout gave no known font
  }

  const Document& doc_;
  PaintCache& cache_;
  QPainter& painter_;
  const QRectF page_;
  std::vector<FontFace*> faces_;
};

}  // namespace

void PaintPage(const Document& doc, int index, QPainter& painter, const QRectF& target) {
  // An index outside doc.pages paints nothing.
  if (index < 0 || static_cast<size_t>(index) >= doc.pages.size()) return;
  PaintPage(doc, doc.pages[static_cast<size_t>(index)], painter, target);
}

void PaintPage(const Document& doc, const Page& page, QPainter& painter, const QRectF& target) {
  // An empty page would divide by zero in the scale below.
  if (page.width <= 0 || page.height <= 0 || target.isEmpty()) return;
  // Created on the document's first paint and kept with it for later pages and paints.
  if (!doc.paintCache) doc.paintCache = std::make_shared<PaintCache>();

  painter.save();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  painter.translate(target.topLeft());
  // µm to target units: a 210000 µm page onto a 595 wide target scales by about 0.00283.
  painter.scale(target.width() / page.width, target.height() / page.height);
  // The page in µm from the origin, as the translate already placed its corner.
  PagePainter paint(doc, *doc.paintCache, painter, QRectF(0, 0, page.width, page.height));
  for (const PageItem& item : page.items) std::visit(paint, item);
  painter.restore();
}

}  // namespace engine
