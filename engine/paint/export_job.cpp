#include "engine/paint/export_job.h"

#include <memory>

#include "engine/paint/devices.h"
#include "engine/paint/pdf_fonts.h"

namespace engine {

std::vector<std::string> ExportJob(const ExportDevice& device, const LayOutFunction& layOut,
                                   const std::string& path, const ExportOptions& options) {
  ExportOptions whole = options;
  if (std::unique_ptr<ExportSink> sink = StartExport(device, path, options)) {
    try {
      const Document doc = layOut(sink.get());
      return sink->Finish(doc);
    } catch (const PdfFaceNotEmbeddable&) {
      if (device.name != "pdf") throw;
      sink.reset();  // the file begun is gone, an older one untouched
      whole.qtPdf = true;
    }
  }
  return Export(device, layOut(nullptr), path, whole);
}

}  // namespace engine
