/*
 * Shows the pages of a document in a scroll area and keeps the current page in step with
 * scrolling. Changes of zoom, layout or window size go through UpdateScale(), which picks the
 * scale. Arrange() then lays out one slot per page, computes the row bottoms and sets the scroll
 * ranges. Painting asks for the pages in view through SlotAt() and Origin(), then draws the cached
 * tiles from PageTiles, with a time limit per paint and a timer that paints the rest. scrolling_
 * marks scrolls the view makes itself, so that scrollContentsBy() does not override the current
 * page.
 */
#include "report/windows/page_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace report {
namespace {

constexpr int kMargin = 12;  // pixels of desk around the pages
constexpr int kGap = 12;     // and between them
constexpr int kSteps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400};
// A page's width and height are in µm; 25400 µm make one inch.
constexpr double kMicronsPerInch = 25400.0;
// A paint paints tiles for this long, then shows white paper for the rest
// and paints it a moment later.
constexpr int kPaintBudgetMs = 30;

}  // namespace

PageView::PageView(const engine::Document& doc, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(doc), tiles_(doc) {
  setObjectName(QStringLiteral("pageView"));
  setAccessibleName(QStringLiteral("Stránky sestavy"));
  viewport()->setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  // A zero-interval single-shot timer fires after the event loop has handled pending input. Each
  // firing repaints, so rendering of the missing tiles continues in 30 ms slices.
  more_.setSingleShot(true);
  more_.setInterval(0);
  connect(&more_, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
  // The constructor computes a scale and a layout at once, so the view is usable before its first
  // resize event.
  UpdateScale();
}

double PageView::PixelsPerMicron() const {
  // Example: at 96 logical dpi this gives 96 / 25400 ≈ 0.00378 pixels per µm, so an A4 width of
  // 210000 µm is about 794 pixels at 100 %.
  return logicalDpiX() / kMicronsPerInch;
}

double PageView::FixedScale(int percent) const {
  return PixelsPerMicron() * percent / 100.0;
}

int PageView::EffectivePercent() const {
  // This is the inverse of FixedScale(), so it also reports the fit modes as a percentage.
  // Example: a scale of 0.00194 at 96 dpi gives 0.00194 / 0.00378 × 100 ≈ 51.
  return static_cast<int>(std::lround(scale_ / PixelsPerMicron() * 100.0));
}

void PageView::SetCurrent(int index) {
  // pageChanged fires only when the index actually changes.
  if (index == page_) return;
  page_ = index;
  if (pageChanged) pageChanged(page_);
}

void PageView::SetPage(int index) {
  // last is 0 for an empty document, so index ends up at 0.
  const int last = std::max(static_cast<int>(doc_.pages.size()) - 1, 0);
  index = std::clamp(index, 0, last);
  if (layout_ == Layout::kSinglePage) {
    const bool changed = index != page_;
    page_ = index;
    // The scale fitted to the old page may be wrong for a page of another size, so the scale is
    // recomputed for the new page.
    UpdateScale();  // pages may differ in size
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (changed && pageChanged) pageChanged(page_);
    return;
  }
  // In the multi-page layouts, turning the page means scrolling to that page's slot.
  ShowPlace(index, 0);
}

void PageView::ShowPlace(int index, int32_t y) {
  const int last = std::max(static_cast<int>(doc_.pages.size()) - 1, 0);
  index = std::clamp(index, 0, last);
  // In single-page layout only the shown page has a slot, so the page is switched first and the
  // slot search below can find it.
  if (layout_ == Layout::kSinglePage && index != page_) SetPage(index);
  const auto slot = std::find_if(slots_.begin(), slots_.end(),
                                 [&](const Slot& s) { return s.page == index; });
  if (slot != slots_.end()) {
    scrolling_ = true;
    // y ≤ 0 means the top of the page. Subtracting the margin shows the margin above the page, so
    // the first page scrolls to 0. Example: the page's slot starts at content y 1200, y = 50000 µm
    // and scale_ = 0.002 give a scroll value of 1300.
    const double top = y > 0 ? slot->rect.top() + y * scale_ : slot->rect.top() - kMargin;
    // QScrollBar clamps the value to its range, so a place near the end of the document stops at
    // the bottom.
    verticalScrollBar()->setValue(static_cast<int>(std::floor(top)));
    scrolling_ = false;
  }
  SetCurrent(index);
  viewport()->update();
}

void PageView::SetPageLayout(Layout layout) {
  if (layout == layout_) return;
  // The page is saved before the layout changes. SetPage() then scrolls the new layout to the same
  // page.
  const int page = page_;
  layout_ = layout;
  UpdateScale();
  SetPage(page);
}

void PageView::SetZoom(ZoomMode mode) {
  mode_ = mode;
  UpdateScale();
}

void PageView::SetZoomPercent(int percent) {
  mode_ = ZoomMode::kFixed;
  // Percents outside the range are clamped, so they stay between 10 and 400.
  percent_ = std::clamp(percent, kSteps[0], kSteps[std::size(kSteps) - 1]);
  UpdateScale();
}

void PageView::ZoomIn() {
  const int now = EffectivePercent();
  // ZoomIn steps to the next listed percent strictly above the current one. Example: from a fitted
  // 87 % it goes to 100; from 100 it goes to 125; at 400 or above it stays at 400.
  for (int s : kSteps)
    if (s > now) return SetZoomPercent(s);
  SetZoomPercent(kSteps[std::size(kSteps) - 1]);
}

void PageView::ZoomOut() {
  const int now = EffectivePercent();
  // ZoomOut walks the steps from the largest down and takes the first one below the current
  // percent. Example: 87 → 75, 10 → 10.
  for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it)
    if (*it < now) return SetZoomPercent(*it);
  SetZoomPercent(kSteps[0]);
}

void PageView::UpdateScale() {
  // What the zoom fits: the page shown, else the largest page (two of them
  // side by side).
  double w = 210000, h = 297000;
  if (!doc_.pages.empty()) {
    if (layout_ == Layout::kSinglePage) {
      const engine::Page& p = doc_.pages[static_cast<size_t>(page_)];
      // A page with zero or negative size counts as 1 µm, so the divisions below never divide by
      // zero.
      w = std::max(p.width, 1);
      h = std::max(p.height, 1);
    } else {
      w = h = 1;
      for (const engine::Page& p : doc_.pages) {
        w = std::max(w, static_cast<double>(p.width));
        h = std::max(h, static_cast<double>(p.height));
      }
    }
  }
  const int across = layout_ == Layout::kTwoPages ? 2 : 1;
  // room is what is left of the viewport after the margins, and after the gap between two pages
  // when there are two across.
  const QSize room = viewport()->size() - QSize(2 * kMargin + (across - 1) * kGap, 2 * kMargin);
  double scale = FixedScale(percent_);
  if (mode_ == ZoomMode::kWholePage) {
    // Example: room 776 × 576 for one A4 page gives min(776/210000, 576/297000) ≈ 0.00194, that is
    // 51 % at 96 dpi.
    scale = std::min(room.width() / (w * across), room.height() / h);
  } else if (mode_ == ZoomMode::kPageWidth) {
    scale = room.width() / (w * across);
    // Pages taller than the view bring the vertical scroll bar, which takes
    // from the width.
    const bool scrolls = scale * h > room.height() ||
                         (layout_ != Layout::kSinglePage && doc_.pages.size() > 1);
    // The width is only reduced when the bar is not yet shown. When it is shown, the viewport's
    // size already excludes it.
    if (!verticalScrollBar()->isVisible() && scrolls)
      scale = (room.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / (w * across);
  }
  // The lowest scale is a quarter of 10 %, that is 2.5 %. This stops a tiny viewport from giving a
  // zero or negative scale.
  scale = std::max(scale, FixedScale(kSteps[0]) / 4);
  const bool changed = scale != scale_;
  // The place being read stays in view when the pages grow or shrink.
  const double before = scale_ > 0 && !slots_.empty() ? verticalScrollBar()->value() / scale_ : 0;
  scale_ = scale;
  Arrange();
  // The single-page layout is left alone here, because its callers set its scroll position
  // themselves.
  if (changed && layout_ != Layout::kSinglePage) {
    scrolling_ = true;
    verticalScrollBar()->setValue(static_cast<int>(before * scale_));
    scrolling_ = false;
  }
  viewport()->update();
  // zoomChanged fires only when the scale actually changed. A resize that leaves a fixed zoom as
  // it was stays silent.
  if (changed && zoomChanged) zoomChanged();
}

void PageView::Arrange() {
  slots_.clear();
  rowBottoms_.clear();
  auto size = [&](int i) {
    const engine::Page& p = doc_.pages[static_cast<size_t>(i)];
    return QSizeF(std::max(p.width, 1) * scale_, std::max(p.height, 1) * scale_);
  };
  const int count = static_cast<int>(doc_.pages.size());
  double widest = 0;
  if (layout_ == Layout::kSinglePage) {
    // The single-page layout has one slot, for page_.
    if (count > 0) slots_.push_back({page_, QRectF(QPointF(kMargin, kMargin), size(page_))});
  } else {
    const int across = layout_ == Layout::kTwoPages ? 2 : 1;
    for (int i = 0; i < count; ++i) widest = std::max(widest, size(i).width());
    // Every row is as wide as two of the widest pages. A row of narrower pages, or the last row of
    // an odd count, is centred within that width.
    const double rowWidth = across * widest + (across - 1) * kGap;
    double y = kMargin;
    slots_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; i += across) {
      const int n = std::min(across, count - i);
      double w = (n - 1) * kGap, h = 0;
      for (int k = 0; k < n; ++k) {
        w += size(i + k).width();
        h = std::max(h, size(i + k).height());
      }
      double x = kMargin + (rowWidth - w) / 2;
      for (int k = 0; k < n; ++k) {
        slots_.push_back({i + k, QRectF(QPointF(x, y), size(i + k))});
        x += size(i + k).width() + kGap;
      }
      // The next row starts below the tallest page of this row plus a gap.
      y += h + kGap;
    }
  }
  double right = 0, bottom = 0;
  for (const Slot& s : slots_) {
    right = std::max(right, s.rect.right());
    bottom = std::max(bottom, s.rect.bottom());
  }
  // Each slot's row reaches to its tallest page.
  rowBottoms_.resize(slots_.size());
  // Pages in one row share their top. Each slot gets the bottom of its row, so SlotAt() finds a
  // whole row at once. Rows stack downwards, so rowBottoms_ never decreases, which upper_bound
  // needs.
  for (size_t k = 0; k < slots_.size();) {
    size_t end = k;
    double rowBottom = 0;
    while (end < slots_.size() && slots_[end].rect.top() == slots_[k].rect.top())
      rowBottom = std::max(rowBottom, slots_[end++].rect.bottom());
    for (; k < end; ++k) rowBottoms_[k] = rowBottom;
  }
  content_ = QSizeF(right + kMargin, bottom + kMargin);
  const QSize view = viewport()->size();
  // Shrinking a range can move the bar's value. That move must not count as the user scrolling.
  scrolling_ = true;
  horizontalScrollBar()->setRange(0, std::max(static_cast<int>(std::ceil(content_.width())) - view.width(), 0));
  verticalScrollBar()->setRange(0, std::max(static_cast<int>(std::ceil(content_.height())) - view.height(), 0));
  scrolling_ = false;
  horizontalScrollBar()->setPageStep(view.width());
  verticalScrollBar()->setPageStep(view.height());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
}

QPointF PageView::Origin() const {
  const QSize view = viewport()->size();
  // Content narrower or shorter than the view stands in its middle.
  const double x = content_.width() < view.width() ? (view.width() - content_.width()) / 2
                                                   : -horizontalScrollBar()->value();
  const double y = content_.height() < view.height() ? (view.height() - content_.height()) / 2
                                                     : -verticalScrollBar()->value();
  return QPointF(x, y);
}

int PageView::SlotAt(double contentY) const {
  // This returns the first slot whose row bottom is greater than contentY. Example: rowBottoms_
  // {1135, 1135, 2258, 2258} and contentY 1200 give slot 2. A contentY past every row gives
  // slots_.size().
  return static_cast<int>(std::upper_bound(rowBottoms_.begin(), rowBottoms_.end(), contentY) -
                          rowBottoms_.begin());
}

QRectF PageView::PageRectOf(int index) const {
  // In the multi-page layouts, slot k holds page k, so the search can start at the index. The
  // single-page layout has only one slot.
  for (size_t k = layout_ == Layout::kSinglePage ? 0 : static_cast<size_t>(std::max(index, 0));
       k < slots_.size(); ++k)
    if (slots_[k].page == index) return slots_[k].rect.translated(Origin());
  // A null rectangle means the page has no slot in this layout. ScrollTo() tests for this with
  // isEmpty().
  return {};
}

std::vector<int> PageView::VisiblePages() const {
  std::vector<int> pages;
  // When the content is centred, Origin().y() is positive and top is negative, so SlotAt() starts
  // at the first slot.
  const double top = -Origin().y(), bottom = top + viewport()->height();
  // The loop stops at the first slot whose top is at or below the viewport's bottom edge.
  for (size_t k = static_cast<size_t>(SlotAt(top)); k < slots_.size() && slots_[k].rect.top() < bottom; ++k)
    pages.push_back(slots_[k].page);
  return pages;
}

void PageView::SetHits(const std::vector<TextHit>* hits, int current) {
  // Only the pointer is kept. The hits are read again on every paint.
  hits_ = hits;
  currentHit_ = current;
  // An out-of-range current still marks all hits but scrolls nowhere.
  if (hits_ && current >= 0 && current < static_cast<int>(hits_->size())) {
    const TextHit& hit = (*hits_)[static_cast<size_t>(current)];
    if (layout_ == Layout::kSinglePage && hit.page != page_) SetPage(hit.page);
    ScrollTo(hit.page, hit.rect);
    SetCurrent(hit.page);
  }
  viewport()->update();
}

void PageView::ScrollTo(int page, const QRectF& r) {
  const QRectF slot = PageRectOf(page).translated(-Origin());  // in the content
  if (slot.isEmpty()) return;
  // r is in µm from the page's corner. It is scaled into content pixels from the slot's corner.
  const double x = slot.left() + r.left() * scale_, y = slot.top() + r.top() * scale_;
  const QSize view = viewport()->size();
  auto bring = [](QScrollBar* bar, double start, double length, int visible) {
    // The bar moves only when the rectangle is not wholly in view. It then centres the rectangle.
    if (start < bar->value() || start + length > bar->value() + visible)
      bar->setValue(static_cast<int>(start + length / 2 - visible / 2.0));
  };
  // The scrolls here come from a search, so the current page is set by SetHits() and not by
  // scrollContentsBy().
  scrolling_ = true;
  bring(horizontalScrollBar(), x, r.width() * scale_, view.width());
  bring(verticalScrollBar(), y, r.height() * scale_, view.height());
  scrolling_ = false;
}

void PageView::PaintPageAt(QPainter& p, int page, const QRectF& rect, const QRect& exposed) {
  const double ratio = devicePixelRatioF();
  // scale_ is in logical pixels, and the tiles are rendered in device pixels. Example: on a screen
  // with a pixel ratio of 2, 0.00378 becomes 0.00756.
  const double scale = scale_ * ratio;  // device pixels per µm
  // On whole device pixels, so that the tiles are copied, not resampled.
  const QPointF corner(std::round(rect.left() * ratio) / ratio, std::round(rect.top() * ratio) / ratio);
  for (const QRect& tile : tiles_.Tiles(page, scale)) {
    const QRectF target(corner + QPointF(tile.x(), tile.y()) / ratio, QSizeF(tile.size()) / ratio);
    // Only tiles that meet the region being repainted are fetched or rendered.
    if (!target.intersects(exposed)) continue;
    const QImage* image = tiles_.Find(page, scale, tile);
    // A missing tile is rendered only while the paint is within its time limit. After that,
    // missing tiles are left for the next paint.
    if (!image && paintClock_.elapsed() < kPaintBudgetMs) image = &tiles_.Paint(page, scale, tile);
    if (image) {
      p.drawImage(target, *image);
    } else {
      p.fillRect(target, Qt::white);
      // pending_ counts over the whole paint, for every visible page.
      ++pending_;
    }
  }
}

void PageView::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  // An empty document shows a centred message and renders no tiles.
  if (doc_.pages.empty()) {
    p.setPen(palette().color(QPalette::BrightText));
    p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Sestava nemá žádnou stránku"));
    return;
  }
  // The clock and the count start afresh for each paint. Each paint therefore gets its own 30 ms
  // for rendering.
  paintClock_.start();
  pending_ = 0;
  for (int page : VisiblePages()) {
    const QRectF rect = PageRectOf(page);
    // The shadow is offset by 3 pixels down and right, and the page drawn over it covers all of it
    // except that strip.
    p.fillRect(rect.translated(3, 3), QColor(0, 0, 0, 90));  // shadow
    PaintPageAt(p, page, rect, event->rect());
    p.setPen(QColor(80, 80, 80));
    // The border is drawn half a pixel outside the page, so the tiles' edge pixels stay visible.
    p.drawRect(rect.adjusted(-0.5, -0.5, 0.5, 0.5));
    if (!hits_) continue;
    for (size_t i = 0; i < hits_->size(); ++i) {
      const TextHit& hit = (*hits_)[i];
      if (hit.page != page) continue;
      // The hit's rectangle is in µm on its page. It is scaled by scale_ and placed from the
      // page's viewport corner.
      const QRectF r(rect.left() + hit.rect.left() * scale_, rect.top() + hit.rect.top() * scale_,
                     hit.rect.width() * scale_, hit.rect.height() * scale_);
      const bool current = static_cast<int>(i) == currentHit_;
      p.fillRect(r, current ? QColor(255, 140, 0, 120) : QColor(255, 230, 0, 110));
      p.setPen(QPen(current ? QColor(220, 90, 0) : QColor(200, 170, 0), current ? 2 : 1));
      p.drawRect(r);
    }
  }
  // The timer only restarts while tiles are missing, so painting stops once everything in view is
  // cached.
  if (pending_ > 0) more_.start();
}

void PageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new viewport size changes the fitted scale and the scroll ranges.
  UpdateScale();
}

// dx and dy are not needed: every paint places the content from the bars' values through Origin().
void PageView::scrollContentsBy(int, int) {
  viewport()->update();
  if (scrolling_ || layout_ == Layout::kSinglePage || slots_.empty()) return;
  // The user scrolled: the page being read is the topmost in view.
  const size_t k = std::min(static_cast<size_t>(SlotAt(-Origin().y() + kMargin)), slots_.size() - 1);
  SetCurrent(slots_[k].page);
}

void PageView::wheelEvent(QWheelEvent* event) {
  const int dy = event->angleDelta().y();
  if (event->modifiers() & Qt::ControlModifier) {
    if (dy > 0) ZoomIn();
    if (dy < 0) ZoomOut();
    event->accept();
    return;
  }
  // One page at a time: past the end of a page the wheel turns to the next
  // one, as in a book.
  QScrollBar* bar = verticalScrollBar();
  const int last = static_cast<int>(doc_.pages.size()) - 1;
  // A negative angle delta is the wheel turned towards the user, which scrolls down. At the bottom
  // of a page it turns to the next one.
  if (layout_ == Layout::kSinglePage && dy < 0 && bar->value() == bar->maximum() && page_ < last) {
    SetPage(page_ + 1);
    event->accept();
    return;
  }
  if (layout_ == Layout::kSinglePage && dy > 0 && bar->value() == bar->minimum() && page_ > 0) {
    SetPage(page_ - 1);
    // SetPage() scrolls to the top of the new page. Setting the maximum afterwards shows the
    // previous page's bottom instead, as if reading backwards.
    bar->setValue(bar->maximum());
    event->accept();
    return;
  }
  // Every other case scrolls as a plain scroll area does.
  QAbstractScrollArea::wheelEvent(event);
}

}  // namespace report
