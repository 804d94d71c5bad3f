// The pages of a laid-out document on the screen: one page at a time, all
// pages in one scrolling column, or two pages side by side; at a zoom that
// fits a whole page, fits the width or is a fixed percentage of the real
// size; with the hits of a text search marked. Pages are painted when they
// come into view, in tiles at the screen's device pixel ratio, and kept
// (report/windows/page_tiles.h); a paint that would take long shows white
// paper first and the rest a moment later, so scrolling never waits.
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <vector>

#include "engine/model/page.h"
#include "report/windows/page_tiles.h"
#include "report/windows/text_search.h"

namespace report {

class PageView : public QAbstractScrollArea {
 public:
  enum class ZoomMode { kWholePage, kPageWidth, kFixed };
  enum class Layout { kSinglePage, kContinuous, kTwoPages };

  PageView(const engine::Document& doc, QWidget* parent = nullptr);

  // The page being read: the one shown, or the topmost in view.
  int PageIndex() const { return page_; }
  // Shows page `index` (clamped), scrolled to its top.
  void SetPage(int index);
  // Shows page `index` with the point `y` µm from its top at the top of the view.
  void ShowPlace(int index, int32_t y);

  Layout PageLayout() const { return layout_; }
  void SetPageLayout(Layout layout);

  ZoomMode Zoom() const { return mode_; }
  void SetZoom(ZoomMode mode);
  void SetZoomPercent(int percent);  // fixed zoom, 10 to 400
  void ZoomIn();
  void ZoomOut();
  int EffectivePercent() const;  // what the page is shown at, rounded

  // Hits to mark (kept by the caller); `current` is drawn stronger and
  // scrolled into view (-1: none).
  void SetHits(const std::vector<TextHit>* hits, int current);

  // Page `index`'s rectangle in the viewport, in pixels (the current page's
  // without an index); empty when it is not laid out in this view.
  QRectF PageRect() const { return PageRectOf(page_); }
  QRectF PageRectOf(int index) const;
  // The pages that are in view, first to last.
  std::vector<int> VisiblePages() const;

  PageTiles& Tiles() { return tiles_; }
  // Tiles still to paint for what is in view; 0 when all of it is painted.
  int PendingTiles() const { return pending_; }

  std::function<void(int page)> pageChanged;
  std::function<void()> zoomChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Slot {
    int page;
    QRectF rect;  // in the content, pixels
  };
  double PixelsPerMicron() const;  // in device-independent pixels
  double FixedScale(int percent) const;
  void UpdateScale();
  void Arrange();  // slots_ and the scroll bars from the layout and the scale
  QPointF Origin() const;  // where the content's corner is in the viewport
  int SlotAt(double contentY) const;  // the first slot whose row reaches below contentY
  void ScrollTo(int page, const QRectF& rect);  // a rectangle of the page, µm, into view
  void SetCurrent(int index);
  void PaintPageAt(QPainter& p, int page, const QRectF& rect, const QRect& exposed);

  const engine::Document& doc_;
  int page_ = 0;
  Layout layout_ = Layout::kSinglePage;
  ZoomMode mode_ = ZoomMode::kWholePage;
  int percent_ = 100;
  double scale_ = 0;  // pixels per µm
  std::vector<Slot> slots_;  // the pages laid out, in order
  std::vector<double> rowBottoms_;  // of each slot's row, for finding what is in view
  QSizeF content_;
  const std::vector<TextHit>* hits_ = nullptr;
  int currentHit_ = -1;
  bool scrolling_ = false;  // the view scrolls itself: the page stays as set
  PageTiles tiles_;
  int pending_ = 0;
  QTimer more_;  // paints what the last paint left
  QElapsedTimer paintClock_;
};

}  // namespace report
