// The TIFF device: every page in one multi-page TIFF (the form fax and
// archive systems take), LZW-compressed, through libtiff: Qt's TIFF writer
// puts one picture in a file. A page with no colour is 8-bit grey, a third of
// the work and of the file for the same pixels.
#include <tiffio.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/paint/devices.h"
#include "engine/paint/page_raster.h"
#include "engine/paint/batch_heap.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/win1250.h"

namespace engine {
namespace {

// libtiff reports through process-wide handlers; the last error is kept for
// the message, nothing goes to standard error.
thread_local std::string tiffError;

void KeepError(const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  tiffError = std::string(module ? module : "") + (module ? ": " : "") + text;
}

void IgnoreWarning(const char*, const char*, va_list) {}

class TiffFile {
 public:
  TiffFile(int fd, const std::string& path) : path_(path) {
    TIFFSetErrorHandler(KeepError);
    TIFFSetWarningHandler(IgnoreWarning);
    tiffError.clear();
    const int own = ::dup(fd);
    if (own < 0) Fail(std::strerror(errno));
    tif_ = TIFFFdOpen(own, path.c_str(), "w");
    if (!tif_) {
      ::close(own);
      Fail("cannot start the TIFF file");
    }
  }
  ~TiffFile() {
    if (tif_) TIFFClose(tif_);
  }
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;

  // `image`: RGB32, or the Indexed8 grey ramp of GreyPage, written as 8-bit grey.
  void AddPage(const QImage& image, int dpi, size_t pageNo, size_t pageCount) {
    const auto width = static_cast<uint32_t>(image.width());
    const auto height = static_cast<uint32_t>(image.height());
    const bool grey = image.format() == QImage::Format_Indexed8;
    TIFFSetField(tif_, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif_, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(std::min<size_t>(pageNo, 65535)),
                 static_cast<uint16_t>(std::min<size_t>(pageCount, 65535)));
    TIFFSetField(tif_, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif_, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif_, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif_, TIFFTAG_SAMPLESPERPIXEL, grey ? 1 : 3);
    TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // LZW, which every TIFF reader takes; deflate would be a quarter faster
    // but is not read everywhere. No predictor: on printed pages the files
    // come out an eighth smaller without it, and some readers lack it.
    TIFFSetField(tif_, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif_, TIFFTAG_XRESOLUTION, static_cast<float>(dpi));
    TIFFSetField(tif_, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
    TIFFSetField(tif_, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif_, 0));
    TIFFSetField(tif_, TIFFTAG_SOFTWARE, "Tiskform");
    row_.resize(static_cast<size_t>(width) * (grey ? 1 : 3));
    for (uint32_t y = 0; y < height; ++y) {
      const uchar* line = image.constScanLine(static_cast<int>(y));
      if (grey) {
        std::memcpy(row_.data(), line, width);
      } else {
        const auto* pixels = reinterpret_cast<const QRgb*>(line);
        for (uint32_t x = 0; x < width; ++x) {
          row_[3 * x] = static_cast<uint8_t>(qRed(pixels[x]));
          row_[3 * x + 1] = static_cast<uint8_t>(qGreen(pixels[x]));
          row_[3 * x + 2] = static_cast<uint8_t>(qBlue(pixels[x]));
        }
      }
      if (TIFFWriteScanline(tif_, row_.data(), y, 0) < 0) Fail(tiffError.c_str());
    }
    if (!TIFFWriteDirectory(tif_)) Fail(tiffError.c_str());
  }

  void Close() {
    TIFF* tif = tif_;
    tif_ = nullptr;
    if (TIFFFlush(tif) != 1) {
      TIFFClose(tif);
      Fail(tiffError.c_str());
    }
    TIFFClose(tif);
  }

 private:
  [[noreturn]] void Fail(const char* why) {
    throw platform::EWriteError("Cannot write " + platform::Utf8ToWin1250(path_) + ": " +
                                platform::Utf8ToWin1250(*why ? why : "TIFF writer failed"));
  }

  std::string path_;
  TIFF* tif_ = nullptr;
  std::vector<uint8_t> row_;
};

[[noreturn]] void NoPages(const std::string& path) {
  throw platform::EWriteError("Cannot write " + platform::Utf8ToWin1250(path) +
                              ": a TIFF file needs at least one page");
}

// The file takes each page as the encoder has it, with the page count known
// from the start.
class TiffSink : public ExportSink {
 public:
  TiffSink(const std::string& path, int dpi)
      : path_((CheckRasterDpi(dpi, path), path)),
        dpi_(dpi),
        file_(path),
        tiff_(Directly(file_, path), path),
        pipeline_(dpi, [this](size_t i, const QImage& page) { tiff_.AddPage(page, dpi_, i, count_); }) {}

  void Begin(const Document&, int pageCount) override {
    count_ = static_cast<size_t>(std::max(0, pageCount));
    KeepHeapForBatch(count_);
  }
  void AddPage(const Document& doc, const Page& page) override {
    ++pages_;
    pipeline_.Add(doc, page, path_);
  }
  std::vector<std::string> Finish(const Document&) override {
    pipeline_.Flush();
    if (pages_ == 0) NoPages(path_);
    tiff_.Close();
    file_.Commit();
    return {path_};
  }

 private:
  static int Directly(const platform::AtomicFile& file, const std::string& path) {
    if (file.WritesDirectly())
      throw platform::EWriteError("Cannot write " + platform::Utf8ToWin1250(path) +
                                  ": a TIFF file is written to a regular file only");
    return file.fd();
  }

  std::string path_;
  int dpi_;
  size_t count_ = 0, pages_ = 0;
  platform::AtomicFile file_;
  TiffFile tiff_;
  PagePipeline pipeline_;  // last: it stops before the file goes
};

}  // namespace

std::unique_ptr<ExportSink> StartTiff(const std::string& path, int dpi) {
  return std::make_unique<TiffSink>(path, dpi);
}

void WriteTiff(const Document& doc, const std::string& path, int dpi) {
  CheckRasterDpi(dpi, path);
  if (doc.pages.empty()) NoPages(path);
  TiffSink sink(path, dpi);
  sink.WriteWhole(doc);
}

}  // namespace engine
