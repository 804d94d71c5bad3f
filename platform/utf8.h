// UTF-8, the engine's text: the one reader and writer of its characters.
// Well-formed means no stray continuation byte, no overlong form, no
// surrogate, nothing beyond U+10FFFF and nothing cut short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Bytes of the well-formed character that starts at `at`; 0 when none does.
size_t Utf8SequenceLength(std::string_view text, size_t at);

// Bytes of the character at `at`, a byte that begins no well-formed
// character counting as one: for stepping through text without losing a byte.
inline size_t Utf8CharLength(std::string_view text, size_t at) {
  const size_t n = Utf8SequenceLength(text, at);
  return n ? n : 1;
}

// The character at `at`, with `at` moved past it. A byte that begins no
// well-formed character gives U+FFFD and moves one byte.
char32_t NextCodePoint(std::string_view text, size_t& at);

// The characters of `text` as NextCodePoint reads them: a byte that begins
// no well-formed character counts as one.
size_t CountCharacters(std::string_view text);

// The byte offset of character `index` (0-based) as NextCodePoint steps;
// the text's size when it has no more characters.
size_t ByteOfCharacter(std::string_view text, size_t index);

// Whether every character of `text` is well-formed.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of `code`; a surrogate or a number beyond U+10FFFF
// appends U+FFFD.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace platform
