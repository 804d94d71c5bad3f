/*
 * Formats a value through a text mask. The format is split into ';' sections, and the first
 * section is the mask. The mask is walked once while a cursor moves through the text. Slots copy
 * the text's next UTF-8 character. Literals are written, and skipped in the text when it already
 * holds them. Case switches apply to later slots. IsTextMask reads only the first two sections,
 * while FormatMaskText also reads the third, the blank.
 */
#include "engine/layout/text_mask.h"

#include <algorithm>
#include <vector>

#include "platform/ascii.h"
#include "platform/regional.h"
#include "platform/utf8.h"

namespace engine {
namespace {

// The mask's sections, split at ';' not escaped by '\'.
std::vector<std::string_view> MaskSections(std::string_view format) {
  // There is always at least one section, even for an empty format, so callers may index [0].
  // Example: "99\;9;0;_" gives "99\;9", "0" and "_", and the escape stays inside its section.
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '\\') {
      ++i;
    } else if (format[i] == ';') {
      out.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(format.substr(start));
  return out;
}

bool IsSlot(char c) {
  switch (c) {
    case '0': case '9': case '#': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsTextMask(std::string_view format) {
  const std::vector<std::string_view> sections = MaskSections(format);
  // Without a second section of exactly "0" or "1", only a '\' or a '9' marks a mask. "##0.00;0"
  // passes the shape test but holds only '0' and '#', which number formats also use, so it is no
  // mask, while "LL-000;0;_" is one.
  const bool maskShape = sections.size() >= 2 && (sections[1] == "0" || sections[1] == "1");
  // Characters between a quote and the same quote again are passed over.
  char quote = 0;
  for (char c : sections[0]) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '\\' || c == '9') {
      return true;
    } else if (maskShape && (c == '>' || c == '<' || (IsSlot(c) && c != '0' && c != '#'))) {
      return true;
    }
  }
  return false;
}

std::string FormatMaskText(std::string_view text, std::string_view format) {
  if (text.empty()) return {};
  const std::vector<std::string_view> sections = MaskSections(format);
  const std::string_view mask = sections[0];
  // The blank for unfilled slots is "_" with fewer than three sections, a space when the third
  // section is empty, and otherwise the whole third section.
  const std::string blank = sections.size() < 3 ? std::string("_")
                            : sections[2].empty() ? std::string(" ")
                                                  : std::string(sections[2]);
  enum class Case { kAsIs, kUpper, kLower } letterCase = Case::kAsIs;
  std::string out;
  size_t next = 0;  // the first byte of `text` not yet placed
  // Writes a literal, and consumes it from the text only when the text holds the same bytes at the
  // cursor. So "12-345" and "12345" both print "12-345" through "99\-999".
  auto literal = [&](std::string_view c) {
    out += c;
    if (text.substr(next, c.size()) == c) next += c.size();
  };
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    // A '\' as the mask's last character is not an escape; it falls to the final branch and prints
    // itself.
    if (c == '\\' && i + 1 < mask.size()) {
      const size_t n = platform::Utf8CharLength(mask, i + 1);
      literal(mask.substr(i + 1, n));
      i += n;
    } else if (c == '>') {
      letterCase = Case::kUpper;
      // Only '>' directly followed by '<' returns to the text's own case; '<' followed by '>' ends
      // in upper case.
      if (i + 1 < mask.size() && mask[i + 1] == '<') {
        letterCase = Case::kAsIs;
        ++i;
      }
    } else if (c == '<') {
      letterCase = Case::kLower;
    } else if (c == '!') {
    } else if (IsSlot(c)) {
      if (next >= text.size()) {
        out += blank;
        continue;
      }
      const size_t n = platform::Utf8CharLength(text, next);
      const size_t at = out.size();
      out += text.substr(next, n);
      next += n;
      const unsigned char b = static_cast<unsigned char>(out[at]);
      // Only single-byte ASCII characters change case; multi-byte characters are copied as they
      // are.
      if (n == 1 && b < 0x80 && letterCase != Case::kAsIs)
        out[at] = letterCase == Case::kUpper ? platform::AsciiUpper(out[at]) : platform::AsciiLower(out[at]);
    } else if (c == '_') {
      // A mask '_' prints a space, not the blank section.
      out += ' ';
    } else if (c == '/') {
      literal(std::string(1, platform::Regional().DateSeparator()));
    } else {
      const size_t n = platform::Utf8CharLength(mask, i);
      literal(mask.substr(i, n));
      // The loop's own ++i steps past the last byte of a multi-byte literal.
      i += n - 1;
    }
  }
  // Text left after the mask runs out is appended, so no input character is dropped.
  out += text.substr(next);
  return out;
}

}  // namespace engine
