// The strip of page thumbnails beside the preview; choosing one goes to its
// page. Thumbnails are painted a few at a time while the window is idle, so
// a long document opens at once.
#pragma once

#include <QListWidget>
#include <QTimer>
#include <functional>

#include "engine/model/page.h"

namespace report {

class ThumbnailList : public QListWidget {
 public:
  ThumbnailList(const engine::Document& doc, QWidget* parent = nullptr);

  void SetCurrentPage(int index);
  int PaintedCount() const { return painted_; }

  std::function<void(int page)> pageChosen;

 private:
  void PaintSome();
  QIcon Thumbnail(int index) const;

  const engine::Document& doc_;
  QTimer timer_;
  int painted_ = 0;
};

}  // namespace report
