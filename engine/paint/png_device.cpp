// The graphic device: one picture per page (PNG, JPEG or BMP), "OUT.png" →
// "OUT-1.png", "OUT-2.png", … A page with no colour is written with one byte
// a pixel (grey PNG and JPEG, an 8-bit BMP with the grey ramp): the same
// pixels, a third of the work and of the file.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <array>
#include <string>
#include <string_view>

#include "engine/paint/devices.h"
#include "engine/paint/page_files.h"
#include "engine/paint/page_raster.h"
#include "engine/paint/batch_heap.h"
#include "engine/paint/png_encoder.h"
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
  std::array<std::string, 2> encoded;  // page i in encoded[i % 2]
  auto nameOf = [&](size_t i) { return PagePath(path, extension, i + 1); };
  PagePipeline pages(doc, dpi, nameOf, [&](size_t i, const QImage& page) {
    std::string& bytes = encoded[i % 2];
    bytes.clear();
    auto fail = [&](const std::string& why) {
      throw platform::EWriteError("Cannot write " + platform::Utf8ToWin1250(nameOf(i)) + ": " +
                                  platform::Utf8ToWin1250(why));
    };
    if (encoder == "PNG") {
      std::string error;
      if (!EncodePng(page, bytes, error)) fail(error);
      return;
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!page.save(&buffer, encoder.c_str(), quality)) fail(encoder + " encoder failed");
    bytes.assign(data.constData(), static_cast<size_t>(data.size()));
  });
  return WritePageFiles(doc.pages.size(), path, extension, [&](size_t i, const std::string&) {
    pages.Encode(i);
    return std::string_view(encoded[i % 2]);
  });
}

}  // namespace engine
