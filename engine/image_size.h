// The pixel size of a picture from the header bytes of its file (BMP, PNG,
// GIF or JPEG); enough to fit it in its box without decoding it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// The most pixels a picture may have: decoded, 4 bytes each, it must fit
// the memory a print job may take (and the image reader's own limit).
constexpr int64_t kMaxPicturePixels = 40'000'000;

struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

// No value for another format or a header that is cut short or nonsensical.
std::optional<PixelSize> ImagePixelSize(std::string_view bytes);

}  // namespace engine
