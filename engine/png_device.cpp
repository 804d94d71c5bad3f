// The png device: one picture per page, "OUT.png" → "OUT-1.png", "OUT-2.png", …
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/devices.h"
#include "engine/painter.h"
#include "engine/paper.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/win1250.h"

namespace engine {
namespace {

// Error messages are Windows-1250 text; paths and names come in UTF-8.
std::string Cp1250(std::string_view utf8) {
  return platform::Utf8ToWin1250(utf8);
}

// Compares the last four characters with ".png", folding only ASCII capitals, so "A.PNG" matches;
// a path shorter than four never does.
bool EndsWithPng(std::string_view path) {
  if (path.size() < 4) return false;
  std::string_view ext = path.substr(path.size() - 4);
  static constexpr std::string_view kExt = ".png";
  for (size_t i = 0; i < 4; ++i) {
    const char c = ext[i] >= 'A' && ext[i] <= 'Z' ? static_cast<char>(ext[i] - 'A' + 'a') : ext[i];
    if (c != kExt[i]) return false;
  }
  return true;
}

std::string PagePath(const std::string& path, size_t pageNo) {
  // A path without the extension is kept whole: "out" for page 2 gives "out-2.png", and
  // "Report.PNG" gives "Report-2.png".
  const std::string base = EndsWithPng(path) ? path.substr(0, path.size() - 4) : path;
  return base + "-" + std::to_string(pageNo) + ".png";
}

}  // namespace

// Checks the resolution first, then paints each page into one image, encodes it in memory and
// writes it atomically; returns the names in page order, none for an empty document.
std::vector<std::string> WritePng(const Document& doc, const std::string& path, int dpi) {
  if (dpi < kMinPngDpi || dpi > kMaxPngDpi)
    throw platform::ERangeError("Resolution " + std::to_string(dpi) + " dpi for " + Cp1250(path) +
                                " is outside " + std::to_string(kMinPngDpi) + " to " +
                                std::to_string(kMaxPngDpi));
  KeepHeapForBatch(doc.pages.size());
  std::vector<std::string> written;
  try {
    QImage image;
    QByteArray bytes;
    for (size_t i = 0; i < doc.pages.size(); ++i) {
      const Page& page = doc.pages[i];
      const QRectF paper = PaperRect(page, dpi);
      // Each side is rounded and at least one pixel.
      const QSize size(std::max(1, static_cast<int>(std::lround(paper.width()))),
                       std::max(1, static_cast<int>(std::lround(paper.height()))));
      const std::string name = PagePath(path, i + 1);
      // The image is made anew only when the page size changes, so same-sized pages share it.
      if (image.size() != size) {
        image = QImage(size, QImage::Format_RGB32);
        if (image.isNull())
          throw platform::EWriteError("Cannot write " + Cp1250(name) + ": page too large");
        // Qt stores resolution per metre: 300 dpi gives 300 / 0.0254 = 11811.
        const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
      }
      // The shared image still holds the previous page.
      image.fill(Qt::white);
      {
        // The painter goes out of scope before saving, so painting has ended.
        QPainter painter(&image);
        PaintPage(doc, static_cast<int>(i), painter, paper);
      }
      bytes.clear();
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      if (!image.save(&buffer, "PNG"))
        throw platform::EWriteError("Cannot write " + Cp1250(name) + ": PNG encoder failed");
      platform::WriteFileAtomically(
          name, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
      // A name is kept only after its file is written, so the cleanup removes just finished pages.
      written.push_back(name);
    }
  } catch (...) {
    // A job's pictures come whole or not at all: the pages already written go too.
    for (const std::string& name : written) std::remove(name.c_str());
    throw;
  }
  return written;
}

}  // namespace engine
