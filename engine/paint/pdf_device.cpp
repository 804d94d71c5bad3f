// The pdf device: one file, written through a temporary file beside it, by
// our own writer or through the Qt paint path.
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include "engine/paint/devices.h"
#include "engine/paint/batch_heap.h"
#include "engine/paint/paper.h"
#include "engine/paint/pdf_fonts.h"
#include "engine/paint/pdf_stream.h"
#include "engine/paint/pdf_writer.h"
#include "engine/paint/painter.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/win1250.h"

namespace engine {
namespace {

// Error messages are Windows-1250 text; paths and names come in UTF-8.
std::string Cp1250(std::string_view utf8) {
  return platform::Utf8ToWin1250(utf8);
}

// QPdfWriter's own resolution; positions are written with it, so 1200 dpi
// keeps them to 0.02 mm.
constexpr int kPdfDpi = 1200;

}  // namespace

void WritePdfStream(const Document& doc, QIODevice& out, bool pdfa, const std::string& path) {
  QPdfWriter writer(&out);
  writer.setResolution(kPdfDpi);
  writer.setTitle(QString::fromStdString(doc.title));
  writer.setCreator(QStringLiteral("Tiskform"));
  // PDF/A-1b: Qt embeds every font, writes the XMP metadata and the output
  // intent, and leaves out transparency.
  if (pdfa) writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
  if (!doc.pages.empty()) writer.setPageLayout(PaperLayout(doc.pages.front()));
  QPainter painter;
  if (!painter.begin(&writer)) throw platform::EWriteError("Cannot write " + Cp1250(path));
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    const Page& page = doc.pages[i];
    if (i > 0) {
      const Page& previous = doc.pages[i - 1];
      if (page.width != previous.width || page.height != previous.height)
        writer.setPageLayout(PaperLayout(page));
      writer.newPage();
    }
    PaintPage(doc, static_cast<int>(i), painter, PaperRect(page, kPdfDpi));
  }
  painter.end();
}

namespace {

class PdfSink : public ExportSink {
 public:
  PdfSink(const std::string& path, const PdfOptions& options)
      : path_(path), file_(path), writer_(file_, options.pdfa), outline_(options.outline) {}
  void Begin(const Document&, int pageCount) override { KeepHeapForBatch(static_cast<size_t>(pageCount)); }
  void AddPage(const Document& doc, const Page& page) override { writer_.AddPage(doc, page); }
  std::vector<std::string> Finish(const Document& doc) override {
    writer_.Finish(doc, outline_);
    file_.Commit();
    return {path_};
  }

 private:
  std::string path_;
  platform::AtomicFile file_;
  PdfWriter writer_;
  bool outline_;
};

}  // namespace

std::unique_ptr<ExportSink> StartPdf(const std::string& path, const PdfOptions& options) {
  return std::make_unique<PdfSink>(path, options);
}

void WritePdf(const Document& doc, const std::string& path, const PdfOptions& options) {
  KeepHeapForBatch(doc.pages.size());
  if (!options.qtEngine) {
    try {
      PdfSink sink(path, options);
      sink.WriteWhole(doc);
      return;
    } catch (const PdfFaceNotEmbeddable&) {
      // A face of another kind (Type 1): Qt's writer draws it; the file
      // begun is gone, the older one untouched.
    }
  }
  platform::AtomicFile file(path);
  QFile out;
  if (!out.open(file.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
    throw platform::EFCreateError("Cannot create file " + Cp1250(path) + ": " +
                                  Cp1250(out.errorString().toStdString()));
  WritePdfStream(doc, out, options.pdfa, path);
  if (!out.flush() || out.error() != QFileDevice::NoError)
    throw platform::EWriteError("Cannot write " + Cp1250(path) + ": " +
                                Cp1250(out.errorString().toStdString()));
  out.close();
  file.Commit();
}

}  // namespace engine
