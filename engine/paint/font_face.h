// A template font at its size, in µm: the mapped face's glyph and advance for
// each character, looked up once. The measurer and the painter both place
// glyphs from these advances (no kerning, as the forms' printers had none),
// so a text measured by the layout is exactly as wide as it prints.
#pragma once

#include <QGlyphRun>
#include <QPointF>
#include <QRawFont>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/model/page.h"

namespace engine {

// µm per point.
constexpr double kMicronsPerPoint = 25400.0 / 72.0;
// Qt and FreeType take no faces much larger (in µm, about 46 pt); larger text is
// drawn from this size, scaled.
constexpr double kMaxRawPixelSize = 16384;

class FontFace {
 public:
  explicit FontFace(const FontSpec& spec);

  const FontSpec& spec() const { return spec_; }
  // The face at min(size, kMaxRawPixelSize); painting multiplies by scale().
  const QRawFont& raw() const { return raw_; }
  double scale() const { return scale_; }
  const FontMetrics& metrics() const { return metrics_; }
  // For a bold font whose face has no bold cut: the glyphs print twice, the
  // second time this far to the right (in raw()'s units). 0 otherwise.
  double emboldening() const { return emboldening_; }

  // The width of `utf8` in µm.
  double Advance(std::string_view utf8);

  // Glyph indexes and pen positions (from x = 0 on the baseline, in raw()'s
  // units) of `utf8`, the spaces between words widened so that the text
  // fills `justifyWidth` µm when that is > 0 and wider than the text.
  // `chars`, when given, receives the character each glyph prints. Returns
  // the width in µm.
  double Place(std::string_view utf8, int32_t justifyWidth, std::vector<quint32>& glyphs,
               std::vector<QPointF>& positions, std::vector<char32_t>* chars = nullptr);

  // Spaces between words, those that full justification widens.
  static int InnerSpaces(std::string_view utf8);

  // Text in a script that needs shaping (Hebrew, Arabic, the Indic
  // scripts) or with characters the face lacks goes through Qt's text
  // layout: shaped, in visual order, the missing characters from another
  // installed face. Its runs in raw()'s units from (0, 0) on the baseline,
  // a run of a bold text in a face with no bold cut twice, shifted.
  struct Shaped {
    std::vector<QGlyphRun> runs;
    double width = 0;     // µm
    char32_t missing = 0;  // the first character no installed face has
  };
  // Null when the text needs none of that; valid until the next call.
  const Shaped* ShapedText(std::string_view utf8);

  // The first character of `utf8` that no installed face has (it prints as
  // an empty box), 0 when every one prints.
  char32_t MissingCharacter(std::string_view utf8);

 private:
  struct Glyph {
    quint32 index = 0;
    double advance = 0;
    bool known = false;
  };
  const Glyph& Lookup(char32_t c);
  template <class Visit>
  void ForEachChar(std::string_view utf8, Visit&& visit);
  const Shaped& Layout(std::string_view utf8);

  FontSpec spec_;
  QRawFont raw_;
  double scale_ = 1;
  double rawSize_ = 0;
  double emboldening_ = 0;
  FontMetrics metrics_;
  // Latin-1 and Latin Extended-A (all the Czech letters) in a table; the rest
  // in a map.
  std::array<Glyph, 0x180> low_{};
  std::unordered_map<char32_t, Glyph> high_;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, Shaped, TextHash, std::equal_to<>> shaped_;
  size_t shapedBytes_ = 0;
};

// The faces in use, one per distinct FontSpec; made on first use.
class FontFaces {
 public:
  FontFace& Get(const FontSpec& spec);

 private:
  std::vector<std::unique_ptr<FontFace>> faces_;
  FontFace* last_ = nullptr;
};

}  // namespace engine
