/*
 * Paints pages into RGB32 pictures at a checked resolution, refusing a page whose pixel count
 * would pass the limit. It reduces a colourless page to an 8-bit grey copy, and overlaps painting
 * with encoding in PagePipeline. Add paints page i into slot i % 2 on the calling thread, then
 * waits for the encoder to finish page i-1 and hands page i over. The encoder thread encodes the
 * handed page and stores its error for Wait to rethrow. Both sides share one mutex and one
 * condition variable.
 */
#include "engine/paint/page_raster.h"

#include <QPainter>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/paint/devices.h"
#include "engine/paint/painter.h"
#include "engine/paint/paper.h"
#include "platform/errors.h"
#include "platform/win1250.h"

namespace engine {

void CheckRasterDpi(int dpi, const std::string& path) {
  if (dpi < kMinPngDpi || dpi > kMaxPngDpi)
    throw platform::ERangeError("Resolution " + std::to_string(dpi) + " dpi for " +
                                platform::Utf8ToWin1250(path) + " is outside " +
                                std::to_string(kMinPngDpi) + " to " + std::to_string(kMaxPngDpi));
}

void RasterisePage(const Document& doc, const Page& page, int dpi, QImage& image,
                   const std::string& path) {
  // The picture is held whole while it is drawn: a sheet too large for the
  // resolution is refused, with the resolution that would draw it.
  const double inches = std::max(0, page.width) / 25400.0 * (std::max(0, page.height) / 25400.0);
  // Sizes are in thousandths of a millimetre, 25400 to the inch: A4 (210000 x 297000) is 8.27 x
  // 11.69 = 96.7 square inches, so 300 dpi asks for 96.7 x 90000, about 8.7 million pixels.
  if (inches * dpi * dpi > kMostPngPixels) {
    // The highest resolution that stays within the limit, the square root of pixels per square
    // inch; it is offered only when it is at least kMinPngDpi.
    const int fits = std::max(1, static_cast<int>(std::sqrt(kMostPngPixels / inches)));
    throw platform::ERangeError(
        "Cannot write " + platform::Utf8ToWin1250(path) + ": the page of " +
        std::to_string(page.width / 1000) + " x " + std::to_string(page.height / 1000) +
        " mm at " + std::to_string(dpi) + " dpi is more than the " +
        std::to_string(static_cast<long>(kMostPngPixels / 1e6)) +
        " million pixels a picture page may have; " +
        (fits >= kMinPngDpi ? "--dpi=" + std::to_string(fits) + " or lower draws it"
                            : std::string("no resolution draws it")));
  }
  const QRectF paper = PaperRect(page, dpi);
  const QSize size(std::max(1, static_cast<int>(std::lround(paper.width()))),
                   std::max(1, static_cast<int>(std::lround(paper.height()))));
  if (image.size() != size) {
    image = QImage(size, QImage::Format_RGB32);
    if (image.isNull())
      throw platform::EWriteError("Cannot write " + platform::Utf8ToWin1250(path) +
                                  ": page too large");
    // Qt records resolution per metre: 300 dpi is 300 / 0.0254, rounded to 11811.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
  }
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintPage(doc, page, painter, paper);
}

bool GreyPage(const QImage& page, QImage& grey) {
  if (grey.size() != page.size() || grey.format() != QImage::Format_Indexed8) {
    grey = QImage(page.size(), QImage::Format_Indexed8);
    if (grey.isNull()) return false;
    // The rows' padding is never painted and BMP files carry it: zeros, not
    // whatever the memory held.
    grey.fill(0);
    // Index i is the grey of level i, so a pixel's byte is its level.
    QList<QRgb> ramp(256);
    for (int i = 0; i < 256; ++i) ramp[i] = qRgb(i, i, i);
    grey.setColorTable(ramp);
  }
  grey.setDotsPerMeterX(page.dotsPerMeterX());
  grey.setDotsPerMeterY(page.dotsPerMeterY());
  const int width = page.width();
  for (int y = 0; y < page.height(); ++y) {
    const auto* in = reinterpret_cast<const quint32*>(page.constScanLine(y));
    uchar* out = grey.scanLine(y);
    // A row is converted whole and checked once: every pixel of every page
    // passes through here, sixteen at a time.
    quint32 differs = 0;
    int x = 0;
#ifdef __SSE2__
    const __m128i blue = _mm_set1_epi32(0xFF), rgb = _mm_set1_epi32(0xFFFFFF);
    __m128i wrong = _mm_setzero_si128();
    // An RGB32 pixel is 0xAARRGGBB; the blue byte copied into the green and red bytes gives the
    // grey it would be. Any bit where the pixel differs in red or green collects in `wrong`, and
    // the alpha byte is ignored.
    for (; x + 16 <= width; x += 16) {
      __m128i levels[4];
      for (int k = 0; k < 4; ++k) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 4 * k));
        const __m128i b = _mm_and_si128(p, blue);
        const __m128i same = _mm_or_si128(b, _mm_or_si128(_mm_slli_epi32(b, 8), _mm_slli_epi32(b, 16)));
        wrong = _mm_or_si128(wrong, _mm_and_si128(_mm_xor_si128(p, same), rgb));
        levels[k] = b;
      }
      // Each level is 0 to 255 in a 32-bit lane, so both packs keep it exactly: sixteen lanes
      // become sixteen bytes.
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(levels[0], levels[1]),
                                             _mm_packs_epi32(levels[2], levels[3]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), bytes);
    }
    // Any nonzero byte in `wrong` makes the mask fall short of 0xFFFF, marking the row as
    // coloured.
    differs = static_cast<quint32>(_mm_movemask_epi8(_mm_cmpeq_epi8(wrong, _mm_setzero_si128())) != 0xFFFF);
#endif
    for (; x < width; ++x) {
      const quint32 p = in[x];
      const quint32 b = p & 0xFF;
      // The mask 0xFFFF00 compares only green and red with blue; blue is compared with itself.
      differs |= (p ^ (b << 8 | b << 16)) & 0xFFFF00;
      out[x] = static_cast<uchar>(b);
    }
    // The first coloured row ends the work; the rows after it are left unconverted.
    if (differs) return false;
  }
  return true;
}

PagePipeline::PagePipeline(int dpi, Encoder encode) : dpi_(dpi), encode_(std::move(encode)) {
  // The encoder sleeps until Add marks a page busy or the destructor sets stop_, and calls encode_
  // with the lock released so that the next page can be painted meanwhile.
  encoder_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return busy_ || stop_; });
      if (stop_) return;
      lock.unlock();
      std::exception_ptr error;
      try {
        encode_(page_, *painted_[page_ % 2]);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      // Cleared even on success; Wait takes any error before the next page is handed over, so an
      // error is never overwritten unread.
      error_ = error;
      busy_ = false;
      changed_.notify_all();
    }
  });
}

PagePipeline::~PagePipeline() {
  {
    std::unique_lock lock(mutex_);
    // Stop is set only once the current page is encoded, so a handed-over page is never skipped.
    changed_.wait(lock, [this] { return !busy_; });
    stop_ = true;
    changed_.notify_all();
  }
  encoder_.join();
}

void PagePipeline::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  // The error is cleared as it is thrown, so the next Wait does not throw it again.
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

// The page goes to the picture the encoder is not reading; it is looked at
// for colour while it is still in the cache.
void PagePipeline::Add(const Document& doc, const Page& page, const std::string& name) {
  const size_t index = next_++;
  // Slot index % 2 was last used by page index-2, and Add for page index-1 waited for that page's
  // encoding before handing its own over. So while page 2 is painted into slot 0, the encoder can
  // read page 1 in slot 1 unharmed.
  QImage& image = images_[index % 2];
  RasterisePage(doc, page, dpi_, image, name);
  QImage& grey = greys_[index % 2];
  const QImage* painted = GreyPage(image, grey) ? &grey : &image;
  // Only here, after painting, does the caller wait, so painting one page overlaps encoding the
  // one before.
  Wait();
  std::lock_guard lock(mutex_);
  painted_[index % 2] = painted;
  page_ = index;
  busy_ = true;
  changed_.notify_all();
}

void PagePipeline::Flush() {
  Wait();
}

}  // namespace engine
