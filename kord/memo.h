// The memo reader: one text of a Kord memo file, followed through its
// continuation links.
#pragma once

#include <cstdint>
#include <string>

#include "kord/decode.h"

namespace kord {

class ByteSource;

// Reads one memo text at `position` of `memo` (see format.h for the layout).
std::string ReadMemoText(ByteSource& memo, int32_t position, TCodingType mode,
                         bool keepLineBreaks, bool scrambled, bool encode);

}  // namespace kord
