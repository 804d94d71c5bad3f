/*
 * Splits a prepared band over several pages. KeepRanges finds the rows a cut should avoid: each
 * text run from ascent to descent, and each image no taller than `tallest`. Overlapping ranges are
 * merged in row order. SliceBand cuts the band at the given rows into parts, keeping each piece's
 * kind, component and value. Every item goes to each part its rows reach, clipped there by Cut,
 * while a system variable piece goes whole to the part holding its top. Items keep the band's rows
 * and are not moved to the top of their part.
 */
#include "engine/layout/band_slice.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {
namespace {

// `r` limited to the rows [from, to); false when nothing is left.
bool ClipRows(Rect& r, int32_t from, int32_t to) {
  // Intersects `r` with the rows: top 100 and height 50 against [120, 200) leave top 120 and
  // height 30.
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
        if constexpr (std::is_same_v<T, TextRun>) {
          // A text run is never split: it belongs wholly to the part holding its baseline.
          return inside(v.baseline);
        } else if constexpr (std::is_same_v<T, LineItem>) {
          // A horizontal line stays with the part holding its row.
          if (v.y1 == v.y2) return inside(v.y1);
          // A line across the cut: the part of it between the rows.
          const int32_t top = std::min(v.y1, v.y2), bottom = std::max(v.y1, v.y2);
          // Here y1 differs from y2, so xAt never divides by zero. The line (0,0)-(100,200) cut to
          // [50, 150) becomes (25,50)-(75,150), drawn top to bottom.
          const int32_t a = std::max(top, from), b = std::min(bottom, to);
          if (b <= a) return false;
          const auto xAt = [&](int32_t y) {
            return static_cast<int32_t>(std::lround(
                v.x1 + (v.x2 - v.x1) * (static_cast<double>(y) - v.y1) / (v.y2 - v.y1)));
          };
          v = LineItem{xAt(a), a, xAt(b), b, v.color, v.width, v.style};
          return true;
        } else if constexpr (std::is_same_v<T, ShapeItem>) {
          // A shape with no height is kept whole in the part holding its top.
          if (v.box.height <= 0) return inside(v.box.top);
          return ClipRows(v.box, from, to);
        } else {
          Rect rows = v.box;
          if (!ClipRows(rows, from, to)) return false;
          // Other items keep their full box and show only the part's rows through their clip; an
          // existing clip is narrowed instead.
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
        // Runs whose font index has no metrics add no range.
        if (run->font < 0 || static_cast<size_t>(run->font) >= fonts.size()) continue;
        const FontMetrics& m = fonts[static_cast<size_t>(run->font)];
        ranges.emplace_back(run->baseline - static_cast<int32_t>(std::lround(m.ascent)),
                            run->baseline + static_cast<int32_t>(std::lround(m.descent)));
      } else if (const auto* image = std::get_if<ImageItem>(&item)) {
        // Taller images add no range and may be cut through.
        if (image->box.height <= tallest)
          ranges.emplace_back(image->box.top, image->box.top + image->box.height);
      }
    }
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<int32_t, int32_t>> merged;
  for (auto r : ranges) {
    // Lines follow each other at their height, rounded: ranges that overlap
    // by a rounding still meet, and the cut between them stays.
    if (!merged.empty() && r.first < merged.back().second && merged.back().second - r.first <= 2)
      r.first = merged.back().second;
    // A range left empty by that move is dropped.
    if (!merged.empty() && r.first < merged.back().second)
      merged.back().second = std::max(merged.back().second, r.second);
    else if (r.first < r.second)
      merged.push_back(r);
  }
  return merged;
}

std::vector<PreparedBand> SliceBand(const PreparedBand& band, const std::vector<int32_t>& cuts) {
  // Fewer than two cuts give no parts; part k spans cuts[k] to cuts[k+1].
  std::vector<PreparedBand> parts(cuts.size() < 2 ? 0 : cuts.size() - 1);
  if (parts.empty()) return parts;
  for (size_t k = 0; k < parts.size(); ++k) parts[k].height = cuts[k + 1] - cuts[k];
  // The part that row y falls in (the last takes whatever runs over the bottom).
  const auto partOf = [&](int32_t y) -> size_t {
    // Only the inner cuts are searched. With cuts {0, 100, 250}, row 99 goes to part 0, row 100 to
    // part 1, and rows below 0 or past 250 go to the first or the last part.
    const auto it = std::upper_bound(cuts.begin() + 1, cuts.end() - 1, y);
    return static_cast<size_t>(it - (cuts.begin() + 1));
  };
  const auto rowsOf = [&](const PageItem& item) -> std::pair<int32_t, int32_t> {
    return std::visit(
        [](const auto& v) -> std::pair<int32_t, int32_t> {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, TextRun>)
            return {v.baseline, v.baseline};
          else if constexpr (std::is_same_v<T, LineItem>)
            return {std::min(v.y1, v.y2), std::max(v.y1, v.y2)};
          else
            return {v.box.top, v.box.top + std::max(0, v.box.height - 1)};
        },
        item);
  };
  for (const Piece& piece : band.pieces) {
    if (piece.kind == Piece::Kind::kSystemVariable) {
      parts[partOf(piece.box.top)].pieces.push_back(piece);
      continue;
    }
    // Each part gets this piece's items that fall in it, in their order.
    std::vector<Piece*> cut(parts.size(), nullptr);
    for (const PageItem& item : piece.items) {
      const auto [top, bottom] = rowsOf(item);
      const size_t a = partOf(top), b = partOf(bottom);
      for (size_t k = a; k <= b; ++k) {
        PageItem copy = item;
        const bool last = k + 1 == parts.size();
        // The first part is unbounded above and the last below, so items beyond the band's edges
        // still land somewhere.
        if (!Cut(copy, k == 0 ? INT32_MIN : cuts[k], last ? INT32_MAX : cuts[k + 1])) continue;
        if (!cut[k]) {
          parts[k].pieces.emplace_back();
          cut[k] = &parts[k].pieces.back();
          cut[k]->kind = piece.kind;
          cut[k]->component = piece.component;
          cut[k]->box = piece.box;
          cut[k]->value = piece.value;
        }
        cut[k]->items.push_back(std::move(copy));
      }
    }
  }
  return parts;
}

}  // namespace engine
