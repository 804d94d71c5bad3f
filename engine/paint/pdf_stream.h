// The PDF of a document written to any Qt output: the pdf device's file and
// the PostScript device's input.
#pragma once

#include <string>

#include "engine/model/page.h"

class QIODevice;

namespace engine {

// Writes the whole PDF to `out` (open for writing); `pdfa`: PDF/A-1b. Throws
// EWriteError naming `path` when the painter cannot start.
void WritePdfStream(const Document& doc, QIODevice& out, bool pdfa, const std::string& path);

}  // namespace engine
