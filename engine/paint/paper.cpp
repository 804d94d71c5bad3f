#include "engine/paint/paper.h"

#include <QMarginsF>
#include <QPageSize>

namespace engine {

QPageLayout PaperLayout(const Page& page) {
  const double width = page.width / 1000.0, height = page.height / 1000.0;  // mm
  // QPageSize names a standard paper when the size is one (A4, Letter), which
  // printers need; its sizes are portrait, so landscape paper is turned.
  const bool landscape = width > height;
  const QPageSize size(landscape ? QSizeF(height, width) : QSizeF(width, height),
                       QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QRectF PaperRect(const Page& page, double dpi) {
  return QRectF(0, 0, page.width * dpi / 25400.0, page.height * dpi / 25400.0);
}

}  // namespace engine
