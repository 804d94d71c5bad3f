/*
 * Turns field values into display text under a format string. FormatFieldValue dispatches on the
 * value's type: text may go through a mask, numbers through FormatNumber, date-times through
 * FormatDateTimeValue. FormatNumber splits the format into positive, negative and zero sections.
 * It rounds the value in decimal with ToFixed, parses the chosen section into placeholder and
 * literal pieces, and lays the digits into them in FormatSection. Every entry point first cuts the
 * format to kMaxDisplayFormatLength.
 */
#include "engine/layout/display_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/layout/text_mask.h"
#include "platform/ascii.h"
#include "platform/regional.h"

namespace engine {
namespace {

// A section split at ';' outside quotes.
std::vector<std::string_view> Sections(std::string_view format) {
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  // A ';' inside quotes stays in its section, so "0;'a;b'" yields "0" and "'a;b'". An unclosed
  // quote takes in the rest of the format. There is always at least one section, even for an empty
  // format.
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      out.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(format.substr(start));
  return out;
}

// The value rounded half away from zero at `decimals` places, from its
// 15-significant-digit decimal form so that 2.675 rounds as it reads.
struct Fixed {
  std::string integer;  // no leading zeros; empty for 0
  std::string fraction;
};

Fixed ToFixed(double a, int decimals) {
  char buf[48];
  // Fifteen significant digits, such as "2.67500000000000e+00" for 2.675. The digit before the
  // point and the 14 after it make "267500000000000", and pointPos is the exponent plus one, here
  // 1.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(a));
  std::string digits(1, buf[0]);
  digits.append(buf + 2, 14);
  int pointPos = std::atoi(std::strchr(buf, 'e') + 1) + 1;
  // For values below 1, leading zeros move the point inside the digits. For 0.004, pointPos is -2,
  // three zeros are inserted, and pointPos becomes 1.
  if (pointPos <= 0) {
    digits.insert(0, static_cast<size_t>(1 - pointPos), '0');
    pointPos = 1;
  }
  // The first dropped digit decides the rounding, and zeros are appended so that it exists. For
  // 2.675 at 2 places, keep is 3 and digits[3] is '5', so "267" becomes "268": integer "2",
  // fraction "68".
  const size_t keep = static_cast<size_t>(pointPos + decimals);
  if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (up) {
    int i = static_cast<int>(keep) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    // A carry through all nines adds a digit. For 9.995 at 2 places, "999" becomes "1000" and
    // pointPos 2, giving "10" and "00".
    if (i < 0) {
      digits.insert(digits.begin(), '1');  // a char: GCC 12 -O3 warns falsely on a literal
      ++pointPos;
    } else {
      ++digits[i];
    }
  }
  Fixed f;
  f.integer = digits.substr(0, pointPos);
  f.fraction = digits.substr(pointPos);
  const size_t nz = f.integer.find_first_not_of('0');
  f.integer = nz == std::string::npos ? std::string() : f.integer.substr(nz);
  return f;
}

// A numeric section as a run of pieces: literal text and digit placeholders.
// ',' anywhere outside quotes only asks for grouped thousands.
struct NumberPattern {
  struct Piece {
    bool digit = false;
    bool fraction = false;  // a placeholder after the decimal point
    std::string text;       // the literal
  };
  std::vector<Piece> pieces;
  // intZeros counts the integer digits always printed, decZeros the fraction digits kept even when
  // zero, and decMax the most fraction digits shown.
  int intPlaces = 0, intZeros = 0, decZeros = 0, decMax = 0;
  bool thousands = false;
  bool HasPlaceholder() const { return intPlaces + decMax > 0; }
};

void AddLiteral(NumberPattern& p, std::string_view text) {
  if (text.empty()) return;
  // Adjacent literals merge, so the text between two placeholders is one piece.
  if (p.pieces.empty() || p.pieces.back().digit)
    p.pieces.push_back({false, false, std::string(text)});
  else
    p.pieces.back().text += text;
}

NumberPattern ParsePattern(std::string_view s) {
  NumberPattern p;
  bool afterPoint = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      // An unclosed quote runs to the end. Setting i to the closing quote lets the loop's
      // increment step past it.
      const size_t end = std::min(s.find(c, i + 1), s.size());
      AddLiteral(p, s.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == ',') {
      p.thousands = true;
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
    } else if (c == '0' || c == '#') {
      p.pieces.push_back({true, afterPoint, {}});
      if (afterPoint) {
        ++p.decMax;
        // In "0.#0#", decZeros becomes 2: trailing zeros are trimmed only from the third fraction
        // digit on.
        if (c == '0') p.decZeros = p.decMax;
      } else {
        ++p.intPlaces;
        // Every placeholder from the first '0' on prints a digit.
        if (c == '0' || p.intZeros > 0) ++p.intZeros;
      }
    } else {
      AddLiteral(p, s.substr(i, 1));
    }
  }
  return p;
}

// The integer digits laid into the placeholders from the right: the first
// placeholder takes every digit the others have no room for, a placeholder
// left of the number prints nothing. Literal text before the first and after
// the last placeholder always prints, between them once a digit has printed.
std::string FormatSection(double absValue, const NumberPattern& p, const NumberSeparators& seps,
                          bool minus) {
  // A section without placeholders prints only its literals, whatever the value.
  if (!p.HasPlaceholder()) {
    std::string out;
    for (const NumberPattern::Piece& piece : p.pieces) out += piece.text;
    return out;
  }
  Fixed f = ToFixed(absValue, p.decMax);
  // With "0.0#", the value 1.50 gives fraction "50", which is trimmed to "5".
  while (static_cast<int>(f.fraction.size()) > p.decZeros && !f.fraction.empty() &&
         f.fraction.back() == '0')
    f.fraction.pop_back();
  std::string integer = f.integer;
  if (static_cast<int>(integer.size()) < p.intZeros)
    integer.insert(0, static_cast<size_t>(p.intZeros) - integer.size(), '0');
  // The test uses the rounded digits, so -0.001 under "0.00" prints "0.00" without a minus.
  const bool zero = f.integer.empty() && f.fraction.find_first_not_of('0') == std::string::npos;
  std::string out = (minus && !zero) ? "-" : "";
  const int n = static_cast<int>(integer.size());
  // Index in `integer` of the digit after those printed so far.
  int next = 0;
  auto putDigitsTo = [&](int end) {
    for (; next < end; ++next) {
      // Separators go before each group of three counted from the right: "1234567" prints as
      // 1,234,567.
      if (p.thousands && next > 0 && (n - next) % 3 == 0) out += seps.thousands;
      out += integer[static_cast<size_t>(next)];
    }
  };
  int place = 0, decimal = 0;
  bool pointDone = false;
  size_t lastDigit = 0;
  for (size_t i = 0; i < p.pieces.size(); ++i)
    if (p.pieces[i].digit) lastDigit = i;
  for (size_t i = 0; i < p.pieces.size(); ++i) {
    const NumberPattern::Piece& piece = p.pieces[i];
    if (!piece.digit) {
      // A literal prints when it comes before any placeholder, after the last one, or once an
      // integer digit or the decimal point has printed.
      if (place + decimal == 0 || i > lastDigit || next > 0 || pointDone) out += piece.text;
      continue;
    }
    if (!piece.fraction) {
      ++place;
      // Each integer placeholder may print digits up to n minus the placeholders still to its
      // right. With three placeholders and the five digits "12345", the first prints "123". With
      // the single digit "7", only the last prints.
      putDigitsTo(std::max(0, n - (p.intPlaces - place)));
      continue;
    }
    // Any integer digits still unprinted go out before the first fraction digit.
    putDigitsTo(n);  // a pattern with no integer placeholder
    if (decimal < static_cast<int>(f.fraction.size())) {
      // The separator appears only before the first fraction digit that survives trimming, so
      // "0.##" prints 3 as "3".
      if (!pointDone) out += seps.decimal;
      pointDone = true;
      out += f.fraction[static_cast<size_t>(decimal)];
    }
    ++decimal;
  }
  putDigitsTo(n);
  return out;
}

std::string Pad(int v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

}  // namespace

NumberSeparators NumberSeparators::FromRegional() {
  NumberSeparators s;
  s.decimal = platform::Regional().decimalSeparator;
  // An empty regional thousands separator becomes ',' unless ',' is already the decimal separator.
  if (!platform::Regional().thousandsSeparator.empty())
    s.thousands = platform::Regional().thousandsSeparator;
  else if (s.decimal != ',')
    s.thousands = std::string(1, ',');  // not a literal: see above
  return s;
}

std::string FormatNumber(double value, std::string_view format, const NumberSeparators& seps) {
  format = format.substr(0, kMaxDisplayFormatLength);
  // A non-finite value or an empty format falls back to the general 15-digit form.
  if (!std::isfinite(value) || format.empty())
    return platform::FloatToStrGeneral(value, 15, seps.decimal);
  if (IsTextMask(format))
    return FormatMaskText(platform::FloatToStrGeneral(value, 15, seps.decimal), format);
  const std::vector<std::string_view> sections = Sections(format);
  // The negative section receives the magnitude with no minus, so any sign is its own literal:
  // "0;(0)" prints -5 as "(5)".
  if (value < 0 && sections.size() >= 2 && !sections[1].empty())
    return FormatSection(-value, ParsePattern(sections[1]), seps, false);
  const NumberPattern first = ParsePattern(sections[0]);
  if (sections.size() >= 3 && !sections[2].empty()) {
    // The zero section is chosen when the value rounds to zero at the first section's decimals, so
    // 0.004 under "0.00;;'nil'" prints "nil".
    const Fixed f = ToFixed(value, first.decMax);
    if (f.integer.empty() && f.fraction.find_first_not_of('0') == std::string::npos)
      return FormatSection(0, ParsePattern(sections[2]), seps, false);
  }
  return FormatSection(std::fabs(value), first, seps, value < 0);
}

std::string FormatDateTimeValue(double dateTime, std::string_view f) {
  f = f.substr(0, kMaxDisplayFormatLength);
  const platform::DateParts d = platform::DecodeDateTime(dateTime);
  std::string out;
  bool lastWasHour = false;
  const int weekday = platform::DayOfWeek(dateTime);
  // An am/pm or a/p anywhere in the format makes every hour 12-hour.
  const bool twelveHour = [&] {
    for (size_t i = 0; i < f.size(); ++i)
      if (platform::StartsWithAscii(f.substr(i), "am/pm") || platform::StartsWithAscii(f.substr(i), "a/p")) return true;
    return false;
  }();
  size_t i = 0;
  auto run = [&](char lower) {
    size_t n = 0;
    while (i + n < f.size() && platform::AsciiLower(f[i + n]) == lower) ++n;
    return n;
  };
  while (i < f.size()) {
    const char c = f[i];
    const char lc = platform::AsciiLower(c);
    if (c == '\'' || c == '"') {
      const size_t end = f.find(c, i + 1);
      out += f.substr(i + 1, (end == std::string_view::npos ? f.size() : end) - i - 1);
      i = end == std::string_view::npos ? f.size() : end + 1;
      continue;
    }
    if (platform::StartsWithAscii(f.substr(i), "am/pm")) {
      out += d.hour < 12 ? "AM" : "PM";
      i += 5;
      continue;
    }
    if (platform::StartsWithAscii(f.substr(i), "a/p")) {
      out += d.hour < 12 ? "a" : "p";
      i += 3;
      continue;
    }
    size_t n = 1;
    bool hour = false;
    switch (lc) {
      case 'd':
        // One or two d's give the day number, three the short day name, four the long name, and
        // five or more the regional short date.
        n = run('d');
        if (n == 1 || n == 2)
          out += Pad(d.day, static_cast<int>(n));
        else if (n == 3)
          out += platform::Regional().shortDayNames[static_cast<size_t>(weekday)];
        else if (n == 4)
          out += platform::Regional().longDayNames[static_cast<size_t>(weekday)];
        else
          out += platform::FormatDateTimePattern(platform::Regional().shortDateFormat, d);
        break;
      case 'm':
        n = run('m');
        // An m right after an hour means minutes, so "h:mm" prints minutes while "mm" alone prints
        // the month. Three m's give the short month name, four or more the long one.
        if (lastWasHour && n <= 2)
          out += Pad(d.minute, static_cast<int>(n));
        else if (n <= 2)
          out += Pad(d.month, static_cast<int>(n));
        else
          out += (n == 3 ? platform::Regional().shortMonthNames
                         : platform::Regional().longMonthNames)[static_cast<size_t>(d.month - 1)];
        break;
      case 'y':
        n = run('y');
        // One or two y's give the last two digits of the year, three or more give four.
        out += n <= 2 ? Pad(d.year % 100, 2) : Pad(d.year, 4);
        break;
      case 'h': {
        n = run('h');
        int h = d.hour;
        // In 12-hour form, hours 0 and 12 print as 12 and hour 13 prints as 1.
        if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
        out += Pad(h, n >= 2 ? 2 : 1);
        hour = true;
        break;
      }
      case 'n':
        n = run('n');
        out += Pad(d.minute, n >= 2 ? 2 : 1);
        break;
      case 's':
        n = run('s');
        out += Pad(d.second, n >= 2 ? 2 : 1);
        break;
      case 'z':
        n = run('z');
        // One or two z's print the milliseconds unpadded, three or more print three digits.
        out += Pad(d.millisecond, n >= 3 ? 3 : 1);
        break;
      case 'c':
        out += platform::DateTimeToStr(dateTime);
        break;
      case 't':
        n = run('t');
        // A single t gives "H:mm", two or more the regional long time format.
        out += platform::FormatDateTimePattern(n >= 2 ? platform::Regional().longTimeFormat
                                                      : std::string("H:mm"),
                                               d);
        break;
      case '/':
        out += platform::Regional().DateSeparator();
        break;
      default:
        out += c;
        break;
    }
    // Spaces and colons do not end an hour, so the m in "h m" and "h:m" means minutes. Quoted text
    // and am/pm skip this line.
    if (lc != ' ' && lc != ':' ) lastWasHour = hour;
    i += n;
  }
  return out;
}

std::string FormatFieldValue(const FieldValue& value, FieldKind kind, std::string_view format,
                             const NumberSeparators& seps) {
  if (std::holds_alternative<std::monostate>(value)) return {};
  format = format.substr(0, kMaxDisplayFormatLength);
  if (const auto* s = std::get_if<std::string>(&value))
    return IsTextMask(format) ? FormatMaskText(*s, format) : *s;
  if (const auto* b = std::get_if<bool>(&value)) {
    const std::vector<std::string_view> parts = Sections(format);
    // A format like "Yes;No" names both outcomes. With fewer than two sections, True or False
    // prints.
    if (parts.size() >= 2) return std::string(*b ? parts[0] : parts[1]);
    return *b ? "True" : "False";
  }
  if (const auto* dt = std::get_if<DateTime>(&value)) {
    if (!format.empty()) return FormatDateTimeValue(dt->value, format);
    // With no format, a date field drops the time.
    return kind == FieldKind::kDate ? platform::DateToStr(dt->value)
                                    : platform::DateTimeToStr(dt->value);
  }
  if (const auto* i = std::get_if<int64_t>(&value)) {
    // Without a format an integer prints exactly. Otherwise it passes through a double.
    if (format.empty()) return std::to_string(*i);
    if (IsTextMask(format)) return FormatMaskText(std::to_string(*i), format);
    return FormatNumber(static_cast<double>(*i), format, seps);
  }
  const double v = std::get<double>(value);
  // A double in a date field is taken as a date-time day number.
  if (kind == FieldKind::kDate || kind == FieldKind::kDateTime) {
    return FormatFieldValue(DateTime{v}, kind, format, seps);
  }
  return FormatNumber(v, format, seps);
}

// Only integers and doubles can be zero. Every other kind, including null, gives false.
bool IsZeroValue(const FieldValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return *i == 0;
  if (const auto* d = std::get_if<double>(&value)) return *d == 0;
  return false;
}

}  // namespace engine
