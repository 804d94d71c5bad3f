/*
 * Turns template colour names and numbers into Color values. Names are looked up without regard to
 * case, first in the plain-colour table, then among the system-colour names. A number either
 * carries a system index or an RGB value. The two system tables are indexed in step, so names and
 * numbers reach the same entries.
 */
#include "engine/model/colors.h"

#include "platform/ascii.h"

namespace engine {
namespace {

struct NamedColor {
  const char* name;
  Color color;
};

// Values are $00BBGGRR, so clRed is 0x0000FF and clBlue 0xFF0000.
constexpr NamedColor kNamed[] = {
    {"clBlack", 0x000000},   {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080},   {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},    {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},     {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},   {"clLtGray", 0xC0C0C0},     {"clDkGray", 0x808080},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
};

// The system colours by index, as a current desktop shows them ($00BBGGRR).
constexpr const char* kSystemNames[] = {
    "clScrollBar",     "clBackground",   "clActiveCaption",      "clInactiveCaption",
    "clMenu",          "clWindow",       "clWindowFrame",        "clMenuText",
    "clWindowText",    "clCaptionText",  "clActiveBorder",       "clInactiveBorder",
    "clAppWorkSpace",  "clHighlight",    "clHighlightText",      "clBtnFace",
    "clBtnShadow",     "clGrayText",     "clBtnText",            "clInactiveCaptionText",
    "clBtnHighlight",  "cl3DDkShadow",   "cl3DLight",            "clInfoText",
    "clInfoBk",        "",               "clHotLight",           "clGradientActiveCaption",
    "clGradientInactiveCaption", "clMenuHighlight", "clMenuBar",
};
constexpr Color kSystemColors[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};
// Counted from the colour table; the names table has the same 31 entries.
constexpr int kSystemCount = static_cast<int>(sizeof kSystemColors / sizeof kSystemColors[0]);

}  // namespace

std::optional<Color> ColorFromName(std::string_view name) {
  for (const NamedColor& c : kNamed)
    if (platform::SameAscii(name, c.name)) return c.color;
  for (int i = 0; i < kSystemCount; ++i)
    if (*kSystemNames[i] && platform::SameAscii(name, kSystemNames[i])) return kSystemColors[i];
  return std::nullopt;
}

Color ColorFromNumber(int64_t value) {
  const auto v = static_cast<uint32_t>(value);
  // Only the top byte marks a system colour, and the index is the low byte. A signed -16777201
  // casts to 0xFF00000F and gives entry 15; an index past the table gives black.
  if ((v & 0xFF000000u) == 0xFF000000u) {
    const uint32_t index = v & 0xFF;
    return index < static_cast<uint32_t>(kSystemCount) ? kSystemColors[index] : kBlack;
  }
  // Any other number keeps its low 24 bits, dropping the top byte.
  return v & 0xFFFFFF;
}

}  // namespace engine
