// Text search over laid-out pages: every occurrence of a text in the pages'
// text runs, in page order, each with the place on its page to mark.
#pragma once

#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

#include "engine/model/page.h"

namespace report {

struct TextHit {
  int page = 0;    // index into Document::pages
  int item = 0;    // index of the text run in the page's items
  int offset = 0;  // of the match in the run's text, in UTF-16 units
  QRectF rect;     // on the page, µm
};

// Width in µm of `text` set in `font`.
using TextWidth = std::function<double(const engine::FontSpec& font, const QString& text)>;

// The fonts' advances as Qt measures them on this system.
double QtTextWidth(const engine::FontSpec& font, const QString& text);

// Finds `needle` in every text run, ignoring case; occurrences within one run
// do not overlap. A hit is marked from the run's start plus the width of the
// text before it, as wide as the match and as tall as the font, kept inside
// the run's clip; a justified run is marked whole.
std::vector<TextHit> FindText(const engine::Document& doc, const QString& needle,
                              const TextWidth& width = QtTextWidth);

}  // namespace report
