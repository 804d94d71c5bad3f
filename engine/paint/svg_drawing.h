// A laid-out page as SVG markup in µm of the paper: texts as real, selectable
// text on the layout's own baselines in the same free fonts (a CSS class per
// font), lines, boxes and pictures in painting order among them. The web
// pages hold it inline; the svg device writes it as a file per page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/model/page.h"
#include "engine/paint/qt_text_measurer.h"

namespace engine {

// Text as XML character data: the markup characters escaped, bytes that are
// no UTF-8 and characters XML forbids (controls) replaced by U+FFFD.
void AppendXmlText(std::string& out, std::string_view text);

// "210.000mm".
std::string Millimetres(int32_t um);

// Draws the pages of one document, which may grow (fonts, pictures) while
// its pages come: each call names it.
class SvgDrawing {
 public:
  // The CSS rules of the drawing's texts: `.fN` for font N of the document,
  // every font, or with `page` those its texts use.
  void AppendStyles(std::string& out, const Document& doc, const Page* page = nullptr);

  // The pictures as <symbol id="iN"> of unit size that the items stretch:
  // every picture of the document, or with `page` those it shows. Each is
  // encoded once. Nothing when there is none.
  void AppendPictures(std::string& out, const Document& doc, const Page* page = nullptr);

  // The page's items, each on a line; pictures refer to AppendPictures' symbols.
  void AppendItems(std::string& out, const Document& doc, const Page& page);

 private:
  // The picture's "data:" URL; empty when it cannot be read.
  const std::string& PictureUrl(size_t index);
  void Item(std::string& out, const TextRun& run);
  void Item(std::string& out, const LineItem& line);
  void Item(std::string& out, const ShapeItem& shape);
  void Item(std::string& out, const ImageItem& item);

  const Document* doc_ = nullptr;  // the one of the call
  QtTextMeasurer measurer_;
  std::vector<std::string> rules_;  // each font's CSS rule, made once
  std::vector<std::string> urls_;
  std::vector<bool> encoded_;
};

}  // namespace engine
