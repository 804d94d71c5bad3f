// The graphic device: one picture per page (PNG, JPEG or BMP), "OUT.png" →
// "OUT-1.png", "OUT-2.png", …
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <string_view>

#include "engine/paint/devices.h"
#include "engine/paint/page_files.h"
#include "engine/paint/page_raster.h"
#include "engine/paint/paper.h"
#include "platform/errors.h"
#include "platform/win1250.h"

namespace engine {

std::vector<std::string> WritePng(const Document& doc, const std::string& path, int dpi) {
  return WritePageImages(doc, path, "png", "png", dpi);
}

std::vector<std::string> WritePageImages(const Document& doc, const std::string& path,
                                         std::string_view format, std::string_view extension,
                                         int dpi, int quality) {
  CheckRasterDpi(dpi, path);
  const std::string encoder =
      QString::fromLatin1(format.data(), static_cast<qsizetype>(format.size())).toUpper().toStdString();
  KeepHeapForBatch(doc.pages.size());
  QImage image;
  QByteArray bytes;
  return WritePageFiles(doc.pages.size(), path, extension, [&](size_t i, const std::string& name) {
    RasterisePage(doc, i, dpi, image, name);
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, encoder.c_str(), quality))
      throw platform::EWriteError("Cannot write " + platform::Utf8ToWin1250(name) + ": " +
                                  encoder + " encoder failed");
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
  });
}

}  // namespace engine
