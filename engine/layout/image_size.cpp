/*
 * Reads a picture's width and height from the first bytes of a PNG, GIF, BMP or JPEG file.
 * ImagePixelSize tells the format by its leading bytes. It then reads the two sizes at that
 * format's fixed offsets with Le or Be and passes them through Checked. JPEG has no fixed place
 * for the sizes, so Jpeg walks the marker segments up to the first start-of-frame.
 */
#include "engine/layout/image_size.h"

#include <cstdint>
#include <cstdlib>

namespace engine {
namespace {

// Reads n bytes from `at`, least significant first: the bytes 0x01 0x02 give 513 here and 258 in
// Be. Callers check the size before they call.
uint32_t Le(std::string_view b, size_t at, int n) {
  uint32_t v = 0;
  for (int k = n - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  return v;
}

uint32_t Be(std::string_view b, size_t at, int n) {
  uint32_t v = 0;
  for (int k = 0; k < n; ++k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  return v;
}

// A side that is zero, negative or over 1,000,000 pixels gives no value.
std::optional<PixelSize> Checked(int64_t w, int64_t h) {
  if (w <= 0 || h <= 0 || w > 1000000 || h > 1000000) return std::nullopt;
  return PixelSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<PixelSize> Jpeg(std::string_view b) {
  size_t i = 2;
  while (i + 4 <= b.size()) {
    // Every segment must begin with 0xFF; any other byte ends the walk with no value.
    if (static_cast<unsigned char>(b[i]) != 0xFF) return std::nullopt;
    const auto marker = static_cast<unsigned char>(b[i + 1]);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    const uint32_t length = Be(b, i + 2, 2);
    if (length < 2) return std::nullopt;
    // Start-of-frame markers: C0..CF except DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // The height lies at i+5 and the width at i+7, both big-endian, so the last byte read is
      // i+8.
      if (i + 9 > b.size()) return std::nullopt;
      return Checked(Be(b, i + 7, 2), Be(b, i + 5, 2));
    }
    i += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PixelSize> ImagePixelSize(std::string_view b) {
  if (b.size() >= 24 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
    return Checked(Be(b, 16, 4), Be(b, 20, 4));
  if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
    return Checked(Le(b, 6, 2), Le(b, 8, 2));
  if (b.size() >= 26 && b.substr(0, 2) == "BM") {
    const uint32_t header = Le(b, 14, 4);
    if (header == 12) return Checked(Le(b, 18, 2), Le(b, 20, 2));  // OS/2 core header
    // Height is negative for top-down bitmaps.
    return Checked(static_cast<int32_t>(Le(b, 18, 4)), std::abs(static_cast<int64_t>(static_cast<int32_t>(Le(b, 22, 4)))));
  }
  if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF &&
      static_cast<unsigned char>(b[1]) == 0xD8)
    return Jpeg(b);
  return std::nullopt;
}

}  // namespace engine
