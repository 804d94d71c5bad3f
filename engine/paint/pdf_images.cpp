/*
 * Turns image bytes into image XObjects, each written once. A JPEG whose frame is 8-bit, gray or
 * RGB, and Huffman-coded goes into the file untouched under DCTDecode. Anything else is decoded by
 * Qt and then either flattened onto white when opaque_ is set or given a soft mask of its alpha,
 * and stored as deflated rows. Of caches by the address of the shared string and names only images
 * that were written (I1, I2 and so on), and Resources lists those names.
 */
#include "engine/paint/pdf_images.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <vector>

#include "engine/paint/pdf_file.h"

namespace engine {
namespace {

// Pictures are written once; a middle level is worth its time.
constexpr int kImageLevel = 4;

struct JpegFrame {
  int width = 0, height = 0, components = 0, precision = 0;
};

// The frame of a baseline or progressive JPEG; false when the bytes are no
// JPEG or its frame header cannot be found.
bool ReadJpegFrame(std::string_view b, JpegFrame& frame) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return false;
  size_t at = 2;
  // Each segment is FF, a marker and a length that counts its own two bytes, so the next marker
  // lies 2 + length further on: FF E0 00 10 moves ahead by 18.
  while (at + 4 <= b.size()) {
    if (byte(at) != 0xFF) return false;
    const unsigned marker = byte(at + 1);
    // FF fill bytes before a marker are skipped one at a time.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const size_t length = (static_cast<size_t>(byte(at + 2)) << 8) | byte(at + 3);
    if (length < 2 || at + 2 + length > b.size()) return false;
    // C4, C8 and CC fall inside the frame range but are not frame headers.
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                     marker != 0xCC;
    if (sof) {
      // A length of at least 8, already checked to fit within b, keeps the reads up to at + 9
      // inside b.
      if (length < 8) return false;
      frame.precision = byte(at + 4);
      frame.height = (byte(at + 5) << 8) | byte(at + 6);
      frame.width = (byte(at + 7) << 8) | byte(at + 8);
      frame.components = byte(at + 9);
      // Arithmetic coding (SOF9–SOF15 but the lossless ones) is rare and not
      // every reader decodes it; lossless JPEG none.
      return marker == 0xC0 || marker == 0xC1 || marker == 0xC2;
    }
    if (marker == 0xDA) return false;  // pixels before any frame
    at += 2 + length;
  }
  return false;
}

void AppendImageDict(std::string& dict, int width, int height, std::string_view colorSpace) {
  dict += "/Type/XObject/Subtype/Image/Width ";
  AppendInt(dict, width);
  dict += "/Height ";
  AppendInt(dict, height);
  dict += "/ColorSpace/";
  dict += colorSpace;
  dict += "/BitsPerComponent 8";
}

// The rows of `image` (of 1 or 3 bytes a pixel) without their padding.
std::string Pixels(const QImage& image, int bytesPerPixel) {
  // QImage rows may carry padding past this length, and that padding is left behind.
  const auto row = static_cast<size_t>(image.width()) * static_cast<size_t>(bytesPerPixel);
  std::string out;
  out.reserve(row * static_cast<size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y)
    out.append(reinterpret_cast<const char*>(image.constScanLine(y)), row);
  return out;
}

}  // namespace

std::string_view PdfImages::Of(const std::shared_ptr<const std::string>& bytes, PdfFile& file) {
  if (!bytes) return {};
  // Keyed by the string's address: the same string object yields the same name, while equal bytes
  // in another string are written again.
  auto [it, added] = written_.try_emplace(bytes.get());
  Written& w = it->second;
  if (added) {
    w.bytes = bytes;
    w.object = Write(*bytes, file);
    // Bytes Qt cannot decode get object 0 and an empty name, so nothing refers to them.
    if (w.object > 0) w.name = "I" + std::to_string(++count_);
  }
  return w.name;
}

int PdfImages::Write(const std::string& bytes, PdfFile& file) {
  std::string dict;
  JpegFrame frame;
  // Other precisions and component counts, CMYK among them, go through Qt instead.
  if (ReadJpegFrame(bytes, frame) && frame.precision == 8 && frame.width > 0 && frame.height > 0 &&
      (frame.components == 1 || frame.components == 3)) {
    AppendImageDict(dict, frame.width, frame.height, frame.components == 1 ? "DeviceGray" : "DeviceRGB");
    dict += "/Filter/DCTDecode";
    // Level 0 adds no second filter, because the dictionary already names DCTDecode.
    return file.WriteStream(0, dict, bytes, 0);
  }
  QImage image = QImage::fromData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (image.isNull()) return 0;
  int mask = 0;
  if (image.hasAlphaChannel()) {
    if (opaque_) {
      QImage white(image.size(), QImage::Format_RGB32);
      white.fill(Qt::white);
      {
        // Premultiplied channels turn compositing onto white into an addition: c + 255 - a.
        // Half-transparent red, (128, 0, 0) with alpha 128, becomes (255, 127, 127).
        QImage over = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < over.height(); ++y) {
          const auto* src = reinterpret_cast<const QRgb*>(over.constScanLine(y));
          auto* dst = reinterpret_cast<QRgb*>(white.scanLine(y));
          for (int x = 0; x < over.width(); ++x) {
            const int a = qAlpha(src[x]);
            dst[x] = qRgb(qRed(src[x]) + 255 - a, qGreen(src[x]) + 255 - a, qBlue(src[x]) + 255 - a);
          }
        }
      }
      image = std::move(white);
    } else {
      const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
      std::string maskDict;
      AppendImageDict(maskDict, alpha.width(), alpha.height(), "DeviceGray");
      // The alpha becomes a separate gray image, which the picture references through /SMask.
      mask = file.WriteStream(0, maskDict, Pixels(alpha, 1), kImageLevel);
    }
  }
  // Checked after flattening, so a gray picture flattened onto white stays gray.
  const bool gray = image.isGrayscale();
  // Fixed formats of 1 or 3 bytes per pixel let Pixels copy the rows as they are.
  image = image.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  AppendImageDict(dict, image.width(), image.height(), gray ? "DeviceGray" : "DeviceRGB");
  if (mask > 0) {
    dict += "/SMask ";
    AppendInt(dict, mask);
    dict += " 0 R";
  }
  return file.WriteStream(0, dict, Pixels(image, gray ? 1 : 3), kImageLevel);
}

std::string PdfImages::Resources() const {
  std::string out;
  for (const auto& [bytes, w] : written_) {
    // Images that could not be decoded have no name and stay out of the resources.
    if (w.name.empty()) continue;
    out += '/';
    out += w.name;
    out += ' ';
    AppendInt(out, w.object);
    out += " 0 R";
  }
  return out;
}

}  // namespace engine
