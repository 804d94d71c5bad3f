// ASCII case-insensitive comparisons: the object format's names and
// keywords compare that way.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace engine {

// Passing through unsigned char keeps bytes of 0x80 and above from becoming negative values, which
// std::tolower does not accept. Which letters change follows the current C locale.
inline char AsciiLower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Differing lengths fail at once; the rest compares byte by byte through AsciiLower.
inline bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

inline bool StartsWithAscii(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameAscii(s.substr(0, prefix.size()), prefix);
}

inline std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

}  // namespace engine
