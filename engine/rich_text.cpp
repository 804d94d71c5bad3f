#include "engine/rich_text.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/win1250.h"

namespace engine {
namespace {

// Encodes as one to four bytes by range: U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F)
// = 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Windows-1252 differs from ISO-8859-1 only in 0x80..0x9F.
char32_t Cp1252(unsigned char b) {
  static const char32_t k80[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x2026, 0x2020, 0x2021, 0x02C6,
                                   0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD,
                                   0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  // Bytes outside 0x80..0x9F are their own code point; inside, the table is indexed by b - 0x80.
  return b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : b;
}

// Exact, case-sensitive match; it is consulted only for the first control word after '{'.
bool IsSkippedDestination(std::string_view word) {
  static const char* const kSkip[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict",
                                      "header", "footer", "listtable", "listoverridetable",
                                      "rsidtbl", "generator", "xmlnstbl", "themedata",
                                      "colorschememapping", "latentstyles", "datastore",
                                      "object", "field", "fldinst"};
  for (const char* s : kSkip)
    if (word == s) return true;
  return false;
}

}  // namespace

std::string RtfToPlainText(std::string_view rtf) {
  std::string out;
  struct State {
    bool skip = false;
    int ucSkip = 1;
  };
  std::vector<State> stack{State{}};
  // Changed by \ansicpgN; only 1252 selects the other table, any other value keeps Windows-1250.
  int codePage = 1250;
  int pendingSkip = 0;  // characters to drop after a \uN
  bool groupStart = false;
  size_t i = 0;
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{') {
      stack.push_back(stack.back());
      // Keeps the stack at no more than 1000 states.
      if (stack.size() > 1000) stack.pop_back();  // absurd nesting: stay flat
      groupStart = true;
      ++i;
      continue;
    }
    if (c == '}') {
      if (stack.size() > 1) stack.pop_back();
      groupStart = false;
      ++i;
      continue;
    }
    State& st = stack.back();
    if (c == '\\' && i + 1 < rtf.size()) {
      const char n = rtf[i + 1];
      if (std::isalpha(static_cast<unsigned char>(n))) {
        size_t j = i + 1;
        while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
        const std::string_view word = rtf.substr(i + 1, j - i - 1);
        bool hasArg = false;
        long arg = 0;
        bool neg = false;
        if (j < rtf.size() && rtf[j] == '-') {
          neg = true;
          ++j;
        }
        while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j]))) {
          // The cap keeps a long digit run from overflowing; its digits are still consumed.
          if (arg < 10000000) arg = arg * 10 + (rtf[j] - '0');
          hasArg = true;
          ++j;
        }
        if (neg) arg = -arg;
        // One space after a control word is its delimiter, not text.
        if (j < rtf.size() && rtf[j] == ' ') ++j;
        i = j;
        if (groupStart && IsSkippedDestination(word)) st.skip = true;
        groupStart = false;
        if (st.skip) continue;
        if (word == "par" || word == "line") {
          out += '\n';
        } else if (word == "tab") {
          out += '\t';
        } else if (word == "ansicpg" && hasArg) {
          codePage = static_cast<int>(arg);
        } else if (word == "uc" && hasArg) {
          st.ucSkip = static_cast<int>(arg);
        } else if (word == "u" && hasArg) {
          AppendUtf8(out, static_cast<char32_t>(arg < 0 ? arg + 65536 : arg));
          pendingSkip = st.ucSkip;
        }
        continue;
      }
      groupStart = false;
      // Marks an optional destination; the rest of the current group is skipped.
      if (n == '*') {
        st.skip = true;
        i += 2;
        continue;
      }
      if (n == '\'' && i + 3 < rtf.size()) {
        const std::string hex(rtf.substr(i + 2, 2));
        i += 4;
        if (st.skip) continue;
        if (pendingSkip > 0) {
          --pendingSkip;
          continue;
        }
        const auto b = static_cast<unsigned char>(std::strtoul(hex.c_str(), nullptr, 16));
        AppendUtf8(out, codePage == 1252 ? Cp1252(b) : platform::Win1250ToCodePoint(b));
        continue;
      }
      // Escaped \ { } and the like.
      i += 2;
      // Other control symbols are dropped; \~ becomes a UTF-8 non-breaking space.
      if (!st.skip) {
        if (n == '\\' || n == '{' || n == '}') out += n;
        else if (n == '~') out += "\xC2\xA0";
      }
      continue;
    }
    groupStart = false;
    ++i;
    // Raw CR and LF are formatting in RTF; only \par and \line give line breaks.
    if (st.skip || c == '\r' || c == '\n') continue;
    if (pendingSkip > 0) {
      --pendingSkip;
      continue;
    }
    out += c;
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace engine
