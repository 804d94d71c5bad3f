// One page of a laid-out document on the screen, at a zoom that fits the
// whole page, fits its width or is a fixed percentage of its real size, with
// the hits of a text search marked on it.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>
#include <vector>

#include "engine/model/page.h"
#include "report/windows/text_search.h"

namespace report {

class PageView : public QAbstractScrollArea {
 public:
  enum class ZoomMode { kWholePage, kPageWidth, kFixed };

  PageView(const engine::Document& doc, QWidget* parent = nullptr);

  int PageIndex() const { return page_; }
  // Shows page `index` (clamped), scrolled to its top.
  void SetPage(int index);

  ZoomMode Zoom() const { return mode_; }
  void SetZoom(ZoomMode mode);
  void SetZoomPercent(int percent);  // fixed zoom, 10 to 400
  void ZoomIn();
  void ZoomOut();
  int EffectivePercent() const;  // what the page is shown at, rounded

  // Hits to mark (kept by the caller); `current` is drawn stronger and
  // scrolled into view when it is on this page (-1: none).
  void SetHits(const std::vector<TextHit>* hits, int current);

  // The page's rectangle in the viewport, in pixels.
  QRectF PageRect() const;

  std::function<void(int page)> pageChanged;
  std::function<void()> zoomChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  double PixelsPerMicron() const;  // in device-independent pixels
  double FixedScale(int percent) const;
  void UpdateScale();
  void UpdateScrollBars();
  void ScrollTo(const QRectF& pageRect);
  QSizeF PagePixels() const;

  const engine::Document& doc_;
  int page_ = 0;
  ZoomMode mode_ = ZoomMode::kWholePage;
  int percent_ = 100;
  double scale_ = 0;  // pixels per µm
  const std::vector<TextHit>* hits_ = nullptr;
  int currentHit_ = -1;
  QImage cache_;
  int cachePage_ = -1;
  double cacheScale_ = 0;
};

}  // namespace report
