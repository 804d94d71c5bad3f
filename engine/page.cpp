/*
 * Keeps each distinct FontSpec once in the document's font list; FontIndex returns the index of an
 * equal entry, appending it first when there is none.
 */
#include "engine/page.h"

namespace engine {

int Document::FontIndex(const FontSpec& font) {
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i] == font) return static_cast<int>(i);
  fonts.push_back(font);
  return static_cast<int>(fonts.size()) - 1;
}

}  // namespace engine
