// The output devices: each is a thin loop over the laid-out pages and the one
// paint path. Files are written whole or not at all. Errors throw
// platform::Exception subclasses with a message naming the file or printer.
#pragma once

#include <string>
#include <vector>

#include "engine/page.h"

namespace engine {

// One PDF file, fonts embedded, text selectable, title = doc.title.
void WritePdf(const Document& doc, const std::string& path);

// The resolutions the PNG device draws at; the option readers refuse others.
constexpr int kMinPngDpi = 10, kMaxPngDpi = 1200;

// One PNG per page at `dpi`; "OUT.png" becomes "OUT-1.png", "OUT-2.png", …
// Returns the paths written.
std::vector<std::string> WritePng(const Document& doc, const std::string& path, int dpi = 150);

// Prints to the named printer (empty: the default printer) without a dialog.
void PrintDocument(const Document& doc, const std::string& printerName, int copies = 1);

}  // namespace engine
