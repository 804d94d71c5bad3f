#include "report/windows/page_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "engine/paint/painter.h"

namespace report {
namespace {

constexpr int kMargin = 12;  // pixels of desk around the page
constexpr int kSteps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400};
constexpr double kMicronsPerInch = 25400.0;

}  // namespace

PageView::PageView(const engine::Document& doc, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(doc) {
  setObjectName(QStringLiteral("pageView"));
  viewport()->setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  UpdateScale();
}

QSizeF PageView::PagePixels() const {
  if (doc_.pages.empty()) return QSizeF(210000 * scale_, 297000 * scale_);
  const engine::Page& p = doc_.pages[static_cast<size_t>(page_)];
  return QSizeF(p.width * scale_, p.height * scale_);
}

double PageView::PixelsPerMicron() const {
  return logicalDpiX() / kMicronsPerInch;
}

double PageView::FixedScale(int percent) const {
  return PixelsPerMicron() * percent / 100.0;
}

int PageView::EffectivePercent() const {
  return static_cast<int>(std::lround(scale_ / PixelsPerMicron() * 100.0));
}

void PageView::SetPage(int index) {
  const int last = std::max(static_cast<int>(doc_.pages.size()) - 1, 0);
  index = std::clamp(index, 0, last);
  const bool changed = index != page_;
  page_ = index;
  UpdateScale();  // pages may differ in size
  verticalScrollBar()->setValue(0);
  viewport()->update();
  if (changed && pageChanged) pageChanged(page_);
}

void PageView::SetZoom(ZoomMode mode) {
  mode_ = mode;
  UpdateScale();
}

void PageView::SetZoomPercent(int percent) {
  mode_ = ZoomMode::kFixed;
  percent_ = std::clamp(percent, kSteps[0], kSteps[std::size(kSteps) - 1]);
  UpdateScale();
}

void PageView::ZoomIn() {
  const int now = EffectivePercent();
  for (int s : kSteps)
    if (s > now) return SetZoomPercent(s);
  SetZoomPercent(kSteps[std::size(kSteps) - 1]);
}

void PageView::ZoomOut() {
  const int now = EffectivePercent();
  for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it)
    if (*it < now) return SetZoomPercent(*it);
  SetZoomPercent(kSteps[0]);
}

void PageView::UpdateScale() {
  double w = 210000, h = 297000;
  if (!doc_.pages.empty()) {
    const engine::Page& p = doc_.pages[static_cast<size_t>(page_)];
    w = std::max(p.width, 1);
    h = std::max(p.height, 1);
  }
  const QSize room = viewport()->size() - QSize(2 * kMargin, 2 * kMargin);
  double scale = FixedScale(percent_);
  if (mode_ == ZoomMode::kWholePage)
    scale = std::min(room.width() / w, room.height() / h);
  else if (mode_ == ZoomMode::kPageWidth) {
    scale = room.width() / w;
    // A page taller than the view brings the vertical scroll bar, which takes
    // from the width.
    if (!verticalScrollBar()->isVisible() && scale * h > room.height())
      scale = (room.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / w;
  }
  scale = std::max(scale, FixedScale(kSteps[0]) / 4);
  const bool changed = scale != scale_;
  scale_ = scale;
  UpdateScrollBars();
  viewport()->update();
  if (changed && zoomChanged) zoomChanged();
}

void PageView::UpdateScrollBars() {
  const QSizeF page = PagePixels();
  const QSize view = viewport()->size();
  const int contentW = static_cast<int>(std::ceil(page.width())) + 2 * kMargin;
  const int contentH = static_cast<int>(std::ceil(page.height())) + 2 * kMargin;
  horizontalScrollBar()->setRange(0, std::max(contentW - view.width(), 0));
  verticalScrollBar()->setRange(0, std::max(contentH - view.height(), 0));
  horizontalScrollBar()->setPageStep(view.width());
  verticalScrollBar()->setPageStep(view.height());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
}

QRectF PageView::PageRect() const {
  const QSizeF page = PagePixels();
  const QSize view = viewport()->size();
  double x = kMargin - horizontalScrollBar()->value();
  // A page narrower than the view stands in its middle.
  if (page.width() + 2 * kMargin < view.width()) x = (view.width() - page.width()) / 2;
  double y = kMargin - verticalScrollBar()->value();
  if (page.height() + 2 * kMargin < view.height()) y = (view.height() - page.height()) / 2;
  return QRectF(QPointF(x, y), page);
}

void PageView::SetHits(const std::vector<TextHit>* hits, int current) {
  hits_ = hits;
  currentHit_ = current;
  if (hits_ && current >= 0 && current < static_cast<int>(hits_->size())) {
    const TextHit& hit = (*hits_)[static_cast<size_t>(current)];
    if (hit.page != page_) SetPage(hit.page);
    ScrollTo(hit.rect);
  }
  viewport()->update();
}

void PageView::ScrollTo(const QRectF& r) {
  const QRectF page = PageRect();
  // Where the rectangle is in the content, not the view.
  const double x = r.left() * scale_ + page.left() + horizontalScrollBar()->value();
  const double y = r.top() * scale_ + page.top() + verticalScrollBar()->value();
  const QSize view = viewport()->size();
  auto bring = [](QScrollBar* bar, double start, double length, int visible) {
    if (start < bar->value() || start + length > bar->value() + visible)
      bar->setValue(static_cast<int>(start + length / 2 - visible / 2.0));
  };
  bring(horizontalScrollBar(), x, r.width() * scale_, view.width());
  bring(verticalScrollBar(), y, r.height() * scale_, view.height());
}

void PageView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  if (doc_.pages.empty()) {
    p.setPen(palette().color(QPalette::BrightText));
    p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Sestava nemá žádnou stránku"));
    return;
  }
  const QRectF page = PageRect();
  const double ratio = devicePixelRatioF();
  // The page is painted once per page and zoom; scrolling only copies it.
  if (cachePage_ != page_ || cacheScale_ != scale_ || cache_.isNull()) {
    const QSize px(std::max(1, static_cast<int>(std::ceil(page.width() * ratio))),
                   std::max(1, static_cast<int>(std::ceil(page.height() * ratio))));
    cache_ = QImage(px, QImage::Format_ARGB32_Premultiplied);
    cache_.setDevicePixelRatio(ratio);
    cache_.fill(Qt::white);
    QPainter ip(&cache_);
    ip.setRenderHint(QPainter::Antialiasing);
    ip.setRenderHint(QPainter::TextAntialiasing);
    ip.setRenderHint(QPainter::SmoothPixmapTransform);
    engine::PaintPage(doc_, page_, ip, QRectF(QPointF(0, 0), page.size()));
    ip.end();
    cachePage_ = page_;
    cacheScale_ = scale_;
  }
  p.fillRect(page.translated(3, 3), QColor(0, 0, 0, 90));  // shadow
  p.drawImage(page.topLeft(), cache_);
  p.setPen(QColor(80, 80, 80));
  p.drawRect(page.adjusted(-0.5, -0.5, 0.5, 0.5));
  if (!hits_) return;
  for (size_t i = 0; i < hits_->size(); ++i) {
    const TextHit& hit = (*hits_)[i];
    if (hit.page != page_) continue;
    const QRectF r(page.left() + hit.rect.left() * scale_, page.top() + hit.rect.top() * scale_,
                   hit.rect.width() * scale_, hit.rect.height() * scale_);
    const bool current = static_cast<int>(i) == currentHit_;
    p.fillRect(r, current ? QColor(255, 140, 0, 120) : QColor(255, 230, 0, 110));
    p.setPen(QPen(current ? QColor(220, 90, 0) : QColor(200, 170, 0), current ? 2 : 1));
    p.drawRect(r);
  }
}

void PageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScale();
}

void PageView::scrollContentsBy(int, int) {
  viewport()->update();
}

void PageView::wheelEvent(QWheelEvent* event) {
  const int dy = event->angleDelta().y();
  if (event->modifiers() & Qt::ControlModifier) {
    if (dy > 0) ZoomIn();
    if (dy < 0) ZoomOut();
    event->accept();
    return;
  }
  // Past the end of a page the wheel turns to the next one, as in a book.
  QScrollBar* bar = verticalScrollBar();
  const int last = static_cast<int>(doc_.pages.size()) - 1;
  if (dy < 0 && bar->value() == bar->maximum() && page_ < last) {
    SetPage(page_ + 1);
    event->accept();
    return;
  }
  if (dy > 0 && bar->value() == bar->minimum() && page_ > 0) {
    SetPage(page_ - 1);
    bar->setValue(bar->maximum());
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

}  // namespace report
