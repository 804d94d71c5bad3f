// Reading UTF-8 text one character at a time, for the writers that spell
// characters their own way (RTF's \uN, XML, the DOS code page).
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character at `at`, with `at` moved past it. A byte that begins no
// well-formed character (a stray continuation, an overlong form, a
// surrogate, beyond U+10FFFF, cut short) gives U+FFFD and moves one byte.
char32_t NextCodePoint(std::string_view text, size_t& at);

}  // namespace platform
