// The strip of page thumbnails beside the preview; choosing one goes to its
// page. Thumbnails are painted when they come into view, a few at a time
// while the window is idle, so a long document opens at once.
#pragma once

#include <QListWidget>
#include <QTimer>
#include <functional>
#include <vector>

#include "engine/model/page.h"

namespace report {

class ThumbnailList : public QListWidget {
 public:
  ThumbnailList(const engine::Document& doc, QWidget* parent = nullptr);

  void SetCurrentPage(int index);
  int PaintedCount() const { return paintedCount_; }

  std::function<void(int page)> pageChosen;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PaintSome();
  QIcon Thumbnail(int index) const;

  const engine::Document& doc_;
  QTimer timer_;
  std::vector<bool> painted_;
  int paintedCount_ = 0;
};

}  // namespace report
