/*
 * Finds a text, ignoring case, in the text runs of laid-out pages and gives each hit a rectangle
 * in µm on its page. The rectangle is worked out from the run's position, its baseline, its font
 * size and measured widths. QtTextWidth is the default width function, using Qt's font metrics.
 */
#include "report/windows/text_search.h"

#include <QFont>
#include <QFontMetricsF>
#include <variant>

#include "report/windows/qt_text.h"

namespace report {
namespace {

// Micrometres in one point: 25400 µm per inch over 72 points, about 352.8.
constexpr double kMicronsPerPoint = 25400.0 / 72.0;

QRectF ToRectF(const engine::Rect& r) {
  return QRectF(r.left, r.top, r.width, r.height);
}

}  // namespace

double QtTextWidth(const engine::FontSpec& spec, const QString& text) {
  // Measured at 100 pixels per em and scaled: metrics at tiny sizes are rounded.
  QFont font(FromUtf8(spec.name));
  font.setPixelSize(100);
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  // The advance at 100 px is divided by 100 to give ems, then scaled to the point size in µm. A 50
  // px advance at 10 pt gives 0.5 × 10 × 352.8 ≈ 1764 µm.
  return QFontMetricsF(font).horizontalAdvance(text) / 100.0 * spec.pointSize * kMicronsPerPoint;
}

std::vector<TextHit> FindText(const engine::Document& doc, const QString& needle,
                              const TextWidth& width) {
  std::vector<TextHit> hits;
  // An empty needle would match at every position without ever advancing.
  if (needle.isEmpty()) return hits;
  static const engine::FontSpec kDefaultFont;
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    const auto& items = doc.pages[p].items;
    for (size_t i = 0; i < items.size(); ++i) {
      const auto* run = std::get_if<engine::TextRun>(&items[i]);
      if (!run) continue;
      const QString text = FromUtf8(run->text);
      // A font index outside doc.fonts falls back to a default FontSpec.
      const engine::FontSpec& font =
          run->font >= 0 && static_cast<size_t>(run->font) < doc.fonts.size()
              ? doc.fonts[static_cast<size_t>(run->font)]
              : kDefaultFont;
      const double em = font.pointSize * kMicronsPerPoint;
      const QRectF clip = ToRectF(run->clip);
      // Each next search starts after the previous match, so hits do not overlap: "aa" in "aaa" is
      // found once, at 0.
      for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
           at = text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive)) {
        QRectF mark;
        // A justified run is stretched to justifyWidth, so measured widths would not match; the
        // whole run is marked instead.
        if (run->justifyWidth > 0) {
          // The mark starts one em above the baseline and is 1.25 em tall, so it also takes in
          // descenders.
          mark = QRectF(run->x, run->baseline - em, run->justifyWidth, em * 1.25);
        } else {
          const double left = run->x + width(font, text.left(at));
          mark =
              QRectF(left, run->baseline - em, width(font, text.mid(at, needle.size())), em * 1.25);
        }
        // An empty clip means the run is not clipped.
        if (!clip.isEmpty()) {
          const QRectF inside = mark.intersected(clip);
          // A match clipped away entirely is still marked where its field is.
          mark = inside.isEmpty() ? clip : inside;
        }
        hits.push_back(
            TextHit{static_cast<int>(p), static_cast<int>(i), static_cast<int>(at), mark});
      }
    }
  }
  return hits;
}

}  // namespace report
