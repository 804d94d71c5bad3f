#include "engine/layout/barcode.h"

#include <algorithm>
#include <cmath>

#include "platform/ascii.h"
#include "platform/utf8.h"

namespace engine {
namespace {

constexpr std::string_view kCode39Chars = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";

// Code 39: nine runs (five bars, four spaces), three of them wide. The
// characters come in four groups of ten that share their wide space; within
// a group the two wide bars go through the same ten pairs. $ / + % have three
// wide spaces and no wide bar.
std::string Code39Pattern(char ch) {
  const size_t k = kCode39Chars.find(ch);
  std::string p(9, '1');
  if (k >= 40) {
    static const int kSpaces[4][3] = {{1, 3, 5}, {1, 3, 7}, {1, 5, 7}, {3, 5, 7}};
    for (int s : kSpaces[k - 40]) p[static_cast<size_t>(s)] = '2';
    return p;
  }
  static const int kWideSpace[4] = {3, 5, 7, 1};
  static const int kWideBars[10][2] = {{0, 4}, {1, 4}, {0, 1}, {2, 4}, {0, 2},
                                       {1, 2}, {3, 4}, {0, 3}, {1, 3}, {2, 3}};
  p[static_cast<size_t>(kWideSpace[k / 10])] = '2';
  for (int b : kWideBars[k % 10]) p[static_cast<size_t>(2 * b)] = '2';
  return p;
}

// Code 128 symbols 0 to 105 as bar/space widths in modules; 106 is the stop.
constexpr const char* kCode128[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
constexpr int kCode128CodeB = 100, kCode128CodeC = 99, kCode128StartB = 104,
              kCode128StartC = 105, kCode128Stop = 106;

// EAN/UPC digits in the L set, space first; the R set has the same widths bar
// first and the G set the reversed widths.
constexpr const char* kEanL[] = {"3211", "2221", "2122", "1411", "1132",
                                 "1231", "1114", "1312", "1213", "3112"};
// Which of the six left digits of an EAN-13 use the G set, by the leading digit.
constexpr const char* kEanParity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                      "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// Interleaved 2 of 5: the five elements of a digit, 2 = wide.
constexpr const char* kItf[] = {"11221", "21112", "12112", "22111", "11212",
                                "21211", "12211", "11122", "21121", "12121"};

constexpr std::string_view kCodabarChars = "0123456789-$:/.+ABCD";
constexpr const char* kCodabar[] = {"1111122", "1111221", "1112112", "2211111", "1121121",
                                    "2111121", "1211112", "1211211", "1221111", "2112111",
                                    "1112211", "1122111", "2111212", "2121112", "2121211",
                                    "1121212", "1122121", "1212112", "1112122", "1112221"};

void Append(BarCode& code, std::string_view widths) {
  for (char w : widths) code.runs.push_back(static_cast<uint8_t>(w - '0'));
}

// The character at `i` for a note: a UTF-8 character whole, a control
// character or stray byte by its value.
std::string QuotedAt(std::string_view text, size_t i) {
  const auto u = static_cast<unsigned char>(text[i]);
  if (u >= 0x20 && u < 0x7F) return std::string("'") + text[i] + "'";
  const size_t length = platform::Utf8SequenceLength(text, i);
  const bool whole = length > 1;
  // Built by appending: a literal + text draws a false -Wrestrict from GCC 12 at -O3.
  if (whole) return std::string(1, '\'').append(text.substr(i, length)).append(1, '\'');
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[u >> 4] + kHex[u & 15];
}

size_t FirstNonDigit(std::string_view s) {
  return static_cast<size_t>(
      std::find_if(s.begin(), s.end(), [](char c) { return c < '0' || c > '9'; }) - s.begin());
}

BarCode Refused(std::string why) {
  BarCode code;
  code.error = std::move(why);
  return code;
}

BarCode Code39(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '*' || kCode39Chars.find(text[i]) == std::string_view::npos)
      return Refused("Code 39 cannot encode " + QuotedAt(text, i));
  BarCode code;
  code.twoWidths = true;
  const std::string full = std::string(1, '*').append(text).append(1, '*');
  for (size_t i = 0; i < full.size(); ++i) {
    if (i > 0) code.runs.push_back(1);  // the gap between characters
    Append(code, Code39Pattern(full[i]));
  }
  code.humanReadable = std::string(text);
  return code;
}

BarCode Code128(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) < 0x20 || static_cast<unsigned char>(text[i]) > 0x7F)
      return Refused("Code 128 cannot encode " + QuotedAt(text, i));
  // The length of the run of digits from each position on, found in one pass
  // from the end: asking afresh at each digit would be quadratic in the run.
  std::vector<size_t> digitsFrom(text.size() + 1, 0);
  for (size_t i = text.size(); i-- > 0;)
    if (text[i] >= '0' && text[i] <= '9') digitsFrom[i] = digitsFrom[i + 1] + 1;
  auto digitsAt = [&](size_t i) { return digitsFrom[i]; };
  // Code set C packs two digits into a symbol; a switch costs a symbol, so a
  // run of digits goes to C only from four digits on, and an odd run leaves
  // its first digit in B.
  std::vector<int> values;
  const size_t lead = digitsAt(0);
  bool setC = lead >= 4 || (lead == 2 && text.size() == 2);
  values.push_back(setC ? kCode128StartC : kCode128StartB);
  for (size_t i = 0; i < text.size();) {
    if (setC) {
      if (digitsAt(i) >= 2) {
        values.push_back((text[i] - '0') * 10 + (text[i + 1] - '0'));
        i += 2;
        continue;
      }
      values.push_back(kCode128CodeB);
      setC = false;
    }
    const size_t run = digitsAt(i);
    if (run >= 4) {
      if (run % 2 == 1) values.push_back(text[i++] - ' ');
      values.push_back(kCode128CodeC);
      setC = true;
      continue;
    }
    values.push_back(text[i++] - ' ');
  }
  // Reduced as it goes: the weights grow with the length of the text.
  size_t sum = static_cast<size_t>(values[0]);
  for (size_t i = 1; i < values.size(); ++i)
    sum = (sum + i % 103 * static_cast<size_t>(values[i])) % 103;
  values.push_back(static_cast<int>(sum));
  values.push_back(kCode128Stop);
  BarCode code;
  for (int v : values) Append(code, kCode128[v]);
  code.humanReadable = std::string(text);
  return code;
}

// EAN-13, EAN-8 and UPC-A (an EAN-13 with a leading 0).
BarCode Ean(std::string_view text, size_t length, const char* name) {
  if (const size_t bad = FirstNonDigit(text); bad < text.size())
    return Refused(std::string(name) + " takes digits only, not " + QuotedAt(text, bad));
  if (text.size() != length - 1 && text.size() != length)
    return Refused(std::string(name) + " takes " + std::to_string(length - 1) + " digits (" +
                   std::to_string(length) + " with the check digit), not " +
                   std::to_string(text.size()));
  std::string digits(text.substr(0, length - 1));
  const char check = EanCheckDigit(digits);
  if (text.size() == length && text.back() != check)
    return Refused(std::string(name) + " check digit " + text.back() + " is wrong: " + digits +
                   " takes " + check);
  digits += check;
  BarCode code;
  code.humanReadable = digits;
  if (length == 12) digits.insert(digits.begin(), '0');
  const bool ean13 = digits.size() == 13;
  const char* parity = ean13 ? kEanParity[digits[0] - '0'] : "LLLL";
  const std::string_view data = ean13 ? std::string_view(digits).substr(1) : digits;
  const size_t half = data.size() / 2;
  Append(code, "111");
  for (size_t i = 0; i < half; ++i) {
    std::string w = kEanL[data[i] - '0'];
    if (parity[i] == 'G') std::reverse(w.begin(), w.end());
    Append(code, w);
  }
  Append(code, "11111");
  for (size_t i = half; i < data.size(); ++i) Append(code, kEanL[data[i] - '0']);
  Append(code, "111");
  return code;
}

// UPC-E: six digits of a zero-suppressed UPC-A, after the number system (0 or
// 1, 0 when left out) and before the check digit (computed when left out).
// The check digit and number system show only in the left digits' parities.
BarCode UpcE(std::string_view text) {
  if (const size_t bad = FirstNonDigit(text); bad < text.size())
    return Refused("UPC-E takes digits only, not " + QuotedAt(text, bad));
  if (text.size() < 6 || text.size() > 8)
    return Refused("UPC-E takes 6 digits, after the number system and before the check digit, "
                   "not " + std::to_string(text.size()));
  const std::string full = text.size() == 6 ? std::string(1, '0').append(text) : std::string(text);
  if (full[0] != '0' && full[0] != '1')
    return Refused("UPC-E number system " + std::string(1, full[0]) + " is not 0 or 1");
  const std::string_view d = std::string_view(full).substr(1, 6);
  // The UPC-A it stands for, whose check digit it carries.
  std::string upcA(1, full[0]);
  switch (d[5]) {
    case '0': case '1': case '2':
      upcA += std::string(d.substr(0, 2)) + d[5] + "0000" + std::string(d.substr(2, 3));
      break;
    case '3': upcA += std::string(d.substr(0, 3)) + "00000" + std::string(d.substr(3, 2)); break;
    case '4': upcA += std::string(d.substr(0, 4)) + "00000" + d[4]; break;
    default: upcA += std::string(d.substr(0, 5)) + "0000" + d[5]; break;
  }
  const char check = EanCheckDigit(upcA);
  if (full.size() == 8 && full[7] != check)
    return Refused("UPC-E check digit " + std::string(1, full[7]) + " is wrong: " +
                   full.substr(0, 7) + " takes " + check);
  BarCode code;
  code.humanReadable = full.substr(0, 7) + check;
  // Number system 1 takes the EAN-13 parities of the check digit; 0 the opposite ones.
  const char* parity = kEanParity[check - '0'];
  Append(code, "111");
  for (size_t i = 0; i < 6; ++i) {
    std::string w = kEanL[d[i] - '0'];
    if ((parity[i] == 'G') == (full[0] == '1')) std::reverse(w.begin(), w.end());
    Append(code, w);
  }
  Append(code, "111111");
  return code;
}

BarCode Interleaved2of5(std::string_view text) {
  if (const size_t bad = FirstNonDigit(text); bad < text.size())
    return Refused("Interleaved 2 of 5 takes digits only, not " + QuotedAt(text, bad));
  // Digits go in pairs; an odd count gets a leading zero, as is usual.
  const std::string digits = std::string(text.size() % 2, '0').append(text);
  BarCode code;
  code.twoWidths = true;
  Append(code, "1111");
  for (size_t i = 0; i < digits.size(); i += 2) {
    const char* bars = kItf[digits[i] - '0'];
    const char* spaces = kItf[digits[i + 1] - '0'];
    for (int k = 0; k < 5; ++k) {
      code.runs.push_back(static_cast<uint8_t>(bars[k] - '0'));
      code.runs.push_back(static_cast<uint8_t>(spaces[k] - '0'));
    }
  }
  Append(code, "211");
  code.humanReadable = digits;
  return code;
}

BarCode Codabar(std::string_view text) {
  std::string full;
  for (char ch : text) full += ch >= 'a' && ch <= 'd' ? static_cast<char>(ch - 'a' + 'A') : ch;
  auto isStartStop = [](char c) { return c >= 'A' && c <= 'D'; };
  const bool framed = full.size() >= 2 && isStartStop(full.front()) && isStartStop(full.back());
  if (!framed) full = "A" + full + "A";
  for (size_t i = 0; i < full.size(); ++i) {
    const bool end = i == 0 || i + 1 == full.size();
    if (kCodabarChars.find(full[i]) == std::string_view::npos || isStartStop(full[i]) != end)
      return Refused("Codabar cannot encode " + QuotedAt(full, i) +
                     (isStartStop(full[i]) ? " inside the text" : ""));
  }
  BarCode code;
  code.twoWidths = true;
  for (size_t i = 0; i < full.size(); ++i) {
    if (i > 0) code.runs.push_back(1);
    Append(code, kCodabar[kCodabarChars.find(full[i])]);
  }
  code.humanReadable = std::string(text);
  return code;
}

}  // namespace

std::optional<Symbology> SymbologyOfType(std::string_view type) {
  struct Named {
    std::string_view name;
    Symbology symbology;
  };
  static constexpr Named kTypes[] = {
      {"bcCode39", Symbology::kCode39},   {"bcCode128", Symbology::kCode128},
      {"bcEAN_13", Symbology::kEan13},    {"bcEAN_8", Symbology::kEan8},
      {"bcUPC_A", Symbology::kUpcA},      {"bcUPC_E", Symbology::kUpcE},
      {"bcInt2of5", Symbology::kInterleaved2of5},
      {"bcCodabar", Symbology::kCodabar},
  };
  for (const Named& n : kTypes)
    if (platform::SameAscii(n.name, type)) return n.symbology;
  return std::nullopt;
}

char EanCheckDigit(std::string_view digits) {
  // Weights 3, 1, 3, ... from the digit next to the check digit leftwards.
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i)
    sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

BarCode EncodeBarCode(Symbology symbology, std::string_view text) {
  if (text.empty()) return Refused("no text to encode");
  if (text.size() > kLongestBarCodeText)
    return Refused("a text of " + std::to_string(text.size()) +
                   " characters is longer than a bar code on any sheet holds (at most " +
                   std::to_string(kLongestBarCodeText) + ")");
  switch (symbology) {
    case Symbology::kCode39: return Code39(text);
    case Symbology::kCode128: return Code128(text);
    case Symbology::kEan13: return Ean(text, 13, "EAN-13");
    case Symbology::kEan8: return Ean(text, 8, "EAN-8");
    case Symbology::kUpcA: return Ean(text, 12, "UPC-A");
    case Symbology::kUpcE: return UpcE(text);
    case Symbology::kInterleaved2of5: return Interleaved2of5(text);
    case Symbology::kCodabar: return Codabar(text);
  }
  return Refused("unknown symbology");
}

std::vector<int32_t> RunWidths(const BarCode& code, int32_t narrow, int32_t wideRatio) {
  // Between 1 µm and 10 cm: no sheet holds more, and the sums stay in range.
  narrow = std::clamp<int32_t>(narrow, 1, 100000);
  // Scanners need a wide element clearly wider than a narrow one: below 2:1
  // the two-width codes do not read, so the wide element is never narrower;
  // the symbologies allow up to 3:1.
  const double ratio = std::clamp(wideRatio / 25400.0, 2.0, 3.0);
  const auto wide = static_cast<int32_t>(std::lround(narrow * ratio));
  std::vector<int32_t> widths;
  widths.reserve(code.runs.size());
  for (uint8_t r : code.runs)
    widths.push_back(code.twoWidths ? (r == 2 ? wide : narrow) : narrow * r);
  return widths;
}

}  // namespace engine
