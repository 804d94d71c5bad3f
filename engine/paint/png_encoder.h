// A painted page as PNG, through libpng: lossless, and quick on printed pages
// (one filter for every row and a fast zlib level, where Qt's writer tries
// every filter on every row at the default level for a few per cent less).
#pragma once

#include <QImage>
#include <string>

namespace engine {

// Appends the PNG of `image` (RGB32, or the Indexed8 grey ramp of GreyPage:
// written as 8-bit grey) to `out`, with its resolution. False when libpng
// fails, with its message in `error`.
bool EncodePng(const QImage& image, std::string& out, std::string& error);

}  // namespace engine
