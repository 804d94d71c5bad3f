// What painting keeps between pages and between paints of the same document:
// the faces, the texts that repeat placed once as glyph runs (labels repeat
// on every page; placing them again is most of the cost of drawing text), the
// images decoded once (as many as fit a bound; the least recently used are
// let go and decoded again when needed), and the pens and brushes, so that painting an item
// allocates nothing. A text is kept from its second use on: the values that
// change on every page would only fill the memory.
#pragma once

#include <QBrush>
#include <QGlyphRun>
#include <QImage>
#include <QPen>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/paint/font_face.h"
#include "engine/model/page.h"

namespace engine {

class PaintCache {
 public:
  struct PlacedText {
    QGlyphRun run;                                   // from the pen position (0, 0) on the baseline
    const std::vector<QGlyphRun>* shaped = nullptr;  // instead of `run`, when set
    double width = 0;
  };

  FontFace& Face(const FontSpec& spec) { return faces_.Get(spec); }
  // `text` in `face`, widened to `justifyWidth` when that is > 0. Valid until
  // the next call.
  const PlacedText& Text(FontFace& face, std::string_view text, int32_t justifyWidth);
  // Null when the bytes are no picture QImage reads. Valid until the next call.
  const QImage& Image(const std::shared_ptr<const std::string>& bytes);
  // A solid pen; for a dashed `style` one with flat caps, for the dashes
  // DashPath cuts.
  const QPen& Pen(Color color, int32_t width, PenStyle style);
  const QBrush& Brush(Color color);

 private:
  struct TextKey {
    const FontFace* face;
    int32_t justifyWidth;
    std::string_view text;  // points into the map's own copy once stored
  };
  struct TextKeyHash {
    size_t operator()(const TextKey& key) const {
      return std::hash<std::string_view>()(key.text) ^
             (std::hash<const void*>()(key.face) * 31 + static_cast<size_t>(key.justifyWidth));
    }
  };
  struct TextKeyEqual {
    bool operator()(const TextKey& a, const TextKey& b) const {
      return a.face == b.face && a.justifyWidth == b.justifyWidth && a.text == b.text;
    }
  };
  struct StoredText {
    std::unique_ptr<char[]> chars;  // the key's text
    PlacedText placed;
  };
  struct DecodedImage {
    std::shared_ptr<const std::string> bytes;  // keeps the key alive
    QImage image;
    std::list<const std::string*>::iterator used;  // its place in imageUse_
  };

  FontFaces faces_;
  std::unordered_map<TextKey, StoredText, TextKeyHash, TextKeyEqual> texts_;
  std::unordered_set<size_t> seenOnce_;  // hashes of the texts placed once
  size_t textBytes_ = 0;
  PlacedText scratch_;  // a text placed for one use, over glyphs_ and positions_
  std::unordered_map<const std::string*, DecodedImage> images_;
  std::list<const std::string*> imageUse_;  // the decoded images, the last used first
  size_t imageBytes_ = 0;                    // what they take decoded
  std::unordered_map<uint64_t, QPen> pens_;
  std::unordered_map<Color, QBrush> brushes_;
  std::vector<quint32> glyphs_;
  std::vector<QPointF> positions_;
};

}  // namespace engine
