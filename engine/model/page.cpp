/*
 * Builds page subsets of a laid-out document and interns fonts and display formats, so that text
 * runs can refer to them by index into the document's lists.
 */
#include "engine/model/page.h"

#include <algorithm>

namespace engine {

Document Document::Select(const std::vector<int>& chosen) const {
  Document out;
  out.title = title;
  out.fonts = fonts;
  out.formats = formats;
  out.images = images;
  out.paintCache = paintCache;
  // Maps an old page index to its first position in the selection, -1 when the page is not chosen.
  // With chosen = {3, 1, 3}, page 3 maps to 0 and page 1 to 1, and page 3 is copied twice.
  std::vector<int> newIndex(pages.size(), -1);
  for (int i : chosen) {
    if (i < 0 || static_cast<size_t>(i) >= pages.size()) continue;
    if (newIndex[static_cast<size_t>(i)] < 0) newIndex[static_cast<size_t>(i)] = static_cast<int>(out.pages.size());
    out.pages.push_back(pages[static_cast<size_t>(i)]);
  }
  for (const OutlineEntry& entry : outline)
    if (entry.page >= 0 && static_cast<size_t>(entry.page) < pages.size() &&
        newIndex[static_cast<size_t>(entry.page)] >= 0) {
      out.outline.push_back(entry);
      out.outline.back().page = newIndex[static_cast<size_t>(entry.page)];
    }
  return out;
}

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
