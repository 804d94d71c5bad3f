#include "engine/display_format.h"

#include <gtest/gtest.h>

#include "platform/regional.h"

namespace {

using namespace engine;

const NumberSeparators kCzech{',', "\xC2\xA0"};
const NumberSeparators kEnglish{'.', ","};
#define NBSP "\xC2\xA0"

TEST(DisplayFormat, Numbers) {
  struct Case {
    double value;
    const char* format;
    const char* czech;
    const char* english;
  } cases[] = {
      {1234.5, "#,0.00", "1" NBSP "234,50", "1,234.50"},
      {-1234567.891, "#,0.00", "-1" NBSP "234" NBSP "567,89", "-1,234,567.89"},
      {0, "#,0.00", "0,00", "0.00"},
      {999.999, "#,##0", "1" NBSP "000", "1,000"},
      {12, "#,##0", "12", "12"},
      {-5.5, "0.00;-0.00", "-5,50", "-5.50"},
      {-5.5, "0.00;(0.00)", "(5,50)", "(5.50)"},
      {0, "0.00;-0.00;'nula'", "nula", "nula"},
      {0.004, "0.00;-0.00;-", "-", "-"},
      {2.5, "0", "3", "3"},
      {-2.5, "0", "-3", "-3"},
      {2.675, "0.00", "2,68", "2.68"},  // as it reads, not as the binary value rounds
      {-0.001, "0.00", "0,00", "0.00"},  // no minus sign on a zero
      {0.5, "#.##", ",5", ".5"},
      {1.5, "0.0#", "1,5", "1.5"},
      {1.555, "0.0#", "1,56", "1.56"},
      {1234.5, "#,##0.00 Kč", "1" NBSP "234,50 Kč", "1,234.50 Kč"},
      {42, "\"č. \"000", "č. 042", "č. 042"},
      {1e15, "#,0", "1" NBSP "000" NBSP "000" NBSP "000" NBSP "000" NBSP "000",
       "1,000,000,000,000,000"},
      {3.25, "", "3,25", "3.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
    EXPECT_EQ(FormatNumber(c.value, c.format, kCzech), c.czech);
    EXPECT_EQ(FormatNumber(c.value, c.format, kEnglish), c.english);
  }
}

TEST(DisplayFormat, Dates) {
  platform::SetRegional(platform::RegionalSettings{});
  // 5 March 2024 14:07:09.025, a Tuesday.
  const double when = *platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(14, 7, 9, 25);
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"dd.mm.yyyy", "05.03.2024"},
      {"d.m.yyyy", "5.3.2024"},
      {"d.m.yy", "5.3.24"},
      {"hh:nn", "14:07"},
      {"hh:mm", "14:07"},  // mm after an hour is minutes
      {"h:nn:ss.zzz", "14:07:09.025"},
      {"dd/mm/yyyy", "05.03.2024"},  // '/' is the regional date separator
      {"dddd d. mmmm yyyy", "úterý 5. březen 2024"},
      {"ddd d.mmm", "út 5.bře"},
      {"ddddd", "5.3.2024"},
      {"c", "5.3.2024 14:07:09"},
      {"hh:nn am/pm", "02:07 PM"},
      {"'den' d", "den 5"},
      {"DD.MM.YYYY", "05.03.2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatDateTimeValue(when, c.format), c.expected);
  }
}

TEST(DisplayFormat, FieldValues) {
  platform::SetRegional(platform::RegionalSettings{});
  const double day = *platform::EncodeDate(2024, 3, 5);
  struct Case {
    const char* name;
    FieldValue value;
    FieldKind kind;
    const char* format;
    const char* expected;
  } cases[] = {
      {"null", FieldValue{}, FieldKind::kFloat, "0.00", ""},
      {"text as is", std::string("Čapek"), FieldKind::kText, "0.00", "Čapek"},
      {"integer", int64_t{-42}, FieldKind::kInteger, "", "-42"},
      {"integer formatted", int64_t{1234}, FieldKind::kInteger, "#,##0", "1" NBSP "234"},
      {"float general", 0.1 + 0.2, FieldKind::kFloat, "", "0,3"},
      {"currency general", 12.5, FieldKind::kCurrency, "", "12,5"},
      {"date", DateTime{day}, FieldKind::kDate, "", "5.3.2024"},
      {"date-time at midnight", DateTime{day}, FieldKind::kDateTime, "", "5.3.2024"},
      {"date-time", DateTime{day + 0.5}, FieldKind::kDateTime, "", "5.3.2024 12:00:00"},
      {"date formatted", DateTime{day}, FieldKind::kDate, "dd.mm.yyyy", "05.03.2024"},
      {"boolean", true, FieldKind::kBoolean, "", "True"},
      {"boolean sections", false, FieldKind::kBoolean, "Ano;Ne", "Ne"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatFieldValue(c.value, c.kind, c.format, kCzech), c.expected);
  }
  EXPECT_TRUE(IsZeroValue(int64_t{0}));
  EXPECT_TRUE(IsZeroValue(0.0));
  EXPECT_FALSE(IsZeroValue(FieldValue{}));
  EXPECT_FALSE(IsZeroValue(std::string("0")));
}

}  // namespace
