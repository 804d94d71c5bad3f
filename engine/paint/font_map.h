// Template font names (Windows faces) mapped to installed faces that print
// the same text at the same width: the Liberation faces for Arial, Times New
// Roman and Courier New, one CJK face for the Chinese, Japanese and Korean
// faces, fontconfig for anything else that is installed, and DejaVu Sans as
// the face of last resort. A weight in the name ("Arial Black") picks the
// bold cut. Both the painting and the measurement use this mapping.
#pragma once

#include <string>
#include <string_view>

#include <QStringList>

class QFont;

namespace engine {

struct FontSpec;

// The installed family that prints the template font `templateName` (UTF-8).
// Needs a QGuiApplication.
std::string MappedFontFamily(std::string_view templateName);

// Whether the name carries a bold weight ("Arial Black", "Segoe UI Semibold").
bool NameImpliesBold(std::string_view templateName);

// The faces that fill in, in this order, the characters `family` lacks:
// the family itself, the CJK face, the last resort.
QStringList FallbackFamilies(const std::string& family);

// A QFont of the mapped family in the font's style, unhinted so that its
// advances scale linearly, at `pixelSize` device units per em.
QFont MappedFont(const FontSpec& font, double pixelSize);

}  // namespace engine
