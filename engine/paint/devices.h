// The output devices: each is a thin loop over the laid-out pages, through
// the one paint path or straight from the display list. Files are written
// whole or not at all. Errors throw platform::Exception subclasses with a
// message naming the file or printer. engine/paint/export_devices.h lists them by
// name for the programs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/page.h"

class QPrinter;

namespace engine {

class PagePrinter;

struct PdfOptions {
  // PDF/A-2b (the document's metadata, an sRGB output intent, every font
  // embedded, no transparency); PDF/A-1b through the Qt engine.
  bool pdfa = false;
  // Through the Qt paint path (QPdfWriter) instead of our own writer.
  bool qtEngine = false;
  // Bookmarks of the document's outline also when the template does not
  // ask for them (our writer only).
  bool outline = false;
};

// One PDF file, fonts embedded as subsets, text selectable, title = doc.title.
void WritePdf(const Document& doc, const std::string& path, const PdfOptions& options = {});

// A device that writes its file as the layout hands it the pages, so that
// memory does not grow with the page count. Nothing is committed before
// Finish; a sink dropped before it leaves no file and an older one (or an
// older set of page files) untouched. Every file device but the spreadsheets
// has one (Start…); its Write… feeds the same sink from a whole document.
class ExportSink : public PageSink {
 public:
  // A page the caller keeps (one of a whole document's).
  virtual void AddPage(const Document& doc, const Page& page) = 0;
  void TakePage(const Document& doc, Page&& page) override { AddPage(doc, page); }
  // After the last page, with the document that holds what they refer to;
  // returns the files written.
  virtual std::vector<std::string> Finish(const Document& doc) = 0;

  // Writes all of `doc`, which holds its pages.
  std::vector<std::string> WriteWhole(const Document& doc) {
    Begin(doc, static_cast<int>(doc.pages.size()));
    for (const Page& page : doc.pages) AddPage(doc, page);
    return Finish(doc);
  }
};

// The PDF of the pages as they come, by our own writer. A face it cannot
// embed throws PdfFaceNotEmbeddable (engine/paint/pdf_fonts.h) from
// TakePage: such a document goes through WritePdf whole.
std::unique_ptr<ExportSink> StartPdf(const std::string& path, const PdfOptions& options = {});

// The resolutions the picture devices draw at; the option readers refuse others.
constexpr int kMinPngDpi = 10, kMaxPngDpi = 1200;
// The pixels a picture page may have (an A4 page at 1200 dpi has 140
// million): each page is drawn whole in memory, four bytes a pixel.
constexpr double kMostPngPixels = 150'000'000;

// One PNG per page at `dpi`; "OUT.png" becomes "OUT-1.png", "OUT-2.png", …
// The pages are written as a set, whole or not at all (engine/paint/page_files.h);
// a page over kMostPngPixels is refused. Returns the paths written.
std::vector<std::string> WritePng(const Document& doc, const std::string& path, int dpi = 150);

// One picture per page in `format` ("png", "jpeg" or "bmp", the extension
// `extension`), named as WritePng names them. `quality` (1 to 100) is JPEG's.
std::vector<std::string> WritePageImages(const Document& doc, const std::string& path,
                                         std::string_view format, std::string_view extension,
                                         int dpi, int quality = -1);
std::unique_ptr<ExportSink> StartPageImages(const std::string& path, std::string_view format,
                                            std::string_view extension, int dpi, int quality = -1);

// Every page in one multi-page TIFF at `dpi`, LZW-compressed.
void WriteTiff(const Document& doc, const std::string& path, int dpi = 150);
std::unique_ptr<ExportSink> StartTiff(const std::string& path, int dpi = 150);

// One SVG per page, texts as text (engine/paint/svg_drawing.h), named as
// WritePng names them.
std::vector<std::string> WriteSvg(const Document& doc, const std::string& path,
                                  std::string_view extension = "svg");
std::unique_ptr<ExportSink> StartSvg(const std::string& path, std::string_view extension = "svg");

// One web page of all pages, each a fixed-size page box with its texts as
// selectable text; `xhtml`: well-formed XML for application/xhtml+xml.
void WriteHtml(const Document& doc, const std::string& path, bool xhtml);
std::unique_ptr<ExportSink> StartHtml(const std::string& path, bool xhtml);

// The pages' texts as a spreadsheet (engine/model/cell_grid.h): one sheet for the
// report, or one for each page. The spreadsheets take the whole document: a
// column is where texts of any page start, so a later page can move the
// columns of the first.
void WriteXlsx(const Document& doc, const std::string& path, bool sheetPerPage = false);

// The same grid as a Lotus 1-2-3 worksheet (wk1) or, with `quattro`, a
// Quattro Pro one (wq1); what does not fit the format is an error.
void WriteLotus(const Document& doc, const std::string& path, bool quattro);

// One RTF document of the pages: each text in a frame where the page shows
// it, lines and boxes as drawing shapes, page size from the pages.
void WriteRtf(const Document& doc, const std::string& path);
std::unique_ptr<ExportSink> StartRtf(const std::string& path);

// PostScript for a printer, made from the document's PDF.
void WritePostScript(const Document& doc, const std::string& path);
std::unique_ptr<ExportSink> StartPostScript(const std::string& path);

// Prints to the named printer (empty: the default printer) without a dialog.
void PrintDocument(const Document& doc, const std::string& printerName, int copies = 1);

// One copy of a job on the named printer (empty: the default one), printed
// as the layout hands it the pages: the job is sent in Finish (dropped
// before, see PagePrinter). The constructor throws as PrintDocument does when
// there is no such printer, before any page is made.
class PrinterJob : public PageSink {
 public:
  explicit PrinterJob(const std::string& printerName);
  ~PrinterJob() override;
  void Begin(const Document& doc, int pageCount) override;
  void TakePage(const Document& doc, Page&& page) override;
  void Finish();

 private:
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<PagePrinter> pages_;
};

}  // namespace engine
