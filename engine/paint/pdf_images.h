// The pictures of a PDF, each written once however many pages show it: a
// JPEG of grey or RGB pixels as it is (the reader decodes it), any other
// picture as deflated pixels, its alpha as a soft mask or, where no
// transparency may be (PDF/A), laid over white.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class PdfFile;

class PdfImages {
 public:
  explicit PdfImages(bool opaque) : opaque_(opaque) {}

  // The picture's resource name ("I2"), its object written on first use;
  // empty when the bytes are no picture that can be read.
  std::string_view Of(const std::shared_ptr<const std::string>& bytes, PdfFile& file);
  // "/I1 7 0 R…" for the resource dictionary.
  std::string Resources() const;

 private:
  struct Written {
    std::shared_ptr<const std::string> bytes;  // keeps the key alive
    std::string name;                          // empty: no picture
    int object = 0;
  };
  int Write(const std::string& bytes, PdfFile& file);

  bool opaque_;
  int count_ = 0;
  std::unordered_map<const std::string*, Written> written_;
};

}  // namespace engine
