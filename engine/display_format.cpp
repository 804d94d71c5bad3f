/*
 * Turns field values into printed text under format strings. Numbers follow up to three
 * ';'-separated sections of '0' and '#' placeholders; dates and times follow letter runs such as
 * dd, mmmm, yy, hh and nn. FormatFieldValue picks the path by the value's type and the field kind.
 * Numbers go through FormatNumber, which splits the sections, parses a pattern and rounds with
 * ToFixed on decimal digit strings. Decimal, thousands and date separators come from
 * platform::Regional().
 */
#include "engine/display_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/regional.h"

namespace engine {
namespace {

// A section split at ';' outside quotes.
std::vector<std::string_view> Sections(std::string_view format) {
  // A format without ';' is one section, and an empty format gives one empty section. A quote left
  // open hides every later ';'. "0.00;(0.00);zero" gives three sections.
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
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

// Works on the digit string of "%.14e": the leading digit and the 14 after the point, with
// pointPos integer digits. 2.675 at 2 places gives digits 267500…, pointPos 1 and keep 3; the
// digit there is '5', so 267 rounds up to 268, giving "2" and "68".
Fixed ToFixed(double a, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(a));
  std::string digits(1, buf[0]);
  digits.append(buf + 2, 14);
  int pointPos = std::atoi(std::strchr(buf, 'e') + 1) + 1;
  // A value below 1 gets leading zeros so that the point falls after the first digit: 0.05 has
  // exponent -2 and pointPos -1, so two zeros go in front and pointPos becomes 1.
  if (pointPos <= 0) {
    digits.insert(0, static_cast<size_t>(1 - pointPos), '0');
    pointPos = 1;
  }
  const size_t keep = static_cast<size_t>(pointPos + decimals);
  // Padding with zeros lets `decimals` exceed the 15 digits held and makes sure a rounding digit
  // exists at index `keep`.
  if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (up) {
    int i = static_cast<int>(keep) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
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
  // Leading zeros go, so a value under one has an empty integer part, which FormatSection pads
  // back by the pattern's '0's.
  const size_t nz = f.integer.find_first_not_of('0');
  f.integer = nz == std::string::npos ? std::string() : f.integer.substr(nz);
  return f;
}

// intZeros counts the '0's before the point; decMax counts every placeholder after it; decZeros is
// the position of the last '0' after it. "0.0#0" gives 1, 3 and 3.
struct NumberPattern {
  std::string prefix, suffix;
  int intZeros = 0, decZeros = 0, decMax = 0;
  bool thousands = false, hasPlaceholder = false;
};

NumberPattern ParsePattern(std::string_view s) {
  NumberPattern p;
  bool afterPoint = false, seenLast = false;
  std::string literal;
  // Literal text before the first placeholder becomes the prefix; everything gathered after it,
  // including text between placeholders, becomes the suffix.
  auto flushLiteral = [&] {
    if (!p.hasPlaceholder)
      p.prefix += literal;
    else
      p.suffix += literal;
    literal.clear();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Quoted text is literal; an unclosed quote takes the rest of the pattern.
    if (c == '\'' || c == '"') {
      const size_t end = s.find(c, i + 1);
      literal += s.substr(i + 1, (end == std::string_view::npos ? s.size() : end) - i - 1);
      i = end == std::string_view::npos ? s.size() : end;
      continue;
    }
    if (c == '0' || c == '#') {
      if (!p.hasPlaceholder) flushLiteral();
      p.hasPlaceholder = true;
      seenLast = true;
      if (afterPoint) {
        ++p.decMax;
        if (c == '0') p.decZeros = p.decMax;
      } else if (c == '0') {
        ++p.intZeros;
      }
      continue;
    }
    // Only the first '.' starts the decimals. It counts as a placeholder, so ".##" formats; a
    // later '.' is literal.
    if (c == '.' && !afterPoint) {
      afterPoint = true;
      if (!p.hasPlaceholder) flushLiteral();
      p.hasPlaceholder = true;
      continue;
    }
    // A ',' before the point turns grouping on once a placeholder has been seen, or when a
    // placeholder follows it directly; anywhere else it is literal. "$#,##0.00" gives prefix "$",
    // grouping, intZeros 1, decMax 2 and decZeros 2.
    if (c == ',' && !afterPoint && (p.hasPlaceholder || (i + 1 < s.size() && (s[i + 1] == '#' || s[i + 1] == '0')))) {
      p.thousands = true;
      continue;
    }
    (void)seenLast;
    literal += c;
  }
  flushLiteral();
  return p;
}

// Puts a separator before every third digit counted from the right: "1234567" with ',' gives
// 1,234,567.
std::string Group(const std::string& digits, const std::string& sep) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

std::string FormatSection(double absValue, const NumberPattern& p, const NumberSeparators& seps,
                          bool minus) {
  // A section without placeholders prints only its literal text, whatever the value.
  if (!p.hasPlaceholder) return p.prefix + p.suffix;
  Fixed f = ToFixed(absValue, p.decMax);
  // Trailing zeros beyond the last '0' placeholder are dropped: 1.5 under "0.0#" rounds to 1.50
  // and prints 1.5.
  while (static_cast<int>(f.fraction.size()) > p.decZeros && !f.fraction.empty() &&
         f.fraction.back() == '0')
    f.fraction.pop_back();
  std::string integer = f.integer;
  if (static_cast<int>(integer.size()) < p.intZeros)
    integer.insert(0, static_cast<size_t>(p.intZeros) - integer.size(), '0');
  // Tested on the rounded digits before padding, so -0.004 under "0.00" prints 0.00 without a
  // minus sign.
  const bool zero = f.integer.empty() && f.fraction.find_first_not_of('0') == std::string::npos;
  // The minus sign goes ahead of the prefix: -5 under "$0" prints -$5.
  std::string out = (minus && !zero) ? "-" : "";
  out += p.prefix;
  out += p.thousands ? Group(integer, seps.thousands) : integer;
  if (!f.fraction.empty()) {
    out += seps.decimal;
    out += f.fraction;
  }
  out += p.suffix;
  return out;
}

const char* const kMonthShort[] = {"led", "úno", "bře", "dub", "kvě", "čvn",
                                   "čvc", "srp", "zář", "říj", "lis", "pro"};
const char* const kMonthLong[] = {"leden", "únor", "březen", "duben", "květen", "červen",
                                  "červenec", "srpen", "září", "říjen", "listopad", "prosinec"};
const char* const kDayShort[] = {"ne", "po", "út", "st", "čt", "pá", "so"};
const char* const kDayLong[] = {"neděle", "pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota"};

// The first non-letter in the regional short date format, so "dd/mm/yyyy" gives '/'; '.' when the
// format has none.
char DateSeparator() {
  for (char c : platform::Regional().shortDateFormat)
    if (!std::isalpha(static_cast<unsigned char>(c))) return c;
  return '.';
}

// Zero-pads to at least `width` digits; a longer number is kept whole.
std::string Pad(int v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

// `what` must be lower case and `i` at most s.size(); only `s` is case-folded.
bool StartsWithNoCase(std::string_view s, size_t i, std::string_view what) {
  if (s.size() - i < what.size()) return false;
  for (size_t k = 0; k < what.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(s[i + k])) != what[k]) return false;
  return true;
}

}  // namespace

NumberSeparators NumberSeparators::FromRegional() {
  NumberSeparators s;
  s.decimal = platform::Regional().decimalSeparator;
  // Grouping uses ',' unless the regional decimal separator is itself ','; then the member keeps
  // its default.
  if (s.decimal != ',') s.thousands = std::string(1, ',');  // not a literal: see above
  return s;
}

std::string FormatNumber(double value, std::string_view format, const NumberSeparators& seps) {
  // NaN, infinities and an empty format go to the general form, asking for 15 digits.
  if (!std::isfinite(value) || format.empty())
    return platform::FloatToStrGeneral(value, 15, seps.decimal);
  const std::vector<std::string_view> sections = Sections(format);
  // A negative value with a non-empty second section prints by that section alone, without a minus
  // sign, before any zero test: -0.001 under "0.00;(0.00);zero" prints (0.00).
  if (value < 0 && sections.size() >= 2 && !sections[1].empty())
    return FormatSection(-value, ParsePattern(sections[1]), seps, false);
  const NumberPattern first = ParsePattern(sections[0]);
  // The third section serves values that round to zero at the first section's decimals: 0.001
  // under "0.00;;nil" prints nil.
  if (sections.size() >= 3 && !sections[2].empty()) {
    const Fixed f = ToFixed(value, first.decMax);
    if (f.integer.empty() && f.fraction.find_first_not_of('0') == std::string::npos)
      return FormatSection(0, ParsePattern(sections[2]), seps, false);
  }
  // Otherwise the first section formats the magnitude and adds the minus sign itself.
  return FormatSection(std::fabs(value), first, seps, value < 0);
}

std::string FormatDateTimeValue(double dateTime, std::string_view f) {
  const platform::DateParts d = platform::DecodeDateTime(dateTime);
  std::string out;
  bool lastWasHour = false;
  const int weekday = platform::DayOfWeek(dateTime);
  // Any am/pm or a/p anywhere in the format puts every h token on the 12-hour clock.
  const bool twelveHour = [&] {
    for (size_t i = 0; i < f.size(); ++i)
      if (StartsWithNoCase(f, i, "am/pm") || StartsWithNoCase(f, i, "a/p")) return true;
    return false;
  }();
  size_t i = 0;
  // Counts the run of `lower` from `i` in either case, so "DD" reads like "dd".
  auto run = [&](char lower) {
    size_t n = 0;
    while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == lower) ++n;
    return n;
  };
  while (i < f.size()) {
    const char c = f[i];
    const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '\'' || c == '"') {
      const size_t end = f.find(c, i + 1);
      out += f.substr(i + 1, (end == std::string_view::npos ? f.size() : end) - i - 1);
      // Steps past the closing quote; an unclosed quote copies the rest of the format.
      i = end == std::string_view::npos ? f.size() : end + 1;
      continue;
    }
    if (StartsWithNoCase(f, i, "am/pm")) {
      // The marker prints as AM/PM, or a/p, by the hour alone, whatever its case in the format.
      out += d.hour < 12 ? "AM" : "PM";
      i += 5;
      continue;
    }
    if (StartsWithNoCase(f, i, "a/p")) {
      out += d.hour < 12 ? "a" : "p";
      i += 3;
      continue;
    }
    size_t n = 1;
    bool hour = false;
    switch (lc) {
      case 'd':
        n = run('d');
        // d and dd give the day, ddd and dddd the weekday name, and five or more the regional
        // short date.
        if (n == 1 || n == 2)
          out += Pad(d.day, static_cast<int>(n));
        else if (n == 3)
          out += kDayShort[weekday];
        else if (n == 4)
          out += kDayLong[weekday];
        else
          out += platform::FormatDateTimePattern(platform::Regional().shortDateFormat, d);
        break;
      case 'm':
        n = run('m');
        // m or mm right after an hour token means minutes: "hh:mm" prints minutes but "hh.mm"
        // prints the month, since only spaces and ':' carry the hour mark forward.
        if (lastWasHour && n <= 2)
          out += Pad(d.minute, static_cast<int>(n));
        else if (n <= 2)
          out += Pad(d.month, static_cast<int>(n));
        else
          out += (n == 3 ? kMonthShort : kMonthLong)[d.month - 1];
        break;
      case 'y':
        n = run('y');
        // y and yy give two digits; any longer run gives four.
        out += n <= 2 ? Pad(d.year % 100, 2) : Pad(d.year, 4);
        break;
      case 'h': {
        n = run('h');
        int h = d.hour;
        // Hours 0 and 12 both print as 12 on the 12-hour clock, and 13 prints as 1.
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
        out += Pad(d.millisecond, n >= 3 ? 3 : 1);
        break;
      case 'c':
        // c consumes a single letter, so "cc" prints the date and time twice.
        out += platform::DateTimeToStr(dateTime);
        break;
      case 't':
        n = run('t');
        // t prints H:mm; tt or longer prints the regional long time format.
        out += platform::FormatDateTimePattern(n >= 2 ? platform::Regional().longTimeFormat
                                                      : std::string("H:mm"),
                                               d);
        break;
      case '/':
        out += DateSeparator();
        break;
      default:
        out += c;
        break;
    }
    // Spaces and ':' leave the mark of a preceding hour in place; any other token clears it, or
    // sets it when it is an h.
    if (lc != ' ' && lc != ':' ) lastWasHour = hour;
    i += n;
  }
  return out;
}

std::string FormatFieldValue(const FieldValue& value, FieldKind kind, std::string_view format,
                             const NumberSeparators& seps) {
  // An empty value prints nothing, and text prints as it is, whatever the format.
  if (std::holds_alternative<std::monostate>(value)) return {};
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* b = std::get_if<bool>(&value)) {
    const std::vector<std::string_view> parts = Sections(format);
    // A boolean uses the first two sections as its true and false texts, so "Yes;No" gives Yes or
    // No; with fewer sections it prints True or False.
    if (parts.size() >= 2) return std::string(*b ? parts[0] : parts[1]);
    return *b ? "True" : "False";
  }
  if (const auto* dt = std::get_if<DateTime>(&value)) {
    if (!format.empty()) return FormatDateTimeValue(dt->value, format);
    return kind == FieldKind::kDate ? platform::DateToStr(dt->value)
                                    : platform::DateTimeToStr(dt->value);
  }
  if (const auto* i = std::get_if<int64_t>(&value)) {
    // Without a format an integer prints in plain digits with no grouping; with one it goes
    // through FormatNumber as a double.
    if (format.empty()) return std::to_string(*i);
    return FormatNumber(static_cast<double>(*i), format, seps);
  }
  const double v = std::get<double>(value);
  // A double in a date or date-time field is read as a date-time number.
  if (kind == FieldKind::kDate || kind == FieldKind::kDateTime) {
    return FormatFieldValue(DateTime{v}, kind, format, seps);
  }
  return FormatNumber(v, format, seps);
}

// Only integer and double zeros count; empty, text, boolean and date values are never zero here.
bool IsZeroValue(const FieldValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return *i == 0;
  if (const auto* d = std::get_if<double>(&value)) return *d == 0;
  return false;
}

}  // namespace engine
