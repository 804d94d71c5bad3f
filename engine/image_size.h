// The pixel size of a picture from the header bytes of its file (BMP, PNG,
// GIF or JPEG); enough to fit it in its box without decoding it.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

// No value for another format or a header that is cut short or nonsensical.
std::optional<PixelSize> ImagePixelSize(std::string_view bytes);

}  // namespace engine
