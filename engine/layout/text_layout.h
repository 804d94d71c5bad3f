// Line breaking and alignment of a text in a box, through the TextMeasurer:
// paragraphs at line breaks, word wrap at spaces, character wrap anywhere,
// and the x position of a line for each alignment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/page.h"

namespace engine {

enum class WrapMode {
  kNone,       // one line per paragraph, clipped by the box
  kWord,       // at spaces; a word wider than the box is cut between characters
  kCharacter,  // between any two characters
};

struct TextLine {
  std::string text;
  double width = 0;         // µm
  bool endsParagraph = true;  // the last line of a paragraph is never justified
};

// Breaks `text` (UTF-8; CR LF, CR or LF end a paragraph) into lines no wider
// than `maxWidth` µm. An empty text gives no lines.
std::vector<TextLine> BreakLines(std::string_view text, const FontSpec& font, double maxWidth,
                                 WrapMode mode, TextMeasurer& measurer);

// The x of a line of `width` in a box [left, left + boxWidth).
int32_t AlignedX(HAlign alignment, int32_t left, int32_t boxWidth, double width);

}  // namespace engine
