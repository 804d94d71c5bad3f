// The display items one component prints in its box: its background, text
// runs, border, shape, line, picture, check box or bar code. Boxes are
// band-relative; nothing here knows of the other components or the band.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/layout/note_sink.h"
#include "engine/layout/text_layout.h"
#include "engine/model/page.h"
#include "engine/model/report_model.h"

namespace engine {

// Micrometres of a length in points and in screen pixels (96 per inch).
inline int32_t PointsToUm(double pt) { return static_cast<int32_t>(pt * 25400.0 / 72.0 + 0.5); }
inline int32_t PixelsToUm(double px) { return static_cast<int32_t>(px * 25400.0 / 96.0 + 0.5); }

FontSpec SpecOf(const Font& f);

// A component's text laid out in its box.
struct LaidText {
  Rect box;
  std::vector<TextLine> lines;
  int font = 0;
  int32_t ascent = 0, lineHeight = 0, pad = 0;
  RunValue value;  // what a data text stands for
  bool rich = false;           // rich text: `runs` instead of `lines`
  std::vector<TextRun> runs;   // from the inner box's top-left corner
};

// The box a turned text is laid out in before it is turned: about its
// origin, the box itself; about the box's centre, a text turned more than
// 45° runs along the box's height, so it is laid out across the box turned
// a quarter.
Rect TextFrame(const Component& c, const Rect& box);

// The fill behind a text; none when the component is transparent.
std::optional<ShapeItem> BackgroundItem(const Component& c, const Rect& box);
// The runs of a laid text, turned about `box` as the component's Angle says.
std::vector<TextRun> TextRuns(const Component& c, const LaidText& t, const Rect& box);
std::vector<LineItem> BorderLines(const Component& c, const Rect& box);
// A shape's or region's outline and fill; none when it has neither.
std::optional<ShapeItem> ShapeItemOf(const Component& c, const Rect& box);
// A line component: one line, or two for a double line.
std::vector<LineItem> LineItems(const Component& c, const Rect& box);
// The square and, when checked, its tick.
std::vector<PageItem> CheckBoxItems(const Component& c, bool checked, const Rect& box);

// The items that need the document: a picture is stored in it once however
// often it prints, a bar code's text takes one of its fonts. What does not
// print is noted.
class ComponentItems {
 public:
  ComponentItems(Document& doc, TextMeasurer& measurer, NoteSink& notes)
      : doc_(doc), measurer_(measurer), notes_(notes) {}

  // None for no picture or one that cannot print.
  std::optional<ImageItem> PictureItem(const Component& c, std::string_view bytes, const Rect& box);
  // The bars and the human-readable line under them.
  std::vector<PageItem> BarCodeItems(const Component& c, const std::string& text, const Rect& box);

 private:
  Document& doc_;
  TextMeasurer& measurer_;
  NoteSink& notes_;
  std::unordered_map<std::string, int> images_;  // image bytes → Document::images index
};

}  // namespace engine
