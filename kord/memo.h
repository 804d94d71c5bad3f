// The memo reader: one text of a Kord memo file, followed through its
// continuation links.
#pragma once

#include <cstdint>
#include <string>

#include "kord/decode.h"

namespace kord {

class ByteSource;

// Reads one memo text at `position` of `memo` (see format.h for the layout).
// Links that lead back into bytes the text already took are a loop: the text
// stops there and `looped` (when given) is set.
std::string ReadMemoText(ByteSource& memo, int32_t position, TCodingType mode,
                         bool keepLineBreaks, bool scrambled, bool encode, bool* looped = nullptr);

}  // namespace kord
