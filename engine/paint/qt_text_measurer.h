// The layout's text measurement over the installed faces, in µm: the same
// face mapping and the same glyph advances the painter places glyphs with, so
// that a line measured to fit prints within its width on every device.
#pragma once

#include "engine/paint/font_face.h"
#include "engine/model/page.h"

namespace engine {

// Needs a QGuiApplication. Faces are loaded on first use and kept.
class QtTextMeasurer : public TextMeasurer {
 public:
  FontMetrics Metrics(const FontSpec& font) override;
  double Advance(const FontSpec& font, std::string_view utf8) override;
  char32_t MissingCharacter(const FontSpec& font, std::string_view utf8) override;

  // The installed family a font is measured (and printed) in.
  QString FamilyOf(const FontSpec& font);

 private:
  FontFaces faces_;
};

}  // namespace engine
