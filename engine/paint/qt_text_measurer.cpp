/*
 * Each measurement goes to the face that FontFaces hands back for the spec, so metrics, advances,
 * missing-character checks and the family name for one spec all come from the same loaded face.
 */
#include "engine/paint/qt_text_measurer.h"

namespace engine {

FontMetrics QtTextMeasurer::Metrics(const FontSpec& font) {
  return faces_.Get(font).metrics();
}

double QtTextMeasurer::Advance(const FontSpec& font, std::string_view utf8) {
  return faces_.Get(font).Advance(utf8);
}

char32_t QtTextMeasurer::MissingCharacter(const FontSpec& font, std::string_view utf8) {
  return faces_.Get(font).MissingCharacter(utf8);
}

QString QtTextMeasurer::FamilyOf(const FontSpec& font) {
  return faces_.Get(font).raw().familyName();
}

}  // namespace engine
