// A rich-text (RTF) document read into paragraphs of formatted runs, for
// printing: fonts, sizes, styles and colours of the characters; alignment,
// indents, spacing and tab stops of the paragraphs; and its plain text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/report_model.h"

namespace engine {

// How characters look. What the document leaves open comes from the
// component's font.
struct RichFormat {
  std::string font;  // the font table's name; empty: the component's face
  double size = 0;   // points; 0: the component's size
  bool bold = false, italic = false, underline = false, strikeOut = false;
  std::optional<Color> color;  // none: the component's colour
  bool operator==(const RichFormat&) const = default;
};

// UTF-8 text in one format; '\t' is a tab, '\n' a line break (\line).
struct RichRun {
  std::string text;
  RichFormat format;
};

// Lengths in µm.
struct RichParagraph {
  // kJustify spreads the words of every line the paragraph wraps to the
  // full width; its last line, and a line ended by \line, stay left.
  HAlign alignment = HAlign::kLeft;
  int32_t leftIndent = 0, rightIndent = 0, firstIndent = 0;
  int32_t spaceBefore = 0, spaceAfter = 0;
  // \sl: > 0 at least this line height, < 0 exactly its magnitude; with
  // \slmult1 a multiple of single spacing (240 = single).
  int32_t lineSpacing = 0;
  bool lineMultiple = false;
  std::vector<int32_t> tabStops;  // from the box's left edge, ascending
  std::vector<RichRun> runs;
  // The characters' format where the paragraph ends: an empty paragraph's
  // line is as high as its font.
  RichFormat endFormat;
};

struct RichDocument {
  std::vector<RichParagraph> paragraphs;
  int32_t defaultTab = 12700;  // \deftab, µm
  // What does not print as written (pictures, tables, text in a code page
  // with no table here), once each, in a note's words.
  std::vector<std::string> unprinted;
};

// Never throws. \'hh bytes are read in the code page of the run's font
// (its \fcharset), else of the document (\ansicpg, else Windows-1250);
// \uN characters directly.
RichDocument ReadRtf(std::string_view rtf);

// The document's text: paragraphs and line breaks end in '\n', tabs kept,
// trailing breaks and spaces dropped.
std::string RtfToPlainText(std::string_view rtf);

}  // namespace engine
