// Printing laid-out pages on a QPrinter, through the one paint path, each
// page on paper of its own size at exactly the size drawn: the printer
// device and the preview's print dialog both print through here.
#pragma once

#include <vector>

#include "engine/model/page.h"

class QPrinter;

namespace engine {

// The pages to print: 0-based indices in print order; empty for every page.
// Indices outside the document are left out.
using PageSelection = std::vector<int>;

// Reads "1-3, 5, 8-" (1-based; a range open at its end runs to `pageCount`)
// into a selection. Returns false on anything else, or on a page outside
// 1..pageCount.
bool ParsePageRanges(std::string_view text, int pageCount, PageSelection& pages);

// Prints `pages` of `doc`, `copies` times (collated when the printer says
// so), with no scaling to fit: the printer is told that the job is at its
// actual size. A printer that makes copies itself gets each page once.
// Throws platform::EWriteError naming the printer (or its output file) when
// it cannot print or its print server refuses the job.
void PrintPages(const Document& doc, QPrinter& printer, const PageSelection& pages, int copies);

}  // namespace engine
