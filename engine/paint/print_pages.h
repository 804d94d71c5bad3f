// Printing laid-out pages on a QPrinter, through the one paint path, each
// page on paper of its own size at exactly the size drawn: the printer
// device and the preview's print dialog both print through here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/page.h"

class QPainter;
class QPrinter;

namespace engine {

// The pages to print: 0-based indices in print order; empty for every page.
// Indices outside the document are left out.
using PageSelection = std::vector<int>;

// Reads "1-3, 5, 8-" (1-based; a range open at its end runs to `pageCount`)
// into a selection. Returns false on anything else, or on a page outside
// 1..pageCount.
bool ParsePageRanges(std::string_view text, int pageCount, PageSelection& pages);

// Prints pages on `printer` one by one as they come, each once (a printer
// that cannot make copies itself gets the number of rounds to send from
// Rounds()), with no scaling to fit. The paper follows each page's size.
// The job goes to the printer in Finish; dropped before it, the job is
// aborted where the printer's engine can take it back (Qt's CUPS engine
// cannot: what was painted prints). Throws platform::EWriteError naming the printer (or its output file)
// when it cannot print or its print server refuses the job.
class PagePrinter : public PageSink {
 public:
  PagePrinter(QPrinter& printer, int copies);
  ~PagePrinter() override;
  PagePrinter(const PagePrinter&) = delete;
  PagePrinter& operator=(const PagePrinter&) = delete;

  // How many times the caller sends each page for `copies` copies.
  int Rounds() const;

  void Begin(const Document& doc, int pageCount) override;
  void TakePage(const Document& doc, Page&& page) override { Print(doc, page); }
  void Print(const Document& doc, const Page& page);
  void Finish();

 private:
  QPrinter& printer_;
  std::unique_ptr<QPainter> painter_;
  std::string name_, failed_;
  bool cups_ = false, started_ = false;
  int32_t width_ = 0, height_ = 0;  // the paper of the page before
};

// Prints `pages` of `doc`, `copies` times (collated when the printer says
// so), with no scaling to fit: the printer is told that the job is at its
// actual size. A printer that makes copies itself gets each page once.
// Throws platform::EWriteError naming the printer (or its output file) when
// it cannot print or its print server refuses the job.
void PrintPages(const Document& doc, QPrinter& printer, const PageSelection& pages, int copies);

}  // namespace engine
