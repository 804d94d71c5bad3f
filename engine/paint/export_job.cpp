/*
 * Lays a job out and writes it with one export device, handing pages to the device's sink as they
 * are made when it has one. CheckedPages sits between the layout and the sink and refuses any page
 * file that is one of the files read, before the sink sees a page. If a pdf sink meets a face it
 * cannot embed, the job is laid out again whole for Qt's writer.
 */
#include "engine/paint/export_job.h"

#include <memory>

#include "engine/paint/devices.h"
#include "engine/paint/pdf_fonts.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/win1250.h"

namespace engine {
namespace {

// A per-page device's pages checked against the files the job reads once
// their count is known, before the first is written.
class CheckedPages : public PageSink {
 public:
  CheckedPages(PageSink& next, const ExportDevice& device, const std::string& path,
               const std::vector<std::string>& reads)
      : next_(next), device_(device), path_(path), reads_(reads) {}
  void Begin(const Document& doc, int pageCount) override {
    // Checks only for a per-page device with files to read: with three pages, page files 1 to 3
    // are each compared with every read file.
    for (int n = 1; device_.perPage && !reads_.empty() && n <= pageCount; ++n) {
      const std::string page = PageFileName(device_, path_, static_cast<size_t>(n));
      for (const std::string& input : reads_)
        if (platform::SameFile(page, input))
          throw platform::EFCreateError("Cannot write " + platform::Utf8ToWin1250(page) +
                                        ": the job reads that file");
    }
    next_.Begin(doc, pageCount);
  }
  void TakePage(const Document& doc, Page&& page) override { next_.TakePage(doc, std::move(page)); }

 private:
  PageSink& next_;
  const ExportDevice& device_;
  const std::string& path_;
  const std::vector<std::string>& reads_;
};

}  // namespace

std::vector<std::string> ExportJob(const ExportDevice& device, const LayOutFunction& layOut,
                                   const std::string& path, const ExportOptions& options) {
  // A copy, so the fallback can set qtPdf without changing the caller's options.
  ExportOptions whole = options;
  if (std::unique_ptr<ExportSink> sink = StartExport(device, path, options)) {
    try {
      CheckedPages pages(*sink, device, path, options.reads);
      const Document doc = layOut(&pages);
      return sink->Finish(doc);
    } catch (const PdfFaceNotEmbeddable&) {
      // Only pdf falls back; any other device passes the error on.
      if (device.name != "pdf") throw;
      sink.reset();  // the file begun is gone, an older one untouched
      whole.qtPdf = true;
    }
  }
  // Reached for devices with no sink, or after the pdf fallback, in which case layOut runs a
  // second time.
  return Export(device, layOut(nullptr), path, whole);
}

}  // namespace engine
