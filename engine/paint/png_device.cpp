// The graphic device: one picture per page (PNG, JPEG or BMP), "OUT.png" →
// "OUT-1.png", "OUT-2.png", … A page with no colour is written with one byte
// a pixel (grey PNG and JPEG, an 8-bit BMP with the grey ramp): the same
// pixels, a third of the work and of the file.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <optional>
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

namespace {

class PageImageSink : public ExportSink {
 public:
  PageImageSink(const std::string& path, std::string_view format, std::string_view extension,
                int dpi, int quality)
      : path_(path),
        extension_(extension),
        encoder_(QString::fromLatin1(format.data(), static_cast<qsizetype>(format.size()))
                     .toUpper()
                     .toStdString()),
        quality_(quality),
        pipeline_(dpi, [this](size_t i, const QImage& page) { Encode(i, page); }) {
    CheckRasterDpi(dpi, path);
  }

  void Begin(const Document&, int pageCount) override {
    const auto count = static_cast<size_t>(std::max(0, pageCount));
    KeepHeapForBatch(count);
    files_.emplace(path_, extension_, count);
  }
  void AddPage(const Document& doc, const Page& page) override {
    pipeline_.Add(doc, page, files_->Name(pages_++));
  }
  std::vector<std::string> Finish(const Document& doc) override {
    pipeline_.Flush();
    if (!files_) Begin(doc, 0);  // a job that made no page
    return files_->Commit();
  }

 private:
  // On the encoding thread: the page's file is written there too.
  void Encode(size_t i, const QImage& page) {
    bytes_.clear();
    auto fail = [&](const std::string& why) {
      throw platform::EWriteError("Cannot write " + platform::Utf8ToWin1250(files_->Name(i)) +
                                  ": " + platform::Utf8ToWin1250(why));
    };
    if (encoder_ == "PNG") {
      std::string error;
      if (!EncodePng(page, bytes_, error)) fail(error);
    } else {
      QByteArray data;
      QBuffer buffer(&data);
      buffer.open(QIODevice::WriteOnly);
      if (!page.save(&buffer, encoder_.c_str(), quality_)) fail(encoder_ + " encoder failed");
      bytes_.assign(data.constData(), static_cast<size_t>(data.size()));
    }
    files_->Add(bytes_);
  }

  std::string path_, extension_, encoder_;
  int quality_;
  std::optional<PageFileSet> files_;  // from Begin
  size_t pages_ = 0;
  std::string bytes_;  // the encoder's
  PagePipeline pipeline_;  // last: it stops before what its encoder uses goes
};

}  // namespace

std::unique_ptr<ExportSink> StartPageImages(const std::string& path, std::string_view format,
                                            std::string_view extension, int dpi, int quality) {
  return std::make_unique<PageImageSink>(path, format, extension, dpi, quality);
}

std::vector<std::string> WritePng(const Document& doc, const std::string& path, int dpi) {
  return WritePageImages(doc, path, "png", "png", dpi);
}

std::vector<std::string> WritePageImages(const Document& doc, const std::string& path,
                                         std::string_view format, std::string_view extension,
                                         int dpi, int quality) {
  PageImageSink sink(path, format, extension, dpi, quality);
  return sink.WriteWhole(doc);
}

}  // namespace engine
