// The printer-file device (ps): what a printer receives, as one PostScript
// file that `lp` prints. The pages are not drawn a second time: the
// document's PDF (our own writer's, which poppler reads in less than half the
// time Qt's takes) is converted by poppler's PostScript writer.
#include <poppler.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/paint/devices.h"
#include "engine/paint/batch_heap.h"
#include "engine/paint/pdf_writer.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/scratch_file.h"
#include "platform/win1250.h"

namespace engine {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw platform::EWriteError("Cannot write " + platform::Utf8ToWin1250(path) + ": " +
                              platform::Utf8ToWin1250(why));
}

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref>;

// The PDF of the pages waits in the temporary folder in a file that is never
// committed: without a name where the file system allows, so that nothing is
// left, and whatever the output is (a FIFO among them). Finish converts it.
class PostScriptSink : public ExportSink {
 public:
  explicit PostScriptSink(const std::string& path)
      : path_(path),
        pdf_(platform::TempFolder() + "/tiskform-" + std::to_string(::getpid()) + ".pdf"),
        writer_(pdf_, false) {}

  void Begin(const Document&, int pageCount) override { KeepHeapForBatch(static_cast<size_t>(pageCount)); }
  void AddPage(const Document& doc, const Page& page) override {
    if (pages_++ == 0) width_ = page.width, height_ = page.height;
    writer_.AddPage(doc, page);
  }
  std::vector<std::string> Finish(const Document& doc) override;

 private:
  std::string path_;
  platform::AtomicFile pdf_;
  PdfWriter writer_;
  int pages_ = 0;
  int32_t width_ = 0, height_ = 0;  // the first page's paper
};

}  // namespace

std::unique_ptr<ExportSink> StartPostScript(const std::string& path) {
  return std::make_unique<PostScriptSink>(path);
}

void WritePostScript(const Document& doc, const std::string& path) {
  if (doc.pages.empty()) Fail(path, "a PostScript file needs at least one page");
  PostScriptSink sink(path);
  sink.WriteWhole(doc);
}

std::vector<std::string> PostScriptSink::Finish(const Document& doc) {
  const std::string& path = path_;
  if (pages_ == 0) Fail(path, "a PostScript file needs at least one page");
  writer_.Finish(doc, false);
  platform::AtomicFile& pdf = pdf_;
  platform::AtomicFile file(path);
  // The writer reports no errors (a full disk among them): it writes where
  // what it wrote can be read back and checked, and a device or FIFO gets
  // the file copied from the temporary folder.
  std::optional<platform::AtomicFile> staged;
  if (file.WritesDirectly())
    staged.emplace(platform::TempFolder() + "/tiskform-" + std::to_string(::getpid()) + ".ps");
  platform::AtomicFile& out = staged ? *staged : file;
  GError* error = nullptr;
  const int pdfFd = ::dup(pdf.fd());  // the document takes it
  if (pdfFd < 0) Fail(path, std::strerror(errno));
  const Ref<PopplerDocument> pdfDoc(poppler_document_new_from_fd(pdfFd, nullptr, &error));
  if (!pdfDoc) {
    const std::string why = error ? error->message : "the PDF cannot be read back";
    if (error) g_error_free(error);
    Fail(path, why);
  }
  const int pages = poppler_document_get_n_pages(pdfDoc.get());
  const int fd = ::dup(out.fd());  // the PostScript writer closes its own
  if (fd < 0) Fail(path, std::strerror(errno));
  {
    const Ref<PopplerPSFile> ps(poppler_ps_file_new_fd(pdfDoc.get(), fd, 0, pages));
    if (!ps) {
      ::close(fd);
      Fail(path, "the PostScript writer cannot start");
    }
    poppler_ps_file_set_paper_size(ps.get(), width_ * 72.0 / 25400.0, height_ * 72.0 / 25400.0);
    for (int i = 0; i < pages; ++i) {
      const Ref<PopplerPage> page(poppler_document_get_page(pdfDoc.get(), i));
      if (!page) Fail(path, "page " + std::to_string(i + 1) + " of the PDF cannot be read back");
      poppler_page_render_to_ps(page.get(), ps.get());
    }
  }  // the writer ends the file and closes it here
  // A file without its trailer is one the writer could not finish.
  struct stat written {};
  char tail[16] = {};
  const ssize_t n = ::fstat(out.fd(), &written) == 0 && written.st_size >= 16
                        ? ::pread(out.fd(), tail, sizeof tail, written.st_size - 16)
                        : -1;
  if (n != 16 || std::string_view(tail, 16).find("%%EOF") == std::string_view::npos)
    Fail(path, "the PostScript writer did not finish the file");
  if (staged) {
    std::string piece(size_t{1} << 20, '\0');
    for (off_t at = 0; at < written.st_size;) {
      const ssize_t got = ::pread(out.fd(), piece.data(), piece.size(), at);
      if (got <= 0) Fail(path, got < 0 ? std::strerror(errno) : "the PostScript file cannot be read back");
      file.Write(std::string_view(piece.data(), static_cast<size_t>(got)));
      at += got;
    }
  }
  file.Commit();
  return {path};
}

}  // namespace engine
