/*
 * Builds a version 2 ICC display profile for sRGB in memory, big-endian throughout. The layout is
 * a 128-byte header, a tag count, a table of 12-byte entries, then the tag data with each piece
 * padded to four bytes. The three tone-curve tags all point at one stored curve.
 */
#include "engine/paint/srgb_profile.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/paint/pdf_file.h"

namespace engine {
namespace {

// Signed 16.16 fixed point, rounded: 1.0 gives 0x00010000 and 0.9642 gives 63190.
void PutFixed(std::string& out, double v) {  // s15Fixed16
  AppendBe32(out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 65536))));
}

std::string Xyz(double x, double y, double z) {
  std::string t = "XYZ ";
  AppendBe32(t, 0);
  PutFixed(t, x);
  PutFixed(t, y);
  PutFixed(t, z);
  return t;
}

}  // namespace

std::string SrgbIccProfile() {
  const std::string_view name = "sRGB IEC61966-2.1";
  std::string desc = "desc";
  AppendBe32(desc, 0);
  AppendBe32(desc, static_cast<uint32_t>(name.size() + 1));
  desc += name;
  desc += '\0';
  // The textDescription layout ends, after the ASCII name, with a Unicode language code and count,
  // a ScriptCode code and count, and its 67-byte field, all left zero.
  desc.append(4 + 4 + 2 + 1 + 67, '\0');  // no Unicode nor Macintosh name
  std::string copyright = "text";
  AppendBe32(copyright, 0);
  copyright += "No copyright, use freely";
  copyright += '\0';
  // The sRGB transfer curve, sampled.
  constexpr int kSamples = 256;
  std::string curve = "curv";
  AppendBe32(curve, 0);
  AppendBe32(curve, kSamples);
  for (int i = 0; i < kSamples; ++i) {
    const double v = i / double(kSamples - 1);
    // The standard sRGB decoding is a straight segment up to 0.04045, then the 2.4 power curve;
    // sample 0 is 0 and sample 255 is 65535.
    const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    AppendBe16(curve, static_cast<uint32_t>(std::lround(linear * 65535)));
  }
  struct Tag {
    const char* signature;
    const std::string* data;
  };
  // The primaries adapted to the D50 of the connection space (Bradford).
  const std::string white = Xyz(0.9642, 1.0, 0.8249);
  const std::string red = Xyz(0.4360747, 0.2225045, 0.0139322);
  const std::string green = Xyz(0.3850649, 0.7168786, 0.0971045);
  const std::string blue = Xyz(0.1430804, 0.0606169, 0.7141733);
  const std::vector<Tag> tags = {{"desc", &desc},  {"cprt", &copyright}, {"wtpt", &white},
                                 {"rXYZ", &red},   {"gXYZ", &green},     {"bXYZ", &blue},
                                 {"rTRC", &curve}, {"gTRC", &curve},     {"bTRC", &curve}};
  std::string table, data;
  // Each table entry is a signature, an offset and a size, so with nine tags the data starts at
  // 128 + 4 + 108 = 240.
  const auto dataStart = static_cast<uint32_t>(128 + 4 + 12 * tags.size());
  uint32_t curveOffset = 0;
  for (const Tag& tag : tags) {
    uint32_t offset = dataStart + static_cast<uint32_t>(data.size());
    // Offsets start past the header and are never 0, so 0 marks a curve not yet stored; the size
    // entry stays the curve's unpadded length.
    if (tag.data == &curve && curveOffset) {
      offset = curveOffset;  // the three channels share one curve
    } else {
      if (tag.data == &curve) curveOffset = offset;
      data += *tag.data;
      // Pads to a multiple of four: 13 bytes become 16.
      data.resize((data.size() + 3) & ~size_t{3}, '\0');
    }
    table += tag.signature;
    AppendBe32(table, offset);
    AppendBe32(table, static_cast<uint32_t>(tag.data->size()));
  }
  std::string header;
  AppendBe32(header, static_cast<uint32_t>(dataStart + data.size()));
  AppendBe32(header, 0);           // preferred CMM
  AppendBe32(header, 0x02100000);  // version 2.1
  header += "mntrRGB XYZ ";
  AppendBe16(header, 2026), AppendBe16(header, 1), AppendBe16(header, 1), AppendBe16(header, 0), AppendBe16(header, 0),
      AppendBe16(header, 0);
  header += "acsp";
  header.append(64 - header.size(), '\0');  // platform, flags, device, attributes
  AppendBe32(header, 0);                         // perceptual
  PutFixed(header, 0.9642);
  PutFixed(header, 1.0);
  PutFixed(header, 0.8249);
  header.append(128 - header.size(), '\0');
  AppendBe32(header, static_cast<uint32_t>(tags.size()));
  return header + table + data;
}

}  // namespace engine
