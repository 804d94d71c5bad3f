// The pixel size of a picture from the header bytes of its file (BMP, PNG,
// GIF or JPEG); enough to fit it in its box without decoding it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// The most pixels a picture may have: decoded (up to 8 bytes each, for 16
// bits a channel) it must fit the memory a print job may take and the image
// reader's own limit of 256 MB, which would otherwise drop it unsaid.
constexpr int64_t kMaxPicturePixels = 30'000'000;

struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

// No value for another format or a header that is cut short or nonsensical.
std::optional<PixelSize> ImagePixelSize(std::string_view bytes);

}  // namespace engine
