// A laid-out page painted into a picture at a resolution, for the devices
// that write pictures (PNG, JPEG, BMP, TIFF).
#pragma once

#include <QImage>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/model/page.h"

namespace engine {

// Throws ERangeError naming `path` when `dpi` is outside what the picture
// devices take (kMinPngDpi to kMaxPngDpi).
void CheckRasterDpi(int dpi, const std::string& path);

// Paints `page` (its fonts and pictures those of `doc`) into `image` (RGB32,
// white ground, `dpi` recorded), reusing its memory when the size stays.
// Throws EWriteError naming `path` when the picture cannot be had.
void RasterisePage(const Document& doc, const Page& page, int dpi, QImage& image,
                   const std::string& path);

// Most pages are black, white and the greys between (the anti-aliased
// edges): one byte a pixel holds them without loss. When every pixel of
// `page` (RGB32) is grey, `grey` becomes the page as Indexed8 with the grey
// ramp for its colours (index = level; its memory reused when the size
// stays) and the result is true; else false, and `grey` is of no use.
bool GreyPage(const QImage& page, QImage& grey);

// The pages of a picture device as they come, each painted while the one
// before is encoded on a second thread: the two halves of the work overlap on
// two cores. Painting stays on the calling thread, with the document's paint
// cache (its fonts belong to the thread that made them).
class PagePipeline {
 public:
  // `encode(index, page)` runs on the second thread, one page at a time and
  // in order; `page` is RGB32, or GreyPage's Indexed8 when the page has no
  // colour, and stays as it is during the call.
  using Encoder = std::function<void(size_t index, const QImage& page)>;
  PagePipeline(int dpi, Encoder encode);
  ~PagePipeline();  // waits for the page being encoded
  PagePipeline(const PagePipeline&) = delete;
  PagePipeline& operator=(const PagePipeline&) = delete;

  // Paints the next page (0, 1, 2, … in turn; an error of it names `name`)
  // and hands it to the encoder once the page before is encoded. An error of
  // the page before goes on to the caller, that page's or this one's.
  void Add(const Document& doc, const Page& page, const std::string& name);
  // Returns when the last page is encoded; its error goes on to the caller.
  void Flush();

 private:
  void Wait();  // for the encoder to be idle; rethrows its error

  int dpi_;
  Encoder encode_;
  size_t next_ = 0;  // the index of the next page added
  // Page i in images_[i % 2], or in greys_[i % 2] when it has no colour.
  std::array<QImage, 2> images_, greys_;
  std::array<const QImage*, 2> painted_{};
  // One encoding thread for the whole job: the image writers keep what they
  // set up per thread.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false, stop_ = false;
  size_t page_ = 0;
  std::exception_ptr error_;
  std::thread encoder_;
};

}  // namespace engine
