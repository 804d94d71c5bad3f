// Rich text laid out in a box through the TextMeasurer: the paragraphs'
// runs broken into lines at spaces, each line as high as its tallest face,
// aligned, indented, spaced and tabbed as the paragraph says.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/model/page.h"
#include "engine/layout/rich_text.h"

namespace engine {

struct RichLayout {
  std::vector<TextRun> runs;  // from the box's top-left corner; no clip
  int32_t height = 0;         // µm, the last line's bottom and its spacing
};

// `base` and `baseColor` stand in for what the document leaves open; the
// faces are added to `doc`'s fonts.
RichLayout LayOutRichText(const RichDocument& rich, const FontSpec& base, Color baseColor,
                          int32_t width, Document& doc, TextMeasurer& measurer);

}  // namespace engine
