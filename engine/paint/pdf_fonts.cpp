/*
 * Turns each face Qt printed with into the objects a PDF needs for it, all written at the end of
 * the document. FontFile rebuilds an OpenType file from the tables Qt hands out. PdfFont opens
 * that file with HarfBuzz for advances, the reversed character map and the subset, and its Use
 * method records which glyphs were printed and with what text. Write emits the font program and
 * ToUnicode streams, the descriptor, the CID font and last the Type0 font, under the number
 * reserved when the face was first met. PdfFonts finds or makes each face's PdfFont, and every Use
 * must come before WriteAll.
 */
#include "engine/paint/pdf_fonts.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstring>

#include "engine/paint/pdf_file.h"

namespace engine {
namespace {

// The tables a PDF's font program needs, and the character map that tells
// what a shaped glyph reads as; the layout tables (GSUB, GPOS) and the
// hinting programs are left out, the shaping is done.
constexpr std::array<const char*, 11> kTables = {"head", "hhea", "maxp", "OS/2", "hmtx", "loca",
                                                 "glyf", "post", "name", "cmap", "CFF "};
// Font programs go to the file once: a better compression is worth its time.
constexpr int kFontLevel = 6;

// Reads a big-endian word at any alignment. Each byte goes through unsigned char so that high
// bytes do not sign-extend.
uint32_t Be32(const char* p) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(p[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(p[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(p[3]));
}

// The result is signed because the head table's bounding-box values it reads may be negative.
int16_t Be16(const char* p) {
  return static_cast<int16_t>((static_cast<unsigned>(static_cast<unsigned char>(p[0])) << 8) |
                              static_cast<unsigned char>(p[1]));
}

// An OpenType file of the tables Qt reads from the face (a face of a
// collection comes out as a font of its own).
std::string FontFile(const QRawFont& raw) {
  struct Table {
    std::string tag;
    QByteArray data;
  };
  // Tables this face lacks are skipped, so count covers only the tables present.
  std::vector<Table> tables;
  bool cff = false;
  for (const char* tag : kTables) {
    QByteArray data = raw.fontTable(tag);
    if (data.isEmpty()) continue;
    cff = cff || std::strcmp(tag, "CFF ") == 0;
    tables.push_back({tag, std::move(data)});
  }
  // The table directory must be sorted by tag; std::string compares the four ASCII bytes in order.
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
  const auto count = static_cast<unsigned>(tables.size());
  // power is the largest power of two not above count, and log is its exponent. With 10 tables
  // they are 8 and 3, so the header holds 128, 3 and 160 - 128 = 32.
  unsigned power = 1, log = 0;
  while (power * 2 <= count) power *= 2, ++log;
  std::string out;
  // The version word differs for fonts whose outlines are CFF.
  AppendBe32(out, cff ? 0x4F54544Fu : 0x00010000u);
  AppendBe16(out, count);
  AppendBe16(out, power * 16);
  AppendBe16(out, log);
  AppendBe16(out, count * 16 - power * 16);
  // The first table starts after the 12-byte header and one 16-byte record per table.
  uint32_t offset = 12 + 16 * count;
  for (const Table& t : tables) {
    uint32_t sum = 0;
    const auto size = static_cast<size_t>(t.data.size());
    std::string padded(t.data.constData(), size);
    padded.resize((size + 3) & ~size_t{3}, '\0');
    // The checksum sums the zero-padded table as big-endian 32-bit words, wrapping in uint32_t.
    for (size_t i = 0; i < padded.size(); i += 4) sum += Be32(padded.data() + i);
    out += t.tag;
    AppendBe32(out, sum);
    AppendBe32(out, offset);
    // The record keeps the true length while the next offset moves by the padded length, matching
    // the padding written below.
    AppendBe32(out, static_cast<uint32_t>(size));
    offset += static_cast<uint32_t>(padded.size());
  }
  for (const Table& t : tables) {
    out.append(t.data.constData(), static_cast<size_t>(t.data.size()));
    // Each table is padded to four bytes so the next one starts at the offset its record gives.
    out.resize((out.size() + 3) & ~size_t{3}, '\0');
  }
  return out;
}

// "ABCDEF": the subset's tag, from the glyphs it holds.
std::string SubsetTag(const std::vector<uint32_t>& glyphs, int number) {
  // The number and then each glyph are mixed into the hash. The same number and glyph list always
  // give the same six letters, each taken as hash % 26 before dividing by 26.
  uint64_t hash = 1469598103934665603ull ^ static_cast<uint64_t>(number);
  for (uint32_t g : glyphs) hash = (hash ^ g) * 1099511628211ull;
  std::string tag;
  for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  return tag;
}

void AppendHex16(std::string& out, uint32_t v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

void AppendUtf16Hex(std::string& out, std::u32string_view text) {
  for (const char32_t c : text) {
    if (c > 0xFFFF) {
      AppendHex16(out, 0xD800 + ((c - 0x10000) >> 10));
      AppendHex16(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      AppendHex16(out, c);
    }
  }
}

}  // namespace

PdfFont::PdfFont(const QRawFont& raw, int number, int object)
    : name_("F" + std::to_string(number)), object_(object), sfnt_(FontFile(raw)) {
  // The blob points into sfnt_ without copying, so sfnt_ must stay unchanged while blob_ lives.
  // The destructor frees the HarfBuzz objects before sfnt_ is destroyed.
  blob_ = hb_blob_create(sfnt_.data(), static_cast<unsigned>(sfnt_.size()), HB_MEMORY_MODE_READONLY,
                         nullptr, nullptr);
  face_ = hb_face_create(blob_, 0);
  // A floor of 16 keeps the divisions in Width and Write away from zero for a face that reports no
  // em or a tiny one.
  upem_ = std::max(16u, hb_face_get_upem(face_));
  font_ = hb_font_create(face_);
  hb_font_set_scale(font_, static_cast<int>(upem_), static_cast<int>(upem_));
  // -1 marks a width not yet looked up. Both vectors are sized by the face's glyph count, which
  // bounds every glyph Width and Use accept.
  widths_.assign(hb_face_get_glyph_count(face_), -1.0f);
  seen_.assign(widths_.size(), 0);
  const bool outlines = !raw.fontTable("glyf").isEmpty() || !raw.fontTable("CFF ").isEmpty();
  // A constructor that throws never reaches its destructor, so the HarfBuzz objects are freed here
  // first.
  if (widths_.empty() || !outlines) {
    const std::string family = raw.familyName().toStdString();
    hb_font_destroy(font_);
    hb_face_destroy(face_);
    hb_blob_destroy(blob_);
    throw PdfFaceNotEmbeddable("the face " + family + " has no OpenType outlines to embed");
  }
}

PdfFont::~PdfFont() {
  hb_font_destroy(font_);
  hb_face_destroy(face_);
  hb_blob_destroy(blob_);
}

double PdfFont::Width(uint32_t glyph) {
  if (glyph >= widths_.size()) return 0;
  float& width = widths_[glyph];
  if (width < 0)
    width = static_cast<float>(hb_font_get_glyph_h_advance(font_, glyph) * 1000.0 / upem_);
  return width;
}

void PdfFont::Use(uint32_t glyph, std::u32string_view text) {
  if (glyph >= seen_.size()) return;  // no glyph of this face
  uint8_t& seen = seen_[glyph];
  // A first empty use stores 1. A later use with text raises it to 2 and replaces the entry, while
  // further texts for the same glyph are ignored.
  const uint8_t now = text.empty() ? 1 : 2;
  if (seen >= now) return;
  seen = now;
  used_[glyph] = text;
}

void PdfFont::MapCharacters() {
  mapped_ = true;
  hb_set_t* unicodes = hb_set_create();
  hb_face_collect_unicodes(face_, unicodes);
  hb_codepoint_t u = HB_SET_VALUE_INVALID;
  // hb_set_next walks in ascending order and try_emplace keeps the first entry, so a glyph reached
  // from several characters maps to the lowest one. Glyph 0 is left out.
  while (hb_set_next(unicodes, &u)) {
    hb_codepoint_t glyph = 0;
    if (hb_font_get_nominal_glyph(font_, u, &glyph) && glyph != 0) characters_.try_emplace(glyph, u);
  }
  hb_set_destroy(unicodes);
}

bool PdfFont::Maps(uint32_t glyph) {
  if (!mapped_) MapCharacters();
  return characters_.count(glyph) > 0;
}

std::string PdfFont::Subset(bool& cff) {
  hb_blob_t* table = hb_face_reference_table(face_, HB_TAG('C', 'F', 'F', ' '));
  cff = hb_blob_get_length(table) > 0;
  hb_blob_destroy(table);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  // If the subsetter cannot start, the whole face is embedded instead.
  if (!input) return sfnt_;
  hb_set_t* glyphs = hb_subset_input_glyph_set(input);
  hb_set_add(glyphs, 0);
  for (const auto& [glyph, text] : used_) hb_set_add(glyphs, glyph);
  // With the unicode set emptied, the subset is chosen by glyph number, not by character.
  hb_set_clear(hb_subset_input_unicode_set(input));
  // RETAIN_GIDS keeps each glyph's number, so the codes already in the content streams still name
  // the same glyph; hinting is dropped.
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
  hb_face_t* subset = hb_subset_or_fail(face_, input);
  hb_subset_input_destroy(input);
  if (!subset) return sfnt_;  // the whole face then: larger, but nothing lost
  hb_blob_t* blob = hb_face_reference_blob(subset);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  std::string out(data, length);
  hb_blob_destroy(blob);
  hb_face_destroy(subset);
  return out.empty() ? sfnt_ : out;
}

// The codespace range declares two-byte codes, matching the glyph numbers that Identity-H shows.
std::string PdfFont::ToUnicode() {
  std::string out =
      "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
      "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
  std::vector<std::pair<uint32_t, std::u32string>> entries;
  for (const auto& [glyph, text] : used_) {
    // Recorded text wins; otherwise the face's character map supplies one character. A glyph with
    // neither gets no entry and copies out as nothing.
    if (!text.empty()) {
      entries.emplace_back(glyph, text);
    } else if (Maps(glyph)) {
      entries.emplace_back(glyph, std::u32string(1, characters_[glyph]));
    }
  }
  // Sorting makes the output independent of the hash map's order.
  std::sort(entries.begin(), entries.end());
  // A bfchar block holds at most 100 entries, so 250 entries become blocks of 100, 100 and 50.
  for (size_t i = 0; i < entries.size(); i += 100) {
    const size_t n = std::min<size_t>(100, entries.size() - i);
    AppendInt(out, static_cast<int64_t>(n));
    out += " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k) {
      out += '<';
      AppendHex16(out, entries[k].first);
      out += "><";
      AppendUtf16Hex(out, entries[k].second);
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
  return out;
}

void PdfFont::Write(PdfFile& file) {
  std::vector<uint32_t> glyphs;
  glyphs.reserve(used_.size());
  for (const auto& [glyph, text] : used_) glyphs.push_back(glyph);
  std::sort(glyphs.begin(), glyphs.end());

  // The PostScript name, as a name may spell it.
  char psName[128] = "";
  unsigned size = sizeof psName;
  hb_ot_name_get_utf8(face_, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, psName);
  std::string baseFont = SubsetTag(glyphs, object_) + "+";
  // Only characters a name may hold unescaped are kept. If none survive, the length stays 7 (tag
  // and '+'), and "Font" is appended below.
  for (const char* p = psName; *p; ++p)
    if (*p > 0x20 && *p < 0x7F && !std::strchr("#()<>[]{}/% ", *p)) baseFont += *p;
  if (baseFont.size() == 7) baseFont += "Font";

  bool cff = false;
  const std::string program = Subset(cff);
  std::string dict;
  // A CFF subset is a whole OpenType file, embedded as FontFile3 with subtype OpenType. A TrueType
  // subset goes in as FontFile2, with /Length1 set to its size before deflating.
  if (cff) {
    dict = "/Subtype/OpenType";
  } else {
    dict = "/Length1 ";
    AppendInt(dict, static_cast<int64_t>(program.size()));
  }
  const int programId = file.WriteStream(0, dict, program, kFontLevel);
  const int toUnicode = file.WriteStream(0, "", ToUnicode(), kFontLevel);

  // The descriptor's metrics in thousandths of an em.
  const auto em = [&](double v) { return v * 1000.0 / upem_; };
  hb_position_t ascender = 0, descender = 0, capHeight = 0;
  hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender);
  hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender);
  // A face without a cap height uses its ascender.
  if (!hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight))
    capHeight = ascender;
  // This default box, spanning the em's width and the ascender and descender, is used only when
  // the head table is too short to supply its own.
  int box[4] = {0, static_cast<int>(descender), static_cast<int>(upem_), static_cast<int>(ascender)};
  double italicAngle = 0;
  bool fixedPitch = false;
  hb_blob_t* head = hb_face_reference_table(face_, HB_TAG('h', 'e', 'a', 'd'));
  unsigned length = 0;
  // A head table of at least 44 bytes holds xMin, yMin, xMax and yMax at offsets 36 to 43, in font
  // units like the default.
  if (const char* h = hb_blob_get_data(head, &length); length >= 44)
    for (int i = 0; i < 4; ++i) box[i] = Be16(h + 36 + 2 * i);
  hb_blob_destroy(head);
  hb_blob_t* post = hb_face_reference_table(face_, HB_TAG('p', 'o', 's', 't'));
  if (const char* p = hb_blob_get_data(post, &length); length >= 16) {
    // The post table stores the italic angle as a 16.16 fixed value at offset 4 and isFixedPitch
    // at offset 12.
    italicAngle = static_cast<int32_t>(Be32(p + 4)) / 65536.0;
    fixedPitch = Be32(p + 12) != 0;
  }
  hb_blob_destroy(post);

  const int descriptor = file.Begin();
  std::string& out = file.Out();
  out += "<</Type/FontDescriptor/FontName/";
  out += baseFont;
  out += "/Flags ";
  // Flag 4 (Symbolic) is set for every font here; 1 adds FixedPitch and 64 adds Italic.
  AppendInt(out, 4 | (fixedPitch ? 1 : 0) | (italicAngle != 0 ? 64 : 0));
  out += "/FontBBox[";
  for (int i = 0; i < 4; ++i) {
    if (i) out += ' ';
    // em() turns font units into thousandths: -512 in a 2048-unit em is -250.
    AppendNumber(out, em(box[i]), 0);
  }
  out += "]/ItalicAngle ";
  AppendNumber(out, italicAngle, 2);
  out += "/Ascent ";
  AppendNumber(out, em(ascender), 0);
  out += "/Descent ";
  AppendNumber(out, em(descender), 0);
  out += "/CapHeight ";
  AppendNumber(out, em(capHeight), 0);
  out += "/StemV 80";
  out += cff ? "/FontFile3 " : "/FontFile2 ";
  AppendInt(out, programId);
  out += " 0 R>>";
  file.End();

  const int cidFont = file.Begin();
  out += cff ? "<</Type/Font/Subtype/CIDFontType0/BaseFont/" : "<</Type/Font/Subtype/CIDFontType2/BaseFont/";
  out += baseFont;
  out += "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ";
  AppendInt(out, descriptor);
  // DW 0 gives zero width to every glyph not listed in W, and only the used glyphs are listed.
  out += " 0 R/DW 0/W[";
  // Runs of glyphs that follow each other share one array.
  for (size_t i = 0; i < glyphs.size();) {
    // Glyphs 3, 4, 5 and 9 give 3[w3 w4 w5]9[w9].
    size_t end = i + 1;
    while (end < glyphs.size() && glyphs[end] == glyphs[end - 1] + 1) ++end;
    AppendInt(out, glyphs[i]);
    out += '[';
    for (size_t k = i; k < end; ++k) {
      if (k > i) out += ' ';
      AppendNumber(out, Width(glyphs[k]), 2);
    }
    out += ']';
    i = end;
  }
  out += ']';
  // Only the TrueType CID font takes CIDToGIDMap. Identity maps each code to the glyph of the same
  // number, which the subset keeps.
  if (!cff) out += "/CIDToGIDMap/Identity";
  out += ">>";
  file.End();

  // Written last, under the number reserved in Of, which the pages already cite.
  file.Begin(object_);
  out += "<</Type/Font/Subtype/Type0/BaseFont/";
  out += baseFont;
  out += "/Encoding/Identity-H/DescendantFonts[";
  AppendInt(out, cidFont);
  out += " 0 R]/ToUnicode ";
  AppendInt(out, toUnicode);
  out += " 0 R>>";
  file.End();
}

PdfFont& PdfFonts::Of(const QRawFont& raw, PdfFile& file) {
  // A face is known by its names and its header (dates, checksum): Qt may
  // hand the same face over as fonts of different weights and styles.
  std::string key = raw.familyName().toStdString();
  // The NUL between parts keeps the family and table bytes from running together into some other
  // face's key.
  for (const char* table : {"name", "head"}) {
    const QByteArray bytes = raw.fontTable(table);
    key += '\0';
    key.append(bytes.constData(), static_cast<size_t>(bytes.size()));
  }
  if (const auto found = byKey_.find(key); found != byKey_.end()) return *found->second;
  // Resource names go F1, F2 and so on in order of first use. The object number is reserved now so
  // pages can cite it before the font is written. If PdfFont throws, neither container gains an
  // entry.
  fonts_.push_back(std::make_unique<PdfFont>(raw, static_cast<int>(fonts_.size() + 1), file.Reserve()));
  return *(byKey_[key] = fonts_.back().get());
}

void PdfFonts::WriteAll(PdfFile& file) {
  // Must run after the last page, because each font subsets only what Use has recorded so far.
  for (const auto& font : fonts_) font->Write(file);
}

std::string PdfFonts::Resources() const {
  std::string out;
  for (const auto& font : fonts_) {
    out += '/';
    out += font->name();
    out += ' ';
    AppendInt(out, font->object());
    out += " 0 R";
  }
  return out;
}

}  // namespace engine
