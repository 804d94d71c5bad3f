// Picture.Data of an image component: a class name (length byte, then the
// name), then the picture as that class streams it: a bitmap, JPEG or GIF
// behind a 32-bit length, or a PNG as it is. Decoding yields the bytes of an
// image file that an image reader opens.
#pragma once

#include <string>
#include <string_view>

namespace engine {

struct DecodedPicture {
  std::string className;  // "TBitmap", "TJPEGImage", ... as stored
  std::string format;     // "bmp", "jpeg", "gif", "png"; empty when not decoded
  std::string bytes;      // the image file; empty when not decoded
  std::string problem;    // why it was not decoded, for a note
};

DecodedPicture DecodePictureData(std::string_view data);

}  // namespace engine
