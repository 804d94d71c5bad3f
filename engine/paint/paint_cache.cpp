/*
 * Keeps what painting needs again and again: placed glyph runs for texts, decoded images, pens and
 * brushes. Texts and images are held within byte budgets. A text is stored only on its second
 * request: one seen once is returned from a scratch entry that the next call overwrites. Images
 * are evicted least recently used first, and pens and brushes are kept without limit.
 */
#include "engine/paint/paint_cache.h"

#include <QColor>
#include <cstring>

namespace engine {
namespace {

// A long job prints many distinct values (amounts, names); past this many
// bytes of text the placed runs are dropped and placed again as needed.
constexpr size_t kMaxTextBytes = 32u << 20;
// Decoded images kept, in bytes: a few large pictures, or many small ones.
constexpr size_t kMaxImageBytes = 256u << 20;

QColor ToQColor(Color color) {
  return QColor(Red(color), Green(color), Blue(color));
}

}  // namespace

const PaintCache::PlacedText& PaintCache::Text(FontFace& face, std::string_view text,
                                               int32_t justifyWidth) {
  const TextKey probe{&face, justifyWidth, text};
  const auto found = texts_.find(probe);
  if (found != texts_.end()) return found->second.placed;

  if (const FontFace::Shaped* shaped = face.ShapedText(text)) {
    scratch_.shaped = &shaped->runs;  // the face keeps it until it shapes another text
    scratch_.width = shaped->width;
    return scratch_;
  }
  scratch_.shaped = nullptr;
  // Past the budget the whole text cache is dropped at once, together with the record of texts
  // seen once.
  if (textBytes_ > kMaxTextBytes) {
    texts_.clear();
    seenOnce_.clear();
    textBytes_ = 0;
  }
  const double width = face.Place(text, justifyWidth, glyphs_, positions_);
  // The first sighting only records the key's hash and returns the scratch entry, whose run points
  // into glyphs_ and positions_ without copying them, so a value printed once does not fill the
  // cache.
  if (seenOnce_.insert(TextKeyHash()(probe)).second) {
    scratch_.width = width;
    scratch_.run.setRawFont(face.raw());
    scratch_.run.setRawData(glyphs_.data(), positions_.data(), static_cast<int>(glyphs_.size()));
    return scratch_;
  }
  StoredText stored;
  stored.placed.width = width;
  stored.placed.run.setRawFont(face.raw());
  stored.placed.run.setGlyphIndexes(QList<quint32>(glyphs_.begin(), glyphs_.end()));
  stored.placed.run.setPositions(QList<QPointF>(positions_.begin(), positions_.end()));
  // The stored key's view points into this heap copy, which stays put when StoredText moves into
  // the map, so the key outlives the caller's text.
  stored.chars = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(stored.chars.get(), text.data(), text.size());
  const TextKey key{&face, justifyWidth, std::string_view(stored.chars.get(), text.size())};
  // An estimate of the entry's size: a text of 10 characters and 10 glyphs counts 10 + 160 + 64 =
  // 234 bytes.
  textBytes_ += text.size() + 16 * glyphs_.size() + 64;
  return texts_.emplace(key, std::move(stored)).first->second.placed;
}

const QImage& PaintCache::Image(const std::shared_ptr<const std::string>& bytes) {
  static const QImage kNone;
  if (!bytes) return kNone;
  // Keyed by the bytes' address; the shared_ptr kept in the entry stops that address being reused
  // by another picture while it is cached.
  if (const auto found = images_.find(bytes.get()); found != images_.end()) {
    imageUse_.splice(imageUse_.begin(), imageUse_, found->second.used);
    return found->second.image;
  }
  QImage image = QImage::fromData(QByteArrayView(bytes->data(), static_cast<qsizetype>(bytes->size())));
  const size_t size = static_cast<size_t>(image.sizeInBytes());
  // The least recently used images go first until the new one fits; a picture larger than the
  // whole budget is still kept, alone, once the list is empty. A picture that does not decode is
  // cached as a null image of size 0.
  while (!imageUse_.empty() && imageBytes_ + size > kMaxImageBytes) {
    const auto last = images_.find(imageUse_.back());
    imageBytes_ -= static_cast<size_t>(last->second.image.sizeInBytes());
    images_.erase(last);
    imageUse_.pop_back();
  }
  imageUse_.push_front(bytes.get());
  DecodedImage& decoded = images_[bytes.get()];
  decoded.bytes = bytes;
  decoded.image = std::move(image);
  decoded.used = imageUse_.begin();
  imageBytes_ += size;
  return decoded.image;
}

const QPen& PaintCache::Pen(Color color, int32_t width, PenStyle style) {
  // Width in the top 32 bits, the style from bit 24 and the colour in the low 24 bits, so the
  // colour's top byte does not split pens.
  const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32) |
                       (static_cast<uint64_t>(style) << 24) | (color & 0xFFFFFF);
  auto [it, added] = pens_.try_emplace(key);
  if (added) {
    QPen& pen = it->second;
    // A width that is zero or negative becomes 0, which Qt draws as a cosmetic pen one pixel wide.
    pen = QPen(ToQColor(color), width > 0 ? width : 0,
               style == PenStyle::kClear ? Qt::NoPen : Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    // Dashes come cut (DashPath); their ends must not grow by the cap.
    if (style != PenStyle::kSolid) pen.setCapStyle(Qt::FlatCap);
  }
  return it->second;
}

const QBrush& PaintCache::Brush(Color color) {
  auto [it, added] = brushes_.try_emplace(color & 0xFFFFFF);
  if (added) it->second = QBrush(ToQColor(color));
  return it->second;
}

}  // namespace engine
