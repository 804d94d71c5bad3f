/*
 * Holds the process-wide regional settings and the number and date texts built on them. Regional()
 * fills gSettings on first use from FromEnvironment. That starts from Czech defaults, takes the
 * separator and the patterns from the locale (translated by FromStrftime), then
 * TISKFORM_DECIMAL_SEPARATOR; SetRegional replaces the result. Dates are doubles counting days
 * from kEpoch. DecodeDateTime splits them into DateParts for FormatDateTimePattern, and
 * TryStrToDateTime reads them back in pattern order through EncodeDate and EncodeTime.
 */
#include "platform/regional.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/errors.h"

namespace platform {
namespace {

// "%d.%m.%Y" and its kin to our pattern letters.
std::string FromStrftime(const char* fmt, bool time) {
  std::string out;
  // Literal characters are copied and unknown conversions dropped; "%d.%m.%Y" becomes
  // "dd.MM.yyyy", and a '-' or '_' flag gives the unpadded letter.
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    ++p;
    bool noPad = false;
    if (*p == '-' || *p == '_') {
      noPad = true;
      ++p;
    }
    switch (*p) {
      case 'd':
        out += noPad ? "d" : "dd";
        break;
      case 'e':
        out += "d";
        break;
      case 'm':
        out += noPad ? "M" : "MM";
        break;
      case 'Y':
        out += "yyyy";
        break;
      case 'y':
        out += "yy";
        break;
      case 'H':
        out += noPad ? "H" : "HH";
        break;
      case 'k':
        out += "H";
        break;
      case 'I':
        out += noPad ? "h" : "hh";
        break;
      case 'l':
        out += "h";
        break;
      case 'M':
        out += "mm";
        break;
      case 'S':
        out += "ss";
        break;
      case 'p':
        out += "tt";
        break;
      case 'T':
        out += "HH:mm:ss";
        break;
      case 'D':
        out += "MM/dd/yy";
        break;
      case 'F':
        out += "yyyy-MM-dd";
        break;
      // A lone '%' at the end stops here, so the loop never steps past the terminator.
      case '\0':
        return out;
      default:
        break;
    }
  }
  (void)time;
  return out;
}

bool IsRealLocaleName(const char* name) {
  // "C", "POSIX" and "C.*" carry no regional data, so the defaults stay in force.
  if (!name || !*name) return false;
  return std::strcmp(name, "C") != 0 && std::strcmp(name, "POSIX") != 0 &&
         std::strncmp(name, "C.", 2) != 0;
}

const char* EnvLocale(const char* category) {
  // POSIX precedence: LC_ALL, then the category's own variable, then LANG; the first one that is
  // not empty wins.
  for (const char* var : {"LC_ALL", category, "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return nullptr;
}

// The programs run on one thread; the settings are read once and then only
// replaced by SetRegional.
std::optional<RegionalSettings> gSettings;

namespace chrono = std::chrono;

// Day 0 of the date-time numbers.
constexpr chrono::sys_days kEpoch = chrono::year{1899} / chrono::December / 30;
// The calendar shown ends on 1 January of year 1 and about year 10100.
constexpr double kDayLimit = 3e6;
constexpr chrono::sys_days kFirstDay = chrono::year{1} / chrono::January / 1;

}  // namespace

RegionalSettings RegionalSettings::FromEnvironment() {
  RegionalSettings s;
  const char* numeric = EnvLocale("LC_NUMERIC");
  if (IsRealLocaleName(numeric)) {
    if (locale_t loc = ::newlocale(LC_NUMERIC_MASK, numeric, static_cast<locale_t>(0))) {
      const char* radix = ::nl_langinfo_l(RADIXCHAR, loc);
      // Only a single ',' or '.' is taken; any other radix keeps the default.
      if (radix && (radix[0] == ',' || radix[0] == '.') && radix[1] == 0)
        s.decimalSeparator = radix[0];
      ::freelocale(loc);
    }
  }
  const char* time = EnvLocale("LC_TIME");
  if (IsRealLocaleName(time)) {
    if (locale_t loc = ::newlocale(LC_TIME_MASK, time, static_cast<locale_t>(0))) {
      const std::string d = FromStrftime(::nl_langinfo_l(D_FMT, loc), false);
      const std::string t = FromStrftime(::nl_langinfo_l(T_FMT, loc), true);
      // A pattern that translates to nothing keeps the default.
      if (!d.empty()) s.shortDateFormat = d;
      if (!t.empty()) s.longTimeFormat = t;
      ::freelocale(loc);
    }
  }
  // Applied after the locale, so it overrides it; any value other than "," or "." is ignored.
  if (const char* sep = std::getenv("TISKFORM_DECIMAL_SEPARATOR")) {
    if (std::strcmp(sep, ",") == 0 || std::strcmp(sep, ".") == 0) s.decimalSeparator = sep[0];
  }
  return s;
}

char RegionalSettings::DateSeparator() const {
  // Example: "d.M.yyyy" gives '.', "yyyy-MM-dd" gives '-'.
  for (char c : shortDateFormat)
    if (!std::isalpha(static_cast<unsigned char>(c))) return c;
  return '.';
}

const RegionalSettings& Regional() {
  if (!gSettings) gSettings = RegionalSettings::FromEnvironment();
  return *gSettings;
}

void SetRegional(const RegionalSettings& settings) {
  gSettings = settings;
}

std::optional<int64_t> TryStrToInt64(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool neg = false;
  // Blanks are skipped only before the sign. A text that is empty, blank or only a sign gives
  // nullopt.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // The limit is 2^63, the magnitude of INT64_MIN. Checking after each digit keeps v*10+9 below
    // 2^64, so v never wraps.
    if (v > (uint64_t{1} << 63)) return std::nullopt;
  }
  if (!neg && v > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  // Negating in unsigned arithmetic lets 2^63 come out as INT64_MIN.
  return neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

int32_t StrToInt(std::string_view text) {
  const auto v = TryStrToInt64(text);
  if (!v || *v < INT32_MIN || *v > INT32_MAX)
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return static_cast<int32_t>(*v);
}

std::optional<double> TryStrToFloat(std::string_view text, char decimalSeparator) {
  // Blanks around the number are allowed, as the platform's conversion does.
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  // Capping the trimmed text at 64 characters keeps buf within its 72 bytes, since each input
  // character adds at most one.
  if (b == e || e - b > 64) return std::nullopt;
  // Copied with '.' as the separator for from_chars, which knows no locale.
  char buf[72];
  size_t n = 0;
  size_t i = b;
  // A '+' is dropped because from_chars does not accept it.
  if (text[i] == '+') {
    ++i;
  } else if (text[i] == '-') {
    buf[n++] = '-';
    ++i;
  }
  bool digits = false, sep = false;
  for (; i < e; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      buf[n++] = c;
      digits = true;
    } else if (c == decimalSeparator && !sep) {
      buf[n++] = '.';
      sep = true;
    } else {
      break;
    }
  }
  if (!digits) return std::nullopt;
  if (i < e && (text[i] == 'e' || text[i] == 'E')) {
    buf[n++] = 'e';
    ++i;
    if (i < e && (text[i] == '+' || text[i] == '-')) {
      if (text[i] == '-') buf[n++] = '-';
      ++i;
    }
    bool expDigits = false;
    for (; i < e && text[i] >= '0' && text[i] <= '9'; ++i) {
      buf[n++] = text[i];
      expDigits = true;
    }
    if (!expDigits) return std::nullopt;
  }
  if (i != e) return std::nullopt;
  double v = 0;
  const auto r = std::from_chars(buf, buf + n, v);
  // Out-of-range exponents come back as an error code, and the isfinite test covers anything
  // infinite.
  if (r.ec != std::errc() || r.ptr != buf + n || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string FloatToStrGeneral(double value, int precision, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  if (precision < 1) precision = 1;
  if (precision > 17) precision = 17;
  // Whole numbers that fit the precision are their digits (most payroll values).
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    const long long whole = static_cast<long long>(value);
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, whole);
    const int count = static_cast<int>(r.ptr - digits) - (whole < 0 ? 1 : 0);
    if (count <= precision) return std::string(digits, r.ptr);
  }
  char buf[64];
  // With precision-1 fraction digits, scientific form rounds to exactly `precision` significant
  // digits. The last byte is kept free for the terminator.
  const auto res =
      std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, precision - 1);
  *res.ptr = '\0';
  // buf: [-]d.ddddde[+-]xx; the significant digits without trailing zeros.
  char digits[24];
  int n = 0;
  const char* p = buf;
  const bool neg = *p == '-';
  if (neg) ++p;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits[n++] = *p;
  const int exp10 = std::atoi(p + 1);
  while (n > 1 && digits[n - 1] == '0') --n;

  char out[64];
  int o = 0;
  if (neg) out[o++] = '-';
  // Example: 12345 at precision 3 rounds to digits "123" with exp10 4, so it prints "1,23E4".
  if (exp10 < -5 || exp10 >= precision) {
    out[o++] = digits[0];
    if (n > 1) {
      out[o++] = decimalSeparator;
      for (int i = 1; i < n; ++i) out[o++] = digits[i];
    }
    o += std::snprintf(out + o, sizeof out - static_cast<size_t>(o), "E%d", exp10);
  } else if (exp10 < 0) {
    out[o++] = '0';
    out[o++] = decimalSeparator;
    for (int i = 0; i < -exp10 - 1; ++i) out[o++] = '0';
    for (int i = 0; i < n; ++i) out[o++] = digits[i];
  } else {
    // Example: 123.45 gives digits "12345" and exp10 2, so three integer digits print as "123,45".
    const int intDigits = exp10 + 1;
    for (int i = 0; i < intDigits; ++i) out[o++] = i < n ? digits[i] : '0';
    if (n > intDigits) {
      out[o++] = decimalSeparator;
      for (int i = intDigits; i < n; ++i) out[o++] = digits[i];
    }
  }
  return std::string(out, static_cast<size_t>(o));
}

DateParts DecodeDateTime(double value) {
  DateParts parts;
  // Non-finite or out-of-range values give the default parts, 30 December 1899 at midnight.
  if (!std::isfinite(value) || std::fabs(value) > kDayLimit) return parts;
  // The whole part is the day, also below zero; the fraction the time of day
  // forward from midnight either way.
  double whole = std::trunc(value);
  int64_t ms = std::llround(std::fabs(value - whole) * 86400000.0);
  // Rounding to milliseconds can reach a whole day, which is carried into the day away from zero.
  // Example: -1.25 reads as day -1 at 6:00.
  if (ms >= 86400000) {
    ms -= 86400000;
    whole += value < 0 ? -1 : 1;
  }
  const chrono::sys_days day =
      std::max(kEpoch + chrono::days{static_cast<int64_t>(whole)}, kFirstDay);
  const chrono::year_month_day date{day};
  parts.year = static_cast<int>(date.year());
  parts.month = static_cast<int>(static_cast<unsigned>(date.month()));
  parts.day = static_cast<int>(static_cast<unsigned>(date.day()));
  const chrono::hh_mm_ss time{chrono::milliseconds{ms}};
  parts.hour = static_cast<int>(time.hours().count());
  parts.minute = static_cast<int>(time.minutes().count());
  parts.second = static_cast<int>(time.seconds().count());
  parts.millisecond = static_cast<int>(time.subseconds().count());
  return parts;
}

int DayOfWeek(double value) {
  // Day 0 was a Saturday; the week turns every seven days, whatever the year.
  if (!std::isfinite(value) || std::fabs(value) >= 9e18) value = 0;
  // floor, not trunc, so a negative fraction still falls on the day below it.
  const int64_t day = static_cast<int64_t>(std::floor(value));
  // +7 turns a negative remainder positive. Day 0 gives 6 (Saturday), day 1 gives 0 (Sunday), day
  // -1 gives 5 (Friday).
  return static_cast<int>(((day % 7) + 7 + 6) % 7);
}

std::optional<double> EncodeDate(int year, int month, int day) {
  // Checked before the calendar types see them: they keep a month and a day
  // in a byte, so that 257 would read as 1.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
    return std::nullopt;
  const chrono::year_month_day date{chrono::year{year}, chrono::month{static_cast<unsigned>(month)},
                                    chrono::day{static_cast<unsigned>(day)}};
  // ok() refuses days the month lacks, such as 31 April or 29 February outside a leap year.
  if (!date.ok()) return std::nullopt;
  // Example: 1 January 1970 gives 25569.
  return static_cast<double>((chrono::sys_days{date} - kEpoch).count());
}

double EncodeTime(int hour, int minute, int second, int millisecond) {
  // The fraction of a day, with no range check: 12:00 gives 0.5 and 36:00 gives 1.5.
  return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
}

std::string FormatDateTimePattern(std::string_view pattern, const DateParts& d) {
  std::string out;
  size_t i = 0;
  auto run = [&](char c) {
    // Counts the run of the same letter from i, so each run is read as one field and then skipped
    // whole.
    size_t n = 0;
    while (i + n < pattern.size() && pattern[i + n] == c) ++n;
    return n;
  };
  auto num = [&](int v, size_t width) {
    std::string s = std::to_string(v);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    out += s;
  };
  while (i < pattern.size()) {
    const char c = pattern[i];
    size_t n = 1;
    switch (c) {
      case 'd':
        n = run('d');
        num(d.day, n >= 2 ? 2 : 1);
        break;
      case 'M':
        n = run('M');
        num(d.month, n >= 2 ? 2 : 1);
        break;
      case 'y':
        n = run('y');
        // Three or more 'y' print four digits; one or two print the year modulo 100, padded to
        // two.
        if (n >= 3)
          num(d.year, 4);
        else
          num(d.year % 100, 2);
        break;
      case 'H':
        n = run('H');
        num(d.hour, n >= 2 ? 2 : 1);
        break;
      case 'h': {
        n = run('h');
        // 12-hour clock: hour 0 prints 12 and hour 13 prints 1.
        int h = d.hour % 12;
        num(h == 0 ? 12 : h, n >= 2 ? 2 : 1);
        break;
      }
      case 'm':
        n = run('m');
        num(d.minute, n >= 2 ? 2 : 1);
        break;
      case 's':
        n = run('s');
        num(d.second, n >= 2 ? 2 : 1);
        break;
      case 't':
        // A run of 't' of any length prints AM or PM once.
        n = run('t');
        out += d.hour < 12 ? "AM" : "PM";
        break;
      default:
        out += c;
        break;
    }
    i += n;
  }
  return out;
}

std::string DateToStr(double value) {
  return FormatDateTimePattern(Regional().shortDateFormat, DecodeDateTime(value));
}

std::string DateTimeToStr(double value) {
  const DateParts d = DecodeDateTime(value);
  std::string s = FormatDateTimePattern(Regional().shortDateFormat, d);
  // Milliseconds alone do not add the time.
  if (d.hour || d.minute || d.second) {
    // Two appends: " " + text draws a false -Wrestrict from GCC 12 at -O3.
    s += ' ';
    s += FormatDateTimePattern(Regional().longTimeFormat, d);
  }
  return s;
}

std::optional<double> TryStrToDateTime(std::string_view text) {
  // Numbers in the order of the short date pattern, then an optional H:mm[:ss].
  std::vector<int> nums;
  std::vector<int> widths;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  auto readNum = [&](int& v, int& w) {
    size_t st = i;
    v = 0;
    // At most nine digits per number, so v cannot overflow an int.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - st < 9)
      v = v * 10 + (text[i++] - '0');
    w = static_cast<int>(i - st);
    return w > 0;
  };
  int v, w;
  for (int k = 0; k < 3; ++k) {
    if (!readNum(v, w)) return std::nullopt;
    nums.push_back(v);
    widths.push_back(w);
    if (k < 2) {
      // Any of '.', '/' and '-' separates the date, whatever the pattern uses.
      if (i >= text.size() || (text[i] != '.' && text[i] != '/' && text[i] != '-'))
        return std::nullopt;
      ++i;
      while (i < text.size() && text[i] == ' ') ++i;
    }
  }
  // Order of day, month and year as the pattern has them.
  const std::string& pat = Regional().shortDateFormat;
  std::string order;
  // Each letter's first occurrence fixes the order, so "dd.MM.yyyy" gives "dMy". A pattern lacking
  // a letter falls back to day, month, year.
  for (char c : pat)
    if ((c == 'd' || c == 'M' || c == 'y') && order.find(c) == std::string::npos) order += c;
  if (order.size() != 3) order = "dMy";
  int day = 0, month = 0, year = 0, yearWidth = 4;
  for (int k = 0; k < 3; ++k) {
    if (order[k] == 'd') day = nums[k];
    if (order[k] == 'M') month = nums[k];
    if (order[k] == 'y') {
      year = nums[k];
      yearWidth = widths[k];
    }
  }
  // Years written with one or two digits use a pivot at 50: "49" is 2049 and "50" is 1950.
  if (yearWidth <= 2) year += year < 50 ? 2000 : 1900;
  auto date = EncodeDate(year, month, day);
  if (!date) return std::nullopt;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return date;
  int h, mi = 0, s = 0;
  // The hour and minutes are required; the seconds are optional.
  if (!readNum(h, w) || i >= text.size() || text[i] != ':') return std::nullopt;
  ++i;
  if (!readNum(mi, w)) return std::nullopt;
  if (i < text.size() && text[i] == ':') {
    ++i;
    if (!readNum(s, w)) return std::nullopt;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  const double t = EncodeTime(h, mi, s, 0);
  // For days below zero the time is subtracted, so that DecodeDateTime, which reads the fraction's
  // magnitude, gets it back. Example: day -1 at 6:00 gives -1.25.
  return *date >= 0 ? *date + t : *date - t;
}

}  // namespace platform
