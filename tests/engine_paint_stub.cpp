// A plain stand-in for the paint path and the file devices, only for the
// window tests while the engine's own is not in the tree: text runs, lines
// and rectangles, good enough to see pages and find their text in a PDF.
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <variant>

#include "engine/devices.h"
#include "engine/painter.h"
#include "platform/errors.h"

namespace engine {

// Draws one page into target. It translates to the target's corner and scales each axis by target
// size over page size, so all coordinates and font sizes below stay in page units. Only text runs,
// lines and shape outlines are drawn, and any other item is skipped. save and restore keep the
// transform off the caller's painter, which WritePdf reuses for every page.
void PaintPage(const Document& doc, int index, QPainter& painter, const QRectF& target) {
  const Page& page = doc.pages.at(static_cast<size_t>(index));
  painter.save();
  painter.translate(target.topLeft());
  painter.scale(target.width() / page.width, target.height() / page.height);
  for (const PageItem& item : page.items) {
    if (const auto* run = std::get_if<TextRun>(&item)) {
      const FontSpec& spec = doc.fonts.at(static_cast<size_t>(run->font));
      QFont font(QString::fromUtf8(spec.name.c_str()));
      // Converts points to page units. With 210000 units for 210 mm, one point is 25400 / 72
      // units, so 11 pt gives 3880.
      font.setPixelSize(static_cast<int>(spec.pointSize * 25400 / 72));
      font.setBold(spec.bold);
      painter.setFont(font);
      painter.setPen(Qt::black);
      painter.drawText(QPointF(run->x, run->baseline), QString::fromUtf8(run->text.c_str()));
    } else if (const auto* line = std::get_if<LineItem>(&item)) {
      // A width under 200 units, zero included, is raised to 200.
      painter.setPen(QPen(Qt::black, std::max(line->width, 200)));
      painter.drawLine(QPointF(line->x1, line->y1), QPointF(line->x2, line->y2));
    } else if (const auto* shape = std::get_if<ShapeItem>(&item)) {
      painter.setPen(QPen(Qt::black, std::max(shape->outlineWidth, 200)));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(
          QRectF(shape->box.left, shape->box.top, shape->box.width, shape->box.height));
    }
  }
  painter.restore();
}

void WritePdf(const Document& doc, const std::string& path) {
  QPdfWriter pdf(QString::fromUtf8(path.c_str()));
  // At 300 dpi, pdf.width() and pdf.height() are in device pixels, and PaintPage scales each page
  // onto that area.
  pdf.setResolution(300);
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    const Page& p = doc.pages[i];
    // Page units divided by 1000 give millimetres, so 210000 becomes 210 mm.
    pdf.setPageSize(QPageSize(QSizeF(p.width / 1000.0, p.height / 1000.0), QPageSize::Millimeter));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (i == 0) continue;
  }
  QPainter painter;
  // A writer that cannot be started raises EFCreateError naming the path.
  if (!painter.begin(&pdf)) throw platform::EFCreateError("Cannot create " + path);
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    // begin already opened the first page, so only later pages ask for a new one.
    if (i > 0) pdf.newPage();
    PaintPage(doc, static_cast<int>(i), painter, QRectF(0, 0, pdf.width(), pdf.height()));
  }
  painter.end();
}

// Writes one PNG per page. Each name drops the last four characters of path and adds the page
// number counted from 1, so p.png gives p-1.png, p-2.png. An A4 width of 210000 at 30 dpi is
// 210000 / 25400 × 30 = 248.03, truncated to 248 pixels.
std::vector<std::string> WritePng(const Document& doc, const std::string& path, int dpi) {
  std::vector<std::string> written;
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    const Page& p = doc.pages[i];
    QImage image(static_cast<int>(p.width / 25400.0 * dpi),
                 static_cast<int>(p.height / 25400.0 * dpi), QImage::Format_RGB32);
    // A new QImage's pixels are uninitialised, so the image is filled white before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(doc, static_cast<int>(i), painter, QRectF(image.rect()));
    // Ends the painter so all drawing is finished before the image is saved.
    painter.end();
    const std::string name = path.substr(0, path.size() - 4) + "-" + std::to_string(i + 1) + ".png";
    image.save(QString::fromUtf8(name.c_str()));
    written.push_back(name);
  }
  return written;
}

void PrintDocument(const Document&, const std::string&, int) {}

}  // namespace engine
