// The Windows single-byte code pages, chosen by a font's character set or
// the script its name carries: old templates keep raw 8-bit text that way.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// Code page 65001: raw bytes are UTF-8 already (a file that starts with a
// UTF-8 byte-order mark).
constexpr int kUtf8CodePage = 65001;

constexpr int kAnsiCharset = 0, kDefaultCharset = 1;

// The character set number of a Font.Charset name (DEFAULT_CHARSET,
// EASTEUROPE_CHARSET, ...), ASCII case-insensitive; nullopt when unknown.
std::optional<int> CharsetFromName(std::string_view name);

// The ANSI code page of a character set. Our users' DEFAULT and ANSI fonts
// are Windows-1250. The multi-byte East Asian sets and unknown numbers have
// no table here: they give 1252 and `exact` false.
int CodePageOfCharset(int charset, bool* exact = nullptr);

// The code page a Windows font name's script suffix names ("Arial CYR" 1251,
// "Arial CE" 1250, "Greek" 1253, "TUR" 1254, "Baltic" 1257, "(Arabic)" 1256,
// "(Hebrew)" 1255; ASCII case-insensitive); nullopt for a name without one.
// Old templates keep ANSI or DEFAULT as the font's character set and name
// the script this way.
std::optional<int> CodePageOfFontName(std::string_view fontName);

// Unicode of a byte (0x80 to 0xFF) in a single-byte code page that
// CodePageOfCharset returns; U+FFFD where the page leaves the byte unassigned.
char32_t CodePageToCodePoint(int codePage, unsigned char byte);

}  // namespace platform
