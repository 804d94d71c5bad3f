#include "engine/paint/font_map.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/model/page.h"
#include "platform/ascii.h"

namespace engine {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Windows named the code-page variants of a face with a suffix ("Arial CE",
// "Times New Roman Cyr", "Arial (Arabic)"); the Unicode faces cover them all.
std::string_view StripScriptSuffix(std::string_view lower) {
  static constexpr std::array<std::string_view, 8> kSuffixes = {
      " ce", " cyr", " baltic", " greek", " tur", " (arabic)", " (hebrew)", " (central european)"};
  for (std::string_view suffix : kSuffixes)
    if (lower.size() > suffix.size() && lower.ends_with(suffix))
      return Trim(lower.substr(0, lower.size() - suffix.size()));
  return lower;
}

struct Weight {
  std::string_view suffix;  // lower case, with its leading space
  bool bold;
};

// Windows installs the heavier and lighter cuts of a face as faces of their
// own ("Arial Black", "Segoe UI Semibold"); the installed faces have a
// regular and a bold cut.
constexpr std::array<Weight, 17> kWeights = {{
    {" black", true},       {" heavy", true},      {" extra bold", true}, {" extrabold", true},
    {" ultra bold", true},  {" ultrabold", true},  {" semi bold", true},  {" semibold", true},
    {" demi bold", true},   {" demibold", true},   {" demi", true},       {" bold", true},
    {" medium", false},     {" light", false},     {" semilight", false}, {" thin", false},
    {" regular", false},
}};

// The name without its weight; `bold` tells whether the weight was a bold one.
std::string_view StripWeight(std::string_view lower, bool& bold) {
  bold = false;
  for (const Weight& weight : kWeights)
    if (lower.size() > weight.suffix.size() && lower.ends_with(weight.suffix)) {
      bold = weight.bold;
      return Trim(lower.substr(0, lower.size() - weight.suffix.size()));
    }
  return lower;
}

struct Alias {
  std::string_view windowsName;  // lower case
  std::string_view family;
};

// Arial, Times New Roman and Courier New have metric-compatible Liberation
// faces. The other sans faces the forms use (MS Sans Serif, Tahoma, Verdana)
// have none installed; Liberation Sans keeps them close (Tahoma and Verdana
// run somewhat wider than it).
constexpr std::array<Alias, 19> kAliases = {{
    {"arial", "Liberation Sans"},
    {"arial narrow", "Liberation Sans"},
    {"arial rounded mt", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},
    {"microsoft sans serif", "Liberation Sans"},
    {"sans serif", "Liberation Sans"},
    {"tahoma", "Liberation Sans"},
    {"segoe ui", "Liberation Sans"},
    {"verdana", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"ms serif", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"lucida console", "Liberation Mono"},
    {"fixedsys", "Liberation Mono"},
    {"calibri", "Carlito"},  // metric-compatible, when installed
    {"cambria", "Caladea"},
}};

constexpr std::string_view kFixedPitch = "Liberation Mono";
constexpr std::string_view kLastResort = "DejaVu Sans";
// The face for Chinese, Japanese and Korean, named by the CJK faces and
// filling in for every other face. Its glyphs each have one character, so
// that a PDF's text (found by glyph) reads back as printed; faces that share
// an ideograph's glyph with its Kangxi radical copy out the radical.
constexpr std::string_view kCjkFallback = "WenQuanYi Zen Hei";

// The Chinese, Japanese and Korean faces of Windows, by their English and
// their own names. None is installed here; one face covers the three scripts.
constexpr std::array<std::string_view, 38> kCjkFaces = {
    "simsun", "nsimsun", "simhei", "kaiti", "fangsong", "microsoft yahei", "dengxian",
    "mingliu", "pmingliu", "microsoft jhenghei", "ms mincho", "ms pmincho", "ms gothic",
    "ms pgothic", "ms ui gothic", "meiryo", "yu gothic", "yu mincho", "batang", "batangche",
    "gulim", "gulimche", "dotum", "dotumche", "gungsuh", "malgun gothic",
    "宋体", "新宋体", "黑体", "楷体", "仿宋", "微软雅黑", "細明體", "新細明體",
    "ＭＳ 明朝", "ＭＳ ゴシック", "바탕", "굴림",
};

bool Installed(std::string_view family) {
  return QFontDatabase::hasFamily(
      QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size())));
}

}  // namespace

std::string MappedFontFamily(std::string_view templateName) {
  const std::string lower = platform::LowerAscii(Trim(templateName));
  bool bold = false;
  const std::string_view base = StripWeight(StripScriptSuffix(lower), bold);
  // The printer's own faces carry their pitch in the name ("Draft 17cpi",
  // "Sans Serif 15cpi") and were all fixed pitch.
  if (base.ends_with("cpi") && Installed(kFixedPitch)) return std::string(kFixedPitch);
  for (const Alias& alias : kAliases) {
    if (base == alias.windowsName) {
      if (Installed(alias.family)) return std::string(alias.family);
      break;  // e.g. Carlito not installed: try the name itself, then the last resort
    }
  }
  if (std::find(kCjkFaces.begin(), kCjkFaces.end(), base) != kCjkFaces.end() &&
      Installed(kCjkFallback))
    return std::string(kCjkFallback);
  const std::string_view name = Trim(templateName);
  if (!name.empty() && Installed(name)) return std::string(name);
  return std::string(kLastResort);
}

bool NameImpliesBold(std::string_view templateName) {
  bool bold = false;
  StripWeight(StripScriptSuffix(platform::LowerAscii(Trim(templateName))), bold);
  return bold;
}

QStringList FallbackFamilies(const std::string& family) {
  QStringList families{QString::fromStdString(family)};
  if (family != kCjkFallback) families.append(QString::fromUtf8(kCjkFallback.data(), kCjkFallback.size()));
  if (family != kLastResort) families.append(QString::fromUtf8(kLastResort.data(), kLastResort.size()));
  return families;
}

QFont MappedFont(const FontSpec& spec, double pixelSize) {
  QFont font(QString::fromStdString(MappedFontFamily(spec.name)));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  font.setBold(spec.bold || NameImpliesBold(spec.name));
  font.setItalic(spec.italic);
  font.setUnderline(spec.underline);
  font.setStrikeOut(spec.strikeOut);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
  return font;
}

}  // namespace engine
