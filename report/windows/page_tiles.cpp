/*
 * Renders pages of an engine::Document into images and keeps them in a least-recently-used cache
 * bounded by a byte budget. Tiles() splits a page at a given scale into rectangles. Find() returns
 * a kept image and marks it as just used. Paint() renders a missing tile, evicts the oldest images
 * until the new one fits, and stores it. Two structures share every entry: order_ holds the images
 * in use order, and tiles_ maps each key to its position in order_, so lookup and reordering both
 * take constant time.
 */
#include "report/windows/page_tiles.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "engine/paint/painter.h"

namespace report {

size_t PageTiles::KeyHash::operator()(const Key& k) const {
  // The four key fields are mixed with a multiply-and-xor step. Equal keys always hash equally, as
  // the unordered_map requires, because operator== compares the same four fields.
  size_t h = std::hash<int64_t>()(k.scale);
  for (int v : {k.page, k.x, k.y}) h = h * 1000003u ^ std::hash<int>()(v);
  return h;
}

PageTiles::PageTiles(const engine::Document& doc, size_t budgetBytes)
    : doc_(doc), budget_(budgetBytes) {}

PageTiles::Key PageTiles::MakeKey(int page, double scale, const QRect& tile) {
  // The scale is a double, so it is rounded to an integer to serve as a key. Two zooms that differ
  // by less than half a millionth of a device pixel per µm share tiles. For example, 0.0075 gives
  // 7500.
  return {page, std::llround(scale * 1e6), tile.x(), tile.y()};
}

std::vector<QRect> PageTiles::Tiles(int page, double scale) const {
  const engine::Page& p = doc_.pages[static_cast<size_t>(page)];
  const int w = std::max(1, static_cast<int>(std::ceil(p.width * scale)));
  const int h = std::max(1, static_cast<int>(std::ceil(p.height * scale)));
  // Example: a 210000 × 297000 µm page at 0.01 is 2100 × 2970 = 6,237,000 pixels, which is above
  // 2048². It becomes a 3 × 3 grid: columns 1024, 1024 and 52 wide, rows 1024, 1024 and 922 tall.
  // A page of 2048 × 2048 or fewer pixels stays a single tile.
  if (static_cast<double>(w) * h <= kWholePagePixels) return {QRect(0, 0, w, h)};
  std::vector<QRect> tiles;
  for (int y = 0; y < h; y += kTileSize)
    for (int x = 0; x < w; x += kTileSize)
      tiles.emplace_back(x, y, std::min(kTileSize, w - x), std::min(kTileSize, h - y));
  return tiles;
}

const QImage* PageTiles::Find(int page, double scale, const QRect& tile) {
  const auto it = tiles_.find(MakeKey(page, scale, tile));
  if (it == tiles_.end()) return nullptr;
  // splice moves the entry to the front without copying it and without invalidating the list
  // iterators stored in tiles_. This keeps the back of order_ the least recently shown tile.
  order_.splice(order_.begin(), order_, it->second);
  // The pointer stays valid until a later Paint() evicts this entry or Clear() runs.
  return &it->second->image;
}

// A tile that is already kept is returned as it is, so repeated paints of the same view render
// nothing.
const QImage& PageTiles::Paint(int page, double scale, const QRect& tile) {
  if (const QImage* kept = Find(page, scale, tile)) return *kept;
  QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter is moved by the tile's offset, so PaintPage draws the whole page at full scale.
    // Only the part inside the tile lands in the image, and the clip cuts off the rest.
    p.setClipRect(QRect(QPoint(0, 0), tile.size()));
    p.translate(-tile.x(), -tile.y());
    const engine::Page& paper = doc_.pages[static_cast<size_t>(page)];
    // The target rectangle spans the whole page in device pixels, matching the rectangles that
    // Tiles() produced for the same scale.
    engine::PaintPage(doc_, page, p, QRectF(0, 0, paper.width * scale, paper.height * scale));
  }
  ++painted_;
  const size_t bytes = static_cast<size_t>(image.sizeInBytes());
  // The least recently shown go; what is on the screen was shown last.
  while (!order_.empty() && bytes_ + bytes > budget_) {
    bytes_ -= static_cast<size_t>(order_.back().image.sizeInBytes());
    // The key is erased from the map before pop_back, while the entry that holds the key is still
    // alive.
    tiles_.erase(order_.back().key);
    order_.pop_back();
  }
  order_.push_front({MakeKey(page, scale, tile), std::move(image)});
  // The map stores the iterator to the new front entry. That iterator stays valid as other entries
  // are spliced or popped.
  tiles_[order_.front().key] = order_.begin();
  bytes_ += bytes;
  return order_.front().image;
}

void PageTiles::Clear() {
  tiles_.clear();
  order_.clear();
  // Painted() is not reset, so it keeps counting over the object's whole life.
  bytes_ = 0;
}

}  // namespace report
