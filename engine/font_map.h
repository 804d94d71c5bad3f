// Template font names (Windows faces) mapped to installed faces that print
// the same text at the same width: the Liberation faces for Arial, Times New
// Roman and Courier New, fontconfig for anything else that is installed, and
// DejaVu Sans as the face of last resort. Both the painting and the
// measurement use this mapping.
#pragma once

#include <string>
#include <string_view>

class QFont;

namespace engine {

struct FontSpec;

// The installed family that prints the template font `templateName` (UTF-8).
// Needs a QGuiApplication.
std::string MappedFontFamily(std::string_view templateName);

// A QFont of the mapped family in the font's style, unhinted so that its
// advances scale linearly, at `pixelSize` device units per em.
QFont MappedFont(const FontSpec& font, double pixelSize);

}  // namespace engine
