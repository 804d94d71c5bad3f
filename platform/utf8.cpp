/*
 * Reads and writes UTF-8, with Utf8SequenceLength as the single test of well-formedness that
 * decoding, counting, offset finding and validation all step on. A byte that begins no well-formed
 * character never stops the stepping functions: it counts as one character and decodes to U+FFFD,
 * so each byte is passed exactly once.
 */
#include "platform/utf8.h"

namespace platform {

size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
  // `at` must lie below text.size(), because the lead byte is read before any bounds check.
  const unsigned char c = byte(0);
  if (c < 0x80) return 1;
  // The lead byte alone sets the length; C0, C1 and F5..FF begin no well-formed character.
  const size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  // A sequence cut short by the text's end is rejected before any continuation byte is read.
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((byte(k) & 0xC0) != 0x80) return 0;
  // The second byte's range rules out overlong forms, surrogates and numbers
  // beyond U+10FFFF.
  const unsigned char second = byte(1);
  // For example E0 80 80 would spell U+0000 in three bytes and ED A0 80 a surrogate; both fail
  // here.
  if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second >= 0xA0) || (c == 0xF0 && second < 0x90) ||
      (c == 0xF4 && second >= 0x90))
    return 0;
  return length;
}

char32_t NextCodePoint(std::string_view text, size_t& at) {
  const size_t length = Utf8SequenceLength(text, at);
  const auto lead = static_cast<unsigned char>(text[at]);
  if (length <= 1) {
    ++at;
    return length == 1 ? lead : kReplacementCharacter;
  }
  // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. C3 A9 gives 0x03 << 6 | 0x29 = U+00E9.
  char32_t code = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  at += length;
  return code;
}

size_t ByteOfCharacter(std::string_view text, size_t index) {
  size_t at = 0;
  for (; index > 0 && at < text.size(); --index) at += Utf8CharLength(text, at);
  return at;
}

size_t CountCharacters(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += Utf8CharLength(text, at)) ++count;
  return count;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t code) {
  // A surrogate or a number past U+10FFFF is written as U+FFFD, so the output is always
  // well-formed.
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = kReplacementCharacter;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace platform
