#include "engine/paint/print_pages.h"

#include <cups/cups.h>

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <charconv>
#include <memory>

#include "engine/paint/cups_options.h"
#include "engine/paint/painter.h"
#include "engine/paint/batch_heap.h"
#include "engine/paint/paper.h"
#include "platform/errors.h"
#include "platform/win1250.h"

namespace engine {
namespace {

// Error messages are Windows-1250 text; names come in UTF-8.
std::string PrinterName(const QPrinter& printer) {
  const QString name =
      printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
  return platform::Utf8ToWin1250(name.toStdString());
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A page number, 1..pageCount; 0 when the text is not one.
int PageNumber(std::string_view s, int pageCount) {
  s = Trimmed(s);
  int n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || n < 1 || n > pageCount)
    return 0;
  return n;
}

}  // namespace

bool ParsePageRanges(std::string_view text, int pageCount, PageSelection& pages) {
  PageSelection out;
  if (Trimmed(text).empty()) return false;
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    const size_t dash = part.find('-');
    const int first = PageNumber(part.substr(0, dash), pageCount);
    const int last = dash == std::string_view::npos       ? first
                     : Trimmed(part.substr(dash + 1)).empty() ? pageCount
                                                              : PageNumber(part.substr(dash + 1), pageCount);
    if (first == 0 || last == 0 || last < first) return false;
    for (int p = first; p <= last; ++p) out.push_back(p - 1);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  pages = std::move(out);
  return true;
}

PagePrinter::PagePrinter(QPrinter& printer, int copies)
    : printer_(printer), painter_(std::make_unique<QPainter>()) {
  name_ = PrinterName(printer);
  cups_ = printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty();
  failed_ = (cups_ ? "Cannot print to printer " : "Cannot write ") + name_;
  printer.setCopyCount(std::max(copies, 1));
  // The layout placed everything from the paper's corner; the printer's
  // unprintable margins must not move it, nor anything scale it.
  printer.setFullPage(true);
  SetActualSize(printer);
}

PagePrinter::~PagePrinter() {
  // A job left half-way (the layout failed) is taken back where the engine
  // can; the layout fails before its first page but for a scratch file it
  // cannot read back.
  if (painter_->isActive()) {
    printer_.abort();
    painter_->end();
  }
}

int PagePrinter::Rounds() const {
  // A printer that makes its copies itself gets each page once.
  return printer_.supportsMultipleCopies() ? 1 : std::max(printer_.copyCount(), 1);
}

void PagePrinter::Begin(const Document&, int pageCount) {
  KeepHeapForBatch(static_cast<size_t>(pageCount));
}

void PagePrinter::Print(const Document& doc, const Page& page) {
  if (!started_) {
    started_ = true;
    if (!printer_.setPageLayout(PaperLayout(page)))
      throw platform::EWriteError(failed_ + ": it does not take paper of " +
                                  std::to_string(page.width / 1000) + " x " +
                                  std::to_string(page.height / 1000) + " mm");
    if (!painter_->begin(&printer_)) throw platform::EWriteError(failed_);
  } else {
    if (page.width != width_ || page.height != height_) printer_.setPageLayout(PaperLayout(page));
    if (!printer_.newPage()) throw platform::EWriteError(failed_);
  }
  width_ = page.width;
  height_ = page.height;
  PaintPage(doc, page, *painter_, PaperRect(page, printer_.resolution()));
}

void PagePrinter::Finish() {
  if (!started_) return;
  if (!painter_->end() || printer_.printerState() == QPrinter::Error)
    throw platform::EWriteError(failed_);
  // Qt hands the job to CUPS when the painter ends and does not say whether
  // CUPS took it (a queue that rejects jobs, a server gone away); that was
  // the last CUPS request of this thread.
  if (cups_ && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
    throw platform::EWriteError(failed_ + ": " + platform::Utf8ToWin1250(cupsLastErrorString()));
}

void PrintPages(const Document& doc, QPrinter& printer, const PageSelection& selection,
                int copies) {
  std::vector<int> pages;
  const int count = static_cast<int>(doc.pages.size());
  if (selection.empty())
    for (int i = 0; i < count; ++i) pages.push_back(i);
  for (int i : selection)
    if (i >= 0 && i < count) pages.push_back(i);
  if (pages.empty()) return;
  PagePrinter out(printer, copies);
  out.Begin(doc, static_cast<int>(pages.size()));
  const int rounds = out.Rounds();
  auto print = [&](int index) { out.Print(doc, doc.pages[static_cast<size_t>(index)]); };
  if (printer.collateCopies()) {
    for (int c = 0; c < rounds; ++c)
      for (int i : pages) print(i);
  } else {
    for (int i : pages)
      for (int c = 0; c < rounds; ++c) print(i);
  }
  out.Finish();
}

}  // namespace engine
