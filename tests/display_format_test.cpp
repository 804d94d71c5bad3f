/*
 * Checks number, date, field-value and text-mask formatting against fixed texts. Each number case
 * is formatted twice, once with Czech and once with English separators. The date, field and mask
 * tests first set a default-constructed RegionalSettings, because the expected separators and day
 * and month names depend on it. Masks are checked both for recognition by IsTextMask and for their
 * output. The last test bounds how long the output of a huge format can get.
 */
#include "engine/layout/display_format.h"

#include <gtest/gtest.h>

#include "engine/layout/text_mask.h"
#include "platform/regional.h"

namespace {

using namespace engine;

// Czech separators: a decimal comma and a grouping string with the same bytes as NBSP below, so
// the expected Czech texts splice NBSP in wherever a group break falls.
const NumberSeparators kCzech{',', "\xC2\xA0"};
// English separators: a decimal point and a comma between groups.
const NumberSeparators kEnglish{'.', ","};
#define NBSP "\xC2\xA0"

// Sections split on ';' give the positive, negative and zero forms. With "0.00;(0.00)" the value
// -5.5 takes the second section and prints (5,50) with no sign. A value is rounded to the format's
// places before grouping: 999.999 under "#,##0" becomes 1000 and prints as 1 000. Halves go away
// from zero, so 2.5 gives 3 and -2.5 gives -3.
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
      // ',' asks for grouping wherever it stands and never prints itself.
      {12108.79, "#0.00,", "12" NBSP "108,79", "12,108.79"},
      {1234.5, "###,###.#0", "1" NBSP "234,50", "1,234.50"},
      {0.5, "###,###.#0", ",50", ".50"},
      {1234, ",##0.00", "1" NBSP "234,00", "1,234.00"},
      {1234567.891, "R #,###,##0.00", "R 1" NBSP "234" NBSP "567,89", "R 1,234,567.89"},
      {-1234.5, "R #,###,##0.00", "-R 1" NBSP "234,50", "-R 1,234.50"},
      {-1234.5, "$#,0.00;-$#,0.00", "-$1" NBSP "234,50", "-$1,234.50"},
      {5, "Hal #,#", "Hal 5", "Hal 5"},
      {0, "#,#;(#,#);-", "-", "-"},
      {-1234, "#,#;(#,#);-", "(1" NBSP "234)", "(1,234)"},
      {0.5, "#00.00%", "00,50%", "00.50%"},
      {-5, "0;;'nic'", "-5", "-5"},  // an empty negative section: the first, signed
      // Literals between placeholders print in place once a digit has.
      {1234, "00-00", "12-34", "12-34"},
      {5, "00-00", "00-05", "00-05"},
      {12345, "00-00", "123-45", "123-45"},
      {5, "##-##", "5", "5"},
      {7, "'č.'0' ks'", "č.7 ks", "č.7 ks"},
      // A text mask formats the number's digits.
      {5551234567, "999 999 9999;0;", "555 123 4567", "555 123 4567"},
  };
  for (const Case& c : cases) {
    // std::to_string prints a double with six decimals, so a failing case is traced as, for
    // example, "#,0.00 1234.500000".
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
    EXPECT_EQ(FormatNumber(c.value, c.format, kCzech), c.czech);
    EXPECT_EQ(FormatNumber(c.value, c.format, kEnglish), c.english);
  }
}

// The expected day names, month names and the '.' that a '/' turns into come from the default
// regional settings set here. The date and the time of day are added into one double.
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
  // Every format is applied to the same instant. "hh:nn am/pm" shows hour 14 as 02 followed by PM,
  // and the upper-case "DD.MM.YYYY" reads the same as lower case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatDateTimeValue(when, c.format), c.expected);
  }
}

// A null value prints empty whatever the format, and a text value ignores a number format but does
// go through a text mask. A float with no format prints 0.1 + 0.2 as 0,3. A date-time at exactly
// midnight prints only the date, and half a day later it adds 12:00:00. A boolean format's two
// sections are picked by value, so false takes the second.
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
      {"text through a mask", std::string("01310100"), FieldKind::kText, "99\\.999\\-999;0;_",
       "01.310-100"},
      {"text under a number format", std::string("1234"), FieldKind::kText, "#,##0.00", "1234"},
      {"integer through a mask", int64_t{12345678000195}, FieldKind::kInteger,
       "99\\.999\\.999\\/9999\\-99;0;_", "12.345.678/0001-95"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatFieldValue(c.value, c.kind, c.format, kCzech), c.expected);
  }
  // Only a numeric zero counts: an integer or a double 0 does, while a null value and the text "0"
  // do not.
  EXPECT_TRUE(IsZeroValue(int64_t{0}));
  EXPECT_TRUE(IsZeroValue(0.0));
  EXPECT_FALSE(IsZeroValue(FieldValue{}));
  EXPECT_FALSE(IsZeroValue(std::string("0")));
}

// A mask's third ';' section gives the character for positions the text leaves empty: '_' here, a
// space when the section is empty, and '_' when there is no third section. Input that already
// holds the literals comes out unchanged. Input longer than the pattern keeps its extra
// characters, and '>' or '<' switches the case of the letters after it.
TEST(DisplayFormat, TextMasks) {
  platform::SetRegional(platform::RegionalSettings{});
  struct Case {
    const char* text;
    const char* mask;
    const char* expected;
  } cases[] = {
      {"01310100", "99\\.999\\-999;0;_", "01.310-100"},
      {"01.310-100", "99\\.999\\-999;0;_", "01.310-100"},  // literals already stored
      {"01310100", "99\\.999-999;0;_", "01.310-100"},        // '-' literal unescaped too
      {"12345678000195", "99\\.999\\.999\\/9999\\-99;0;_", "12.345.678/0001-95"},
      {"01133334444", "\\(999\\)9999\\-9999;0;_", "(011)3333-4444"},
      {"0123", "99\\.999\\-999;0;_", "01.23_-___"},   // short: the blank character
      {"555", "999 999 9999;0;", "555         "},         // an empty third section: blanks
      {"555", "999-999;0", "555-___"},                      // no third section: '_'
      {"12345678901", "99\\.999\\-999;0;_", "12.345-678901"},  // nothing lost
      {"", "99\\.999\\-999;0;_", ""},
      {"abc", ">LLL;0;_", "ABC"},
      {"ABc", "<LL>L;0;_", "abC"},
      {"čapek", ">ccccc;0;_", "čAPEK"},  // whole UTF-8 characters; case only for ASCII
      {"1203", "99/99;0;_", "12.03"},    // '/' the regional date separator
      {"12", "9\\;9;1", "1;2"},          // an escaped ';' is no section
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " " + c.text);
    EXPECT_TRUE(IsTextMask(c.mask));
    EXPECT_EQ(FormatMaskText(c.text, c.mask), c.expected);
  }
  // Number formats with sections, a date format, a quoted digit and "00000;0;_", which does have
  // three sections, must all be refused as masks.
  for (const char* notMask : {"#,0.00;-#,0.00", "#,#;(#,#);-", "dd/mm/yyyy", "'9'0", "0;0", "Hal #,#", "00000;0;_"})
    EXPECT_FALSE(IsTextMask(notMask)) << notMask;
}

// A display format is read only so far: a template with a format of a
// million zeros prints a bounded text, once per record, not a megabyte.
TEST(DisplayFormat, HugeFormatsAreBounded) {
  // A million '0' placeholders must still give at most twice kMaxDisplayFormatLength bytes, both
  // when formatted directly and through FormatFieldValue.
  const std::string zeros(1'000'000, '0');
  EXPECT_LE(FormatNumber(5, zeros, kCzech).size(), kMaxDisplayFormatLength * 2);
  EXPECT_LE(FormatFieldValue(int64_t{5}, FieldKind::kInteger, zeros, kCzech).size(),
            kMaxDisplayFormatLength * 2);
  // Repeats "dddd" 250,000 times to reach a million characters, and each repetition asks for a
  // full day name.
  const std::string days = [] {
    std::string s;
    while (s.size() < 1'000'000) s += "dddd";
    return s;
  }();
  EXPECT_LE(FormatDateTimeValue(45000, days).size(), kMaxDisplayFormatLength * 4);
  // A million '9' positions against one digit of text would leave 999,999 positions to fill with
  // '_'.
  const std::string mask = std::string(1'000'000, '9') + ";0;_";
  EXPECT_LE(FormatFieldValue(std::string("1"), FieldKind::kText, mask, kCzech).size(),
            kMaxDisplayFormatLength * 2);
}

}  // namespace
