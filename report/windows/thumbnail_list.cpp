/*
 * Shows a QListWidget in icon mode with one item per page, each starting with a blank white icon.
 * A zero-delay QTimer drives PaintSome, which renders real thumbnails through engine::PaintPage
 * for rows inside the viewport only, at most four per timeout. painted_ records which rows are
 * done. Scrolling and resizing restart the timer. Choosing a row calls pageChosen, while
 * SetCurrentPage moves the selection without calling it.
 */
#include "report/windows/thumbnail_list.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "engine/paint/painter.h"

namespace report {
namespace {

// Size of a thumbnail's box in logical pixels; each page is fitted inside it.
constexpr int kThumbWidth = 110, kThumbHeight = 150;

}  // namespace

ThumbnailList::ThumbnailList(const engine::Document& doc, QWidget* parent)
    : QListWidget(parent), doc_(doc) {
  setObjectName(QStringLiteral("thumbnails"));
  setAccessibleName(QStringLiteral("Náhledy stránek"));
  setViewMode(QListView::IconMode);
  setFlow(QListView::TopToBottom);
  setWrapping(false);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  setIconSize(QSize(kThumbWidth, kThumbHeight));
  setSpacing(6);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFixedWidth(kThumbWidth + 48);
  QPixmap blank(kThumbWidth, kThumbHeight);
  blank.fill(Qt::white);
  const QIcon blankIcon(blank);
  for (size_t i = 0; i < doc_.pages.size(); ++i) {
    auto* item = new QListWidgetItem(blankIcon, QString::number(i + 1), this);
    item->setTextAlignment(Qt::AlignHCenter);
  }
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 comes when the selection is cleared and is ignored.
    if (row >= 0 && pageChosen) pageChosen(row);
  });
  // One flag per page, indexed by row in PaintSome, so its size must equal the item count.
  painted_.assign(doc_.pages.size(), false);
  connect(&timer_, &QTimer::timeout, this, &ThumbnailList::PaintSome);
  // Those that come into view are painted next.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { timer_.start(0); });
  timer_.start(0);
}

void ThumbnailList::SetCurrentPage(int index) {
  // Out-of-range rows and the row already current change nothing.
  if (index < 0 || index >= count() || currentRow() == index) return;
  // Blocks currentRowChanged so that a move made from outside does not echo back through
  // pageChosen.
  QSignalBlocker quiet(this);
  setCurrentRow(index);
  scrollToItem(item(index));
}

QIcon ThumbnailList::Thumbnail(int index) const {
  const engine::Page& page = doc_.pages[static_cast<size_t>(index)];
  // Sizes are clamped to 1 so the scale never divides by zero. The scale keeps the aspect ratio: a
  // 210000 × 297000 page gives min(110/210000, 150/297000), which yields 106 × 150 px.
  const double w = std::max(page.width, 1), h = std::max(page.height, 1);
  const double scale = std::min(kThumbWidth / w, kThumbHeight / h);
  const QSize size(std::max(1, static_cast<int>(w * scale)),
                   std::max(1, static_cast<int>(h * scale)));
  // At the screen's device pixels, sharp on a screen of high resolution.
  const double ratio = devicePixelRatioF();
  QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  engine::PaintPage(doc_, index, p, QRectF(QPointF(0, 0), QSizeF(size)));
  p.setPen(Qt::gray);
  // A gray one-pixel frame just inside the image edge.
  p.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
  p.end();
  return QIcon(QPixmap::fromImage(image));
}

void ThumbnailList::resizeEvent(QResizeEvent* event) {
  QListWidget::resizeEvent(event);
  timer_.start(0);
}

void ThumbnailList::PaintSome() {
  // Only the thumbnails in view, a few at a time: the window keeps
  // answering the user, and a long job does not hold a picture of every page.
  const QModelIndex first = indexAt(QPoint(viewport()->width() / 2, 1));
  // The first visible row is found at the top middle of the viewport; when none is found, row 0 is
  // used.
  int row = first.isValid() ? first.row() : 0;
  // Only freshly painted rows count toward the four; rows already painted are skipped, and the
  // loop stops at the first row out of view.
  for (int n = 0; n < 4 && row < count(); ++row) {
    if (painted_[static_cast<size_t>(row)]) continue;
    if (!viewport()->rect().intersects(visualItemRect(item(row)))) break;
    item(row)->setIcon(Thumbnail(row));
    painted_[static_cast<size_t>(row)] = true;
    ++paintedCount_;
    ++n;
  }
  // The timer runs on only while the next row is both unpainted and visible; otherwise it waits
  // for a scroll or resize to restart it.
  const bool more = row < count() && !painted_[static_cast<size_t>(row)] &&
                    viewport()->rect().intersects(visualItemRect(item(row)));
  if (!more) timer_.stop();
}

}  // namespace report
