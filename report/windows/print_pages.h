// Printing laid-out pages on a printer the user chose in the print dialog,
// through the one paint path, each page on paper of its own size.
#pragma once

#include "engine/model/page.h"

class QPrinter;

namespace report {

// Prints pages `from` to `to` (1-based, inclusive; 0 and 0: every page) of
// `doc`, as many copies as the printer asks for (collated when it says so).
// Throws platform::Exception naming the printer when it cannot print.
void PrintPages(const engine::Document& doc, QPrinter& printer, int from, int to);

}  // namespace report
