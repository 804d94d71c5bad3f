#include "engine/layout/mail_merge.h"

#include "platform/ascii.h"
#include "platform/trim.h"
#include "platform/utf8.h"

namespace engine {
namespace {

constexpr std::string_view kOpen = "<dbtext", kClose = "</dbtext>";

size_t FindAscii(std::string_view text, std::string_view what, size_t from) {
  // Compares case-insensitively at every offset from `from`, and gives npos once `what` no longer
  // fits.
  for (size_t at = from; at + what.size() <= text.size(); ++at)
    if (platform::SameAscii(text.substr(at, what.size()), what)) return at;
  return std::string_view::npos;
}

// The value of attribute `name` in the attributes of a tag, quoted with ' or ".
std::string Attribute(std::string_view attributes, std::string_view name) {
  // The name may match anywhere, even inside another attribute or value. A match not followed by =
  // and a quoted value is passed over for the next one. No match gives an empty string;
  // displayformat='0.00' gives 0.00.
  size_t at = FindAscii(attributes, name, 0);
  while (at != std::string_view::npos) {
    size_t p = at + name.size();
    while (p < attributes.size() && attributes[p] == ' ') ++p;
    if (p < attributes.size() && attributes[p] == '=') {
      ++p;
      while (p < attributes.size() && attributes[p] == ' ') ++p;
      if (p < attributes.size() && (attributes[p] == '\'' || attributes[p] == '"')) {
        const size_t end = attributes.find(attributes[p], p + 1);
        if (end != std::string_view::npos) return std::string(attributes.substr(p + 1, end - p - 1));
      }
    }
    at = FindAscii(attributes, name, at + 1);
  }
  return {};
}

void AppendUnicode(std::string& out, uint32_t unit) {
  // RTF's \u takes a signed 16-bit number.
  out += "\\u";
  out += std::to_string(unit > 32767 ? static_cast<int32_t>(unit) - 65536 : static_cast<int32_t>(unit));
  out += '?';
}

}  // namespace

void AppendRtfText(std::string& out, std::string_view text) {
  bool inGroup = false;
  for (size_t at = 0; at < text.size();) {
    // NextCodePoint moves `at` past the character it reads; the loop has no other step.
    const char32_t c = platform::NextCodePoint(text, at);
    if (c >= 0x80) {
      if (!inGroup) out += "{\\uc1";
      inGroup = true;
      if (c > 0xFFFF) {
        // A character beyond U+FFFF goes as a UTF-16 pair: U+1F600 gives 0xD83D, then 0xDE00.
        AppendUnicode(out, 0xD800 + ((c - 0x10000) >> 10));
        AppendUnicode(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        AppendUnicode(out, c);
      }
      continue;
    }
    if (inGroup) out += '}';
    inGroup = false;
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '{': out += "\\{"; break;
      case '}': out += "\\}"; break;
      case '\t': out += "\\tab "; break;
      case '\r':
        // \r\n makes a single line break.
        if (at < text.size() && text[at] == '\n') ++at;
        out += "\\line ";
        break;
      case '\n': out += "\\line "; break;
      default:
        // Other control characters print nothing in rich text.
        if (c >= 0x20) out += static_cast<char>(c);
    }
  }
  if (inGroup) out += '}';
}

std::string MergeRtfFields(std::string_view rtf, const std::function<std::string(const MergeTag&)>& value) {
  std::string out;
  size_t done = 0;
  for (size_t open = FindAscii(rtf, kOpen, 0); open != std::string_view::npos;
       open = FindAscii(rtf, kOpen, open + 1)) {
    const size_t after = open + kOpen.size();
    // Only <dbtext followed by > or a blank opens a tag.
    if (after >= rtf.size() || (rtf[after] != '>' && rtf[after] != ' ')) continue;
    const size_t gt = rtf.find('>', after);
    const size_t close = gt == std::string_view::npos ? gt : FindAscii(rtf, kClose, gt + 1);
    // Without a > or an end tag no later tag can complete, so the rest is copied as written.
    if (close == std::string_view::npos) break;
    const std::string_view inner = rtf.substr(gt + 1, close - gt - 1);
    const std::string_view attributes = rtf.substr(after, gt - after);
    // A tag the editor broke with formatting is not one.
    if (inner.find_first_of("\\{}<") != std::string_view::npos ||
        attributes.find_first_of("\\{}<") != std::string_view::npos)
      continue;
    MergeTag tag;
    tag.field = platform::Trim(inner);
    tag.displayFormat = Attribute(attributes, "displayformat");
    out.append(rtf, done, open - done);
    AppendRtfText(out, value(tag));
    done = close + kClose.size();
    // The loop's increment then resumes the search just after the end tag.
    open = done - 1;
  }
  out.append(rtf, done);
  return out;
}

}  // namespace engine
