// Our own PDF writer: laid-out pages written to the file one by one as they
// come (engine/pdf_content.h), the fonts embedded as subsets and the shared
// resources at the end, so that memory does not grow with the page count.
// `pdfa` makes a PDF/A-2b file: XMP metadata, an sRGB output intent, every
// font embedded, pictures without transparency.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/model/page.h"

namespace platform {
class AtomicFile;
}

namespace engine {

class PdfWriter {
 public:
  // Writes into `file` (not committed here).
  PdfWriter(platform::AtomicFile& file, bool pdfa);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // Page `page` of `doc` (its fonts and pictures; `page` need not be in
  // doc.pages, which may be emptied as pages are written). Throws
  // PdfFaceNotEmbeddable (engine/paint/pdf_fonts.h) for a face it cannot
  // embed.
  void AddPage(const Document& doc, const Page& page);
  // The fonts, the page tree, the title of `doc` and, when `outline` is
  // set, bookmarks of its outline (the groups' starts, nested by level);
  // a file of no pages gets one empty A4 page, as a PDF needs one.
  void Finish(const Document& doc, bool outline);

 private:
  int WriteOutline(const std::vector<OutlineEntry>& entries);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine
