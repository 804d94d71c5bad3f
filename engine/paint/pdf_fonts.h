// The fonts of a PDF: each installed face the pages print with (the face
// the painter's FontFace chose, read back from Qt as its tables) embedded
// once, at the end, as a subset of the glyphs used (HarfBuzz's subsetter,
// glyph numbers kept, so that pages written before the subset need no
// renumbering), a CID font with the face's own widths and a ToUnicode map
// from each glyph to the text it printed, so that text copies out.
#pragma once

#include <QRawFont>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/errors.h"

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace engine {

class PdfFile;

// A face the writer cannot embed (no OpenType tables: a Type 1 face): the
// document has to be written another way.
class PdfFaceNotEmbeddable : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

class PdfFont {
 public:
  // Throws PdfFaceNotEmbeddable for a face without OpenType outlines.
  PdfFont(const QRawFont& raw, int number, int object);
  ~PdfFont();
  PdfFont(const PdfFont&) = delete;
  PdfFont& operator=(const PdfFont&) = delete;

  // The resource name in the pages ("F3") and the font's object.
  std::string_view name() const { return name_; }
  int object() const { return object_; }
  // The advance of `glyph` in thousandths of an em, as the font's widths say.
  double Width(uint32_t glyph);
  // Marks `glyph` used, printing `text` (the first text a glyph printed is
  // the one it copies out as). Empty: used, its text from the face's
  // character map.
  void Use(uint32_t glyph, std::u32string_view text);
  // Whether the face's character map gives `glyph` a character.
  bool Maps(uint32_t glyph);
  // The Type0 font, its CID font, descriptor, subset and ToUnicode map.
  void Write(PdfFile& file);

 private:
  std::string Subset(bool& cff);
  std::string ToUnicode();
  void MapCharacters();

  std::string name_;
  int object_ = 0;
  std::string sfnt_;  // the face's tables as one font file
  hb_blob_t* blob_ = nullptr;
  hb_face_t* face_ = nullptr;
  hb_font_t* font_ = nullptr;
  unsigned upem_ = 1000;
  std::vector<float> widths_;  // by glyph; < 0: not looked up yet
  std::vector<uint8_t> seen_;  // by glyph: 0 unused, 1 used, 2 used with its text
  std::unordered_map<uint32_t, std::u32string> used_;
  std::unordered_map<uint32_t, char32_t> characters_;  // the character map reversed
  bool mapped_ = false;
};

class PdfFonts {
 public:
  // The font of `raw`'s face, whatever its size; added on first use, its
  // object number reserved in `file`.
  PdfFont& Of(const QRawFont& raw, PdfFile& file);
  // Every font used.
  void WriteAll(PdfFile& file);
  // "/F1 5 0 R/F2 9 0 R…" for the resource dictionary.
  std::string Resources() const;

 private:
  std::vector<std::unique_ptr<PdfFont>> fonts_;
  std::unordered_map<std::string, PdfFont*> byKey_;
};

}  // namespace engine
