// A laid-out page as a display list: positioned text runs, lines, rectangles,
// ellipses and images in page coordinates (µm from the paper's top-left
// corner). The layout makes pages once; the paint path draws them any number
// of times on any device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/model/report_model.h"

namespace engine {

struct Rect {
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// A font as the template names it; the painter maps the name to an installed
// face with the same metrics.
struct FontSpec {
  std::string name = "Arial";
  double pointSize = 10;
  bool bold = false, italic = false, underline = false, strikeOut = false;
  bool operator==(const FontSpec&) const = default;
};

// The value a data text prints, for the devices that keep values rather
// than pictures (spreadsheets): a number, or a date-time in days since 30
// December 1899, with the template's display format (an index into
// Document::formats; -1: none). kNone for any other text.
struct RunValue {
  enum class Kind : uint8_t { kNone, kNumber, kDate };
  Kind kind = Kind::kNone;
  int32_t format = -1;
  double number = 0;
};

// One line of text, already broken and aligned by the layout: drawn from `x`
// on the baseline `baseline`, clipped to `clip` (an empty clip: not
// clipped). `justifyWidth` > 0 spreads the words over that width (full
// justification). An `angle` turns the whole, clip included, that many
// degrees anticlockwise about (pivotX, pivotY).
struct TextRun {
  int32_t x = 0, baseline = 0;
  std::string text;  // UTF-8
  int font = 0;      // index into Document::fonts
  Color color = kBlack;
  Rect clip;
  int32_t justifyWidth = 0;
  RunValue value;  // set on a data text printed on one line
  int16_t angle = 0;
  int32_t pivotX = 0, pivotY = 0;
};

struct LineItem {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Color color = kBlack;
  int32_t width = 0;  // µm; 0 = the thinnest line the device draws
  PenStyle style = PenStyle::kSolid;
  bool operator==(const LineItem&) const = default;
};

enum class ShapeKind { kRectangle, kRoundRect, kEllipse };

struct ShapeItem {
  ShapeKind kind = ShapeKind::kRectangle;
  Rect box;
  bool filled = false;
  Color fill = kWhite;
  bool outlined = true;
  Color outline = kBlack;
  int32_t outlineWidth = 0;  // µm
  PenStyle outlineStyle = PenStyle::kSolid;
  int32_t cornerRadius = 0;  // round rectangles
  bool operator==(const ShapeItem&) const = default;
};

struct ImageItem {
  Rect box;    // where the picture is drawn (already fitted: stretched, kept in aspect, centred)
  int image = 0;  // index into Document::images
  Rect clip;      // empty: not clipped
  bool operator==(const ImageItem&) const = default;
};

using PageItem = std::variant<TextRun, LineItem, ShapeItem, ImageItem>;

struct Page {
  int32_t width = 0, height = 0;  // paper size
  int pageNo = 0;                 // as printed (ResetPageNo restarts it)
  std::vector<PageItem> items;    // in painting order
};

// Where a group of the report starts: its break value as a caption, the
// page and the height on it. The outline of a document (the preview's
// outline panel, PDF bookmarks) is the list of these in document order.
struct OutlineEntry {
  int level = 0;        // 0 for the outermost group, 1 for a group inside it, …
  std::string caption;  // the break value as printed without a display format (UTF-8)
  int page = 0;         // index into Document::pages
  int32_t y = 0;        // µm from the paper's top: the top of the group's first band
};

class PaintCache;

struct Document {
  std::string title;  // the document name
  std::vector<FontSpec> fonts;
  std::vector<std::string> formats;  // display formats of RunValue
  std::vector<std::shared_ptr<const std::string>> images;  // image file bytes
  std::vector<Page> pages;
  std::vector<OutlineEntry> outline;  // the groups of the report and its subreports
  bool outlineWanted = false;  // the template asks for its outline with the document

  // The document of pages `pages` (indices, in that order; others left
  // out), with the outline entries of those pages; fonts, pictures and
  // what painting keeps are shared.
  Document Select(const std::vector<int>& pages) const;

  int FontIndex(const FontSpec& font);  // adds it when new
  int FormatIndex(std::string_view format);  // adds it when new; -1 for ""

  // What the paint path keeps between paints (placed texts, decoded images);
  // made by the first paint. It holds nothing that depends on an index, so
  // copies of the document may share it.
  mutable std::shared_ptr<PaintCache> paintCache;
};

// Takes a layout's pages one by one as they are made (a device writing its
// file as it goes), so that a job's memory does not grow with its pages.
class PageSink {
 public:
  virtual ~PageSink() = default;
  // Before the first page, how many there will be. `doc` holds what the
  // pages refer to (fonts, pictures, formats; it may grow while pages come)
  // and the outline; its pages stay empty.
  virtual void Begin(const Document& doc, int pageCount) = 0;
  virtual void TakePage(const Document& doc, Page&& page) = 0;
};

// Text measurement for the layout, in µm. The painter's implementation uses
// the same font mapping as the painting, so what is measured is what prints.
struct FontMetrics {
  double ascent = 0, descent = 0, lineSpacing = 0;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual FontMetrics Metrics(const FontSpec& font) = 0;
  virtual double Advance(const FontSpec& font, std::string_view utf8) = 0;
  // The first character of `utf8` that no face prints, 0 when all print.
  virtual char32_t MissingCharacter(const FontSpec& /*font*/, std::string_view /*utf8*/) {
    return 0;
  }
};

}  // namespace engine
