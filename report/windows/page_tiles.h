// The preview's pictures of pages, painted on demand in tiles at the
// screen's device pixel ratio and kept, the least recently shown dropped
// first, within a memory budget: scrolling through a long job only draws
// what was painted before, and a page is painted once per zoom.
#pragma once

#include <QImage>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "engine/model/page.h"

namespace report {

class PageTiles {
 public:
  // A page whose picture has no more pixels than this is one tile.
  static constexpr int kWholePagePixels = 2048 * 2048;
  static constexpr int kTileSize = 1024;  // device pixels, else

  // A few screens' worth of pages at any zoom.
  static constexpr size_t kBudget = 96u << 20;

  explicit PageTiles(const engine::Document& doc, size_t budgetBytes = kBudget);

  // The tiles of page `page` at `scale` device pixels per µm: their
  // rectangles in device pixels from the page's corner.
  std::vector<QRect> Tiles(int page, double scale) const;

  // The tile's picture, or null when it has not been painted.
  const QImage* Find(int page, double scale, const QRect& tile);
  // Paints the tile (white paper, the page's items) and keeps it.
  const QImage& Paint(int page, double scale, const QRect& tile);

  void Clear();
  size_t Count() const { return tiles_.size(); }
  size_t Bytes() const { return bytes_; }
  long Painted() const { return painted_; }  // tiles painted since made

 private:
  struct Key {
    int page;
    int64_t scale;  // device pixels per metre
    int x, y;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct Entry {
    Key key;
    QImage image;
  };
  static Key MakeKey(int page, double scale, const QRect& tile);

  const engine::Document& doc_;
  size_t budget_;
  size_t bytes_ = 0;
  long painted_ = 0;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> tiles_;
};

}  // namespace report
