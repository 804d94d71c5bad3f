// The PDF of a document written by Qt's writer to any Qt output: the pdf
// device's file with --pdf-engine=qt.
#pragma once

#include <string>

#include "engine/model/page.h"

class QIODevice;

namespace engine {

// Writes the whole PDF to `out` (open for writing); `pdfa`: PDF/A-1b. Throws
// EWriteError naming `path` when the painter cannot start.
void WritePdfStream(const Document& doc, QIODevice& out, bool pdfa, const std::string& path);

}  // namespace engine
