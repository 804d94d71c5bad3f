/*
 * Turns the picture data stored with an image component into the bytes of a bitmap, JPEG, GIF or
 * PNG file, or into a reason why it could not. DecodePictureData first strips an optional
 * length-prefixed class name. It then recognises the image by its leading signature, either at
 * once or behind a 32-bit little-endian length, which also trims the bytes kept.
 */
#include "engine/model/picture.h"

#include <cstdint>

namespace engine {
namespace {

// The file format whose signature starts `data`, or empty.
std::string Signature(std::string_view data) {
  if (data.substr(0, 2) == "BM") return "bmp";
  if (data.substr(0, 3) == "\xFF\xD8\xFF") return "jpeg";
  if (data.substr(0, 4) == "GIF8") return "gif";
  if (data.substr(0, 8) == "\x89PNG\r\n\x1A\n") return "png";
  return {};
}

uint32_t ReadLe32(std::string_view d) {
  return static_cast<uint32_t>(static_cast<unsigned char>(d[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(d[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(d[2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(d[3])) << 24;
}

bool Printable(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) return false;
  return !s.empty();
}

}  // namespace

DecodedPicture DecodePictureData(std::string_view data) {
  DecodedPicture p;
  std::string_view rest = data;
  if (!rest.empty()) {
    // The first byte is the name's length: a byte of 7 followed by seven printable characters
    // takes those as the class name and drops eight bytes; anything else leaves the data whole.
    const size_t n = static_cast<unsigned char>(rest[0]);
    if (n + 1 <= rest.size() && Printable(rest.substr(1, n))) {
      p.className = std::string(rest.substr(1, n));
      rest.remove_prefix(n + 1);
    }
  }
  if (p.className.empty() && Signature(rest).empty()) {
    p.problem = "picture data without a class name";
    return p;
  }
  // Most classes write the length of the file first; PNG classes do not.
  std::string format = Signature(rest);
  if (format.empty() && rest.size() >= 4) {
    const uint32_t size = ReadLe32(rest);
    const std::string_view body = rest.substr(4);
    format = Signature(body);
    if (!format.empty()) {
      // A length beyond the bytes present is refused; a shorter one drops what follows it, e.g.
      // 1000 of 1200 bytes are kept.
      if (size > body.size()) {
        p.problem = p.className + " picture data is cut short (" + std::to_string(body.size()) +
                    " of " + std::to_string(size) + " bytes)";
        return p;
      }
      rest = body.substr(0, size);
    }
  }
  if (format.empty()) {
    p.problem = (p.className.empty() ? std::string("picture") : p.className) +
                " data in a format that is not a bitmap, JPEG, GIF or PNG";
    return p;
  }
  p.format = format;
  p.bytes = std::string(rest);
  return p;
}

}  // namespace engine
