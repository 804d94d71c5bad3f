#include "engine/paint/print_pages.h"

#include <cups/cups.h>

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <charconv>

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

void PrintPages(const Document& doc, QPrinter& printer, const PageSelection& selection,
                int copies) {
  std::vector<int> pages;
  const int count = static_cast<int>(doc.pages.size());
  if (selection.empty())
    for (int i = 0; i < count; ++i) pages.push_back(i);
  for (int i : selection)
    if (i >= 0 && i < count) pages.push_back(i);
  if (pages.empty()) return;
  KeepHeapForBatch(pages.size());
  const std::string name = PrinterName(printer);
  const bool cups = printer.outputFormat() == QPrinter::NativeFormat &&
                    printer.outputFileName().isEmpty();
  const std::string failed = (cups ? "Cannot print to printer " : "Cannot write ") + name;
  printer.setCopyCount(std::max(copies, 1));
  // A printer that makes its copies itself gets each page once.
  const int rounds = printer.supportsMultipleCopies() ? 1 : std::max(copies, 1);
  const bool collate = printer.collateCopies();
  // The layout placed everything from the paper's corner; the printer's
  // unprintable margins must not move it, nor anything scale it.
  printer.setFullPage(true);
  SetActualSize(printer);
  const Page& first = doc.pages[static_cast<size_t>(pages.front())];
  if (!printer.setPageLayout(PaperLayout(first)))
    throw platform::EWriteError(failed + ": it does not take paper of " +
                                std::to_string(first.width / 1000) + " x " +
                                std::to_string(first.height / 1000) + " mm");
  QPainter painter;
  if (!painter.begin(&printer)) throw platform::EWriteError(failed);
  const Page* previous = nullptr;
  auto printPage = [&](int index) {
    const Page& page = doc.pages[static_cast<size_t>(index)];
    if (previous) {
      if (page.width != previous->width || page.height != previous->height)
        printer.setPageLayout(PaperLayout(page));
      if (!printer.newPage()) {
        painter.end();
        throw platform::EWriteError(failed);
      }
    }
    previous = &page;
    PaintPage(doc, index, painter, PaperRect(page, printer.resolution()));
  };
  if (collate) {
    for (int c = 0; c < rounds; ++c)
      for (int i : pages) printPage(i);
  } else {
    for (int i : pages)
      for (int c = 0; c < rounds; ++c) printPage(i);
  }
  if (!painter.end() || printer.printerState() == QPrinter::Error)
    throw platform::EWriteError(failed);
  // Qt hands the job to CUPS when the painter ends and does not say whether
  // CUPS took it (a queue that rejects jobs, a server gone away); that was
  // the last CUPS request of this thread.
  if (cups && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
    throw platform::EWriteError(failed + ": " +
                                platform::Utf8ToWin1250(cupsLastErrorString()));
}

}  // namespace engine
