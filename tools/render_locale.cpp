/*
 * Builds platform regional settings from a locale name through QLocale: separators, short date and
 * long time patterns, month and day names, and the page caption words. PatternOf rewrites Qt's
 * format letters into the platform's pattern letters. The caption words come from a small table
 * keyed by language code. Names that map to no language throw, while POSIX-style names and Czech
 * keep the default settings.
 */
#include "tools/render_locale.h"

#include <QLocale>
#include <QString>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace rtm {
namespace {

// The words of "Page 1 of 6" by language (ISO 639-1); English where a
// language is not listed.
struct PageCaptions {
  const char* language;
  const char* page;
  const char* of;
};

// Looked up by the code QLocale::languageToCode gives; a language absent here keeps "Page" and
// "of".
constexpr PageCaptions kPageCaptions[] = {
    {"en", "Page", "of"},       {"cs", "Strana", "z"},       {"sk", "Strana", "z"},
    {"pl", "Strona", "z"},      {"de", "Seite", "von"},      {"fr", "Page", "sur"},
    {"it", "Pagina", "di"},     {"es", "Página", "de"},      {"pt", "Página", "de"},
    {"nl", "Pagina", "van"},    {"ru", "Страница", "из"},    {"uk", "Сторінка", "з"},
    {"hr", "Stranica", "od"},   {"sl", "Stran", "od"},       {"ro", "Pagina", "din"},
};

// A Qt date or time format in the letters of platform::FormatDateTimePattern:
// the time zone dropped, the AM/PM marker as "tt", a lone 'y' the full year.
std::string PatternOf(const QString& qt) {
  std::string in = qt.toStdString(), out;
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    // Every 't' is dropped, which removes Qt's time zone letter.
    if (c == 't') continue;
    if (c == 'A' || c == 'a') {
      out += "tt";
      // Qt's two-letter "AP" or "ap" marker becomes a single "tt", not two.
      if (i + 1 < in.size() && (in[i + 1] == 'P' || in[i + 1] == 'p')) ++i;
    } else if (c == 'y') {
      size_t n = 1;
      while (i + n < in.size() && in[i + n] == 'y') ++n;
      // A run of exactly two 'y' stays "yy"; runs of one, three or four become "yyyy". So "d.M.yy"
      // keeps the short year and "d.M.y" gets the full one.
      out += n == 2 ? "yy" : "yyyy";
      i += n - 1;
    } else {
      out += c;
    }
  }
  // What the zone leaves: "()" and blanks at either end.
  for (const std::string_view left : {"()", " ()", "( )"})
    if (const size_t at = out.find(left); at != std::string::npos) out.erase(at, left.size());
  // Spaces are trimmed only at the ends; a pattern of nothing but spaces gives an empty string.
  const size_t b = out.find_first_not_of(' '), e = out.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
}

bool IsPosixName(std::string_view name) {
  // The "C." prefix test also takes names such as "C.UTF-8".
  return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

}  // namespace

std::string EnvironmentLocaleName() {
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return {};
}

platform::RegionalSettings RegionalSettingsForLocale(const std::string& name) {
  if (IsPosixName(name)) return platform::RegionalSettings::FromEnvironment();
  // Drops the codeset and modifier and turns '-' into '_': "pt-BR.UTF-8" becomes "pt_BR", and
  // "de_DE@euro" becomes "de_DE".
  std::string bare = name.substr(0, name.find_first_of(".@"));
  for (char& c : bare)
    if (c == '-') c = '_';
  const QLocale locale(QString::fromStdString(bare));
  // A language of C after the lookup is taken to mean the name is unknown.
  if (locale.language() == QLocale::C)
    throw std::invalid_argument("unknown locale " + name);
  platform::RegionalSettings s;
  const std::string language = QLocale::languageToCode(locale.language()).toStdString();
  if (language == "cs") return s;  // tiskform's own settings
  const QString point = locale.decimalPoint();
  // Any decimal point other than a comma is stored as '.'.
  s.decimalSeparator = point == QStringLiteral(",") ? ',' : '.';
  s.thousandsSeparator = locale.groupSeparator().toStdString();
  s.shortDateFormat = PatternOf(locale.dateFormat(QLocale::ShortFormat));
  s.longTimeFormat = PatternOf(locale.timeFormat(QLocale::LongFormat));
  for (int m = 1; m <= 12; ++m) {
    s.longMonthNames[static_cast<size_t>(m - 1)] = locale.standaloneMonthName(m).toStdString();
    s.shortMonthNames[static_cast<size_t>(m - 1)] =
        locale.standaloneMonthName(m, QLocale::ShortFormat).toStdString();
  }
  for (int d = 0; d < 7; ++d) {  // Sunday first; Qt counts Monday 1 to Sunday 7
    // Index 0 is Sunday, which Qt numbers 7; indexes 1 to 6 are Monday to Saturday, the same
    // numbers in Qt.
    const int qt = d == 0 ? 7 : d;
    s.longDayNames[static_cast<size_t>(d)] = locale.standaloneDayName(qt).toStdString();
    s.shortDayNames[static_cast<size_t>(d)] =
        locale.standaloneDayName(qt, QLocale::ShortFormat).toStdString();
  }
  s.pageCaption = "Page";
  s.pageOfCaption = "of";
  // The search does not stop at a match; with distinct codes in the table, at most one entry
  // applies.
  for (const PageCaptions& c : kPageCaptions)
    if (language == c.language) {
      s.pageCaption = c.page;
      s.pageOfCaption = c.of;
    }
  return s;
}

}  // namespace rtm
