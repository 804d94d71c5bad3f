/*
 * Cuts a prepared band into parts at row boundaries, so a band taller than the space left can go
 * on over several parts. KeepRanges gathers the row spans a cut should avoid: text lines, and
 * images no taller than `tallest`. The spans come back sorted and merged, and the caller picks cut
 * rows from them. SliceBand then builds one part per [from, to) range and passes each page item
 * through Cut, which keeps, drops or clips it by its kind. Items keep the band's coordinates in
 * every part; nothing is shifted by `from`.
 */
#include "engine/band_slice.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {
namespace {

// `r` limited to the rows [from, to); false when nothing is left.
bool ClipRows(Rect& r, int32_t from, int32_t to) {
  // Intersects the rect's rows [top, top + height) with [from, to): a rect at top 10 with height
  // 30, against [20, 100), becomes top 20 with height 20.
  const int32_t top = std::max(r.top, from), bottom = std::min(r.top + r.height, to);
  if (bottom <= top) return false;
  r.top = top;
  r.height = bottom - top;
  return true;
}

// Where `item` goes in the part [from, to): false when it is not there at all.
bool Cut(PageItem& item, int32_t from, int32_t to) {
  const auto inside = [&](int32_t y) { return y >= from && y < to; };
  return std::visit(
      [&](auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        // Text is never split: a run goes whole to the part that holds its baseline, even if its
        // glyphs reach past that part's rows.
        if constexpr (std::is_same_v<T, TextRun>) {
          return inside(v.baseline);
        } else if constexpr (std::is_same_v<T, LineItem>) {
          // A level line has no rows to clip, so it stays whole in the part where its row falls.
          if (v.y1 == v.y2) return inside(v.y1);
          // A line across the cut: the part of it between the rows.
          const int32_t top = std::min(v.y1, v.y2), bottom = std::max(v.y1, v.y2);
          const int32_t a = std::max(top, from), b = std::min(bottom, to);
          if (b <= a) return false;
          // Interpolates x along the original line; y1 differs from y2 here, so the divisor is
          // never zero. A line from (0,0) to (100,100) cut to [50, 200) becomes (50,50) to
          // (100,100).
          const auto xAt = [&](int32_t y) {
            return static_cast<int32_t>(std::lround(
                v.x1 + (v.x2 - v.x1) * (static_cast<double>(y) - v.y1) / (v.y2 - v.y1)));
          };
          v = LineItem{xAt(a), a, xAt(b), b, v.color, v.width, v.style};
          return true;
        } else if constexpr (std::is_same_v<T, ShapeItem>) {
          // A shape of zero height goes by its top row; any other shape has its box clipped.
          if (v.box.height <= 0) return inside(v.box.top);
          return ClipRows(v.box, from, to);
        } else {
          // Any other item has a box and a clip. The box is clipped only to test it and is not
          // changed. The clip, or the box's rows when no clip is set, is clipped and marks what
          // shows in this part.
          Rect rows = v.box;
          if (!ClipRows(rows, from, to)) return false;
          if (v.clip.width <= 0 || v.clip.height <= 0) {
            v.clip = rows;
            return true;
          }
          return ClipRows(v.clip, from, to);
        }
      },
      item);
}

}  // namespace

std::vector<std::pair<int32_t, int32_t>> KeepRanges(const PreparedBand& band,
                                                    const std::vector<FontMetrics>& fonts,
                                                    int32_t tallest) {
  std::vector<std::pair<int32_t, int32_t>> ranges;
  for (const Piece& piece : band.pieces)
    for (const PageItem& item : piece.items) {
      if (const auto* run = std::get_if<TextRun>(&item)) {
        // A run whose font index lies outside `fonts` adds no range.
        if (run->font < 0 || static_cast<size_t>(run->font) >= fonts.size()) continue;
        const FontMetrics& m = fonts[static_cast<size_t>(run->font)];
        ranges.emplace_back(run->baseline - static_cast<int32_t>(std::ceil(m.ascent)),
                            run->baseline + static_cast<int32_t>(std::ceil(m.descent)));
      } else if (const auto* image = std::get_if<ImageItem>(&item)) {
        // Only images no taller than `tallest` are kept whole; taller ones add no range and may be
        // cut.
        if (image->box.height <= tallest)
          ranges.emplace_back(image->box.top, image->box.top + image->box.height);
      }
    }
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<int32_t, int32_t>> merged;
  for (const auto& r : ranges) {
    // Only overlapping spans merge; spans that just touch stay apart, so a cut can fall between
    // them: [10,20), [15,30) and [30,40) give [10,30) and [30,40).
    if (!merged.empty() && r.first < merged.back().second)
      merged.back().second = std::max(merged.back().second, r.second);
    else
      merged.push_back(r);
  }
  return merged;
}

PreparedBand SliceBand(const PreparedBand& band, int32_t from, int32_t to, bool last) {
  PreparedBand part;
  part.height = to - from;
  // The part's height is already set from the caller's `to`; only the item test widens.
  if (last) to = INT32_MAX;  // and whatever runs over the band's bottom
  for (const Piece& piece : band.pieces) {
    // System-variable pieces are never cut: each goes whole, items and all, to the part that holds
    // its top row.
    if (piece.kind == Piece::Kind::kSystemVariable) {
      const int32_t top = piece.box.top;
      if (top >= from && top < to) part.pieces.push_back(piece);
      continue;
    }
    Piece cut;
    cut.kind = piece.kind;
    cut.component = piece.component;
    cut.box = piece.box;
    cut.value = piece.value;
    for (const PageItem& item : piece.items) {
      PageItem copy = item;
      if (Cut(copy, from, to)) cut.items.push_back(std::move(copy));
    }
    // A piece with no item left in this part is dropped, even if its box reaches into it.
    if (!cut.items.empty()) part.pieces.push_back(std::move(cut));
  }
  return part;
}

}  // namespace engine
