// Text in code page 852 (DOS Latin 2), the code page Czech DOS programs
// wrote their files in: the Lotus and Quattro worksheets.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 to code page 852; a character it has no byte for becomes '?', a
// byte that is no UTF-8 too.
std::string Utf8ToCp852(std::string_view utf8);

}  // namespace platform
