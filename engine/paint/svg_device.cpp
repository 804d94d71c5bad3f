// The SVG device: one drawing per page through Qt SVG and the one paint
// path, "OUT.svg" → "OUT-1.svg", "OUT-2.svg", … in millimetres of the paper.
#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QSvgGenerator>

#include "engine/paint/devices.h"
#include "engine/paint/page_files.h"
#include "engine/paint/painter.h"
#include "engine/paint/paper.h"
#include "platform/errors.h"
#include "platform/win1250.h"

namespace engine {
namespace {

// The drawing's user unit: positions to 0.01 mm, the precision of the layout's
// lines and far finer than any printer's dot.
constexpr double kUnitsPerMm = 100;

}  // namespace

std::vector<std::string> WriteSvg(const Document& doc, const std::string& path,
                                  std::string_view extension) {
  KeepHeapForBatch(doc.pages.size());
  QByteArray bytes;
  return WritePageFiles(doc.pages.size(), path, extension, [&](size_t i, const std::string& name) {
    const Page& page = doc.pages[i];
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    const double width = page.width / 1000.0 * kUnitsPerMm, height = page.height / 1000.0 * kUnitsPerMm;
    // The generator's resolution turns the size into millimetres: units per inch.
    svg.setResolution(static_cast<int>(kUnitsPerMm * 25.4));
    svg.setSize(QSize(static_cast<int>(width + 0.5), static_cast<int>(height + 0.5)));
    svg.setViewBox(QRectF(0, 0, width, height));
    svg.setTitle(QString::fromStdString(doc.title));
    svg.setDescription(QStringLiteral("Tiskform, strana %1").arg(i + 1));
    QPainter painter;
    if (!painter.begin(&svg))
      throw platform::EWriteError("Cannot write " + platform::Utf8ToWin1250(name));
    PaintPage(doc, static_cast<int>(i), painter, PaperRect(page, kUnitsPerMm * 25.4));
    painter.end();
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
  });
}

}  // namespace engine
