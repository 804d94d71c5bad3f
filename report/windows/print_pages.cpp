/*
 * Sends a range of laid-out pages to a QPrinter through engine::PaintPage. Each page gets a
 * zero-margin layout of its own size and is painted over the whole sheet at the printer's
 * resolution. The range is clamped to the document, and copies are repeated here only when the
 * printer cannot make them itself. A failure to set the paper, begin, start a page or finish
 * becomes a platform::Exception whose Windows-1250 message names the printer or the output file.
 */
#include "report/windows/print_pages.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "engine/paint/painter.h"
#include "platform/errors.h"
#include "platform/win1250.h"
#include "report/windows/qt_text.h"

namespace report {
namespace {

// Page sizes are in µm, so dividing by 1000 gives mm. A page wider than tall is described as the
// upright size turned landscape: 297000 × 210000 becomes a 210 × 297 mm sheet in landscape.
QPageLayout LayoutOf(const engine::Page& page) {
  const double w = page.width / 1000.0, h = page.height / 1000.0;
  const bool landscape = w > h;
  const QPageSize size(landscape ? QSizeF(h, w) : QSizeF(w, h), QPageSize::Millimeter);
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// When output goes to a file, messages name that file instead of the printer.
std::string PrinterName(const QPrinter& printer) {
  if (!printer.outputFileName().isEmpty()) return ToUtf8(printer.outputFileName());
  return ToUtf8(printer.printerName());
}

}  // namespace

void PrintPages(const engine::Document& doc, QPrinter& printer, int from, int to) {
  const int count = static_cast<int>(doc.pages.size());
  // When both bounds are 0 or less, every page prints; otherwise a `to` of 0 or less means the
  // last page. Both bounds are then clamped: from 0, to 99 on a 5-page document prints pages 1 to
  // 5.
  if (from <= 0 && to <= 0) {
    from = 1;
    to = count;
  }
  from = std::max(from, 1);
  to = std::min(to <= 0 ? count : to, count);
  // An empty range returns before any layout is set or the painter is begun.
  if (from > to) return;
  // A printer that makes its copies itself gets each page once.
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
  const bool collate = printer.collateCopies();
  // Painting then starts at the paper's corner rather than inside the printer's margins.
  printer.setFullPage(true);
  // The first page's size must be set before begin(); each later page sets its own layout just
  // before newPage().
  if (!printer.setPageLayout(LayoutOf(doc.pages[static_cast<size_t>(from - 1)])))
    throw platform::Exception(
        platform::Utf8ToWin1250("Tiskárna " + PrinterName(printer) + " nepřijala rozměr papíru"));
  QPainter painter;
  if (!painter.begin(&printer))
    throw platform::Exception(
        platform::Utf8ToWin1250("Na tiskárně " + PrinterName(printer) + " nelze tisknout"));
  bool first = true;
  auto printPage = [&](int index) {
    const engine::Page& page = doc.pages[static_cast<size_t>(index)];
    // The layout is changed before newPage() so that the new sheet takes this page's size.
    if (!first) {
      printer.setPageLayout(LayoutOf(page));
      if (!printer.newPage())
        throw platform::Exception(
            platform::Utf8ToWin1250("Na tiskárně " + PrinterName(printer) + " nelze tisknout"));
    }
    first = false;
    const QRectF target(QPointF(0, 0),
                        printer.pageLayout().fullRectPixels(printer.resolution()).size());
    engine::PaintPage(doc, index, painter, target);
  };
  // Collated, three pages in two copies go 1 2 3 1 2 3; uncollated they go 1 1 2 2 3 3.
  if (collate) {
    for (int c = 0; c < copies; ++c)
      for (int i = from - 1; i < to; ++i) printPage(i);
  } else {
    for (int i = from - 1; i < to; ++i)
      for (int c = 0; c < copies; ++c) printPage(i);
  }
  // end() finishes the job, and its failure is reported as a failed print.
  if (!painter.end())
    throw platform::Exception(
        platform::Utf8ToWin1250("Tisk na tiskárnu " + PrinterName(printer) + " se nezdařil"));
}

}  // namespace report
