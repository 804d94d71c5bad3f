#include "engine/model/page.h"

#include <algorithm>

namespace engine {

int Document::FontIndex(const FontSpec& font) {
  const auto found = std::find(fonts.begin(), fonts.end(), font);
  if (found != fonts.end()) return static_cast<int>(found - fonts.begin());
  fonts.push_back(font);
  return static_cast<int>(fonts.size() - 1);
}

int Document::FormatIndex(std::string_view format) {
  if (format.empty()) return -1;
  const auto found = std::find(formats.begin(), formats.end(), format);
  if (found != formats.end()) return static_cast<int>(found - formats.begin());
  formats.emplace_back(format);
  return static_cast<int>(formats.size() - 1);
}

}  // namespace engine
