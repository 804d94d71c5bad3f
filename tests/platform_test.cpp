/*
 * Checks the platform layer against fixed expectations and against the system's iconv. It covers
 * the Windows-1250, CP852 and other single-byte code pages, UTF-8 reading and writing, ASCII and
 * Windows-1250 case folding, and the case-insensitive mapping of Windows-style paths onto real
 * files. It also covers regional defaults, the print moment from SOURCE_DATE_EPOCH, number and
 * date texts, and CSV cells. The tests that need iconv skip themselves when the shell cannot find
 * the command. Several tests set process environment variables, and `Dates.CalendarAndTexts`
 * installs default regional settings before it formats dates.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <tuple>
#include <vector>

#include "platform/ascii.h"
#include "platform/code_pages.h"
#include "platform/cp852.h"
#include "platform/csv.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/print_time.h"
#include "platform/regional.h"
#include "platform/utf8.h"
#include "platform/win1250.h"
#include "test_util.h"

using namespace platform;

namespace {

// The system's iconv is an independent reading of the published mapping.
std::string Iconv(unsigned char byte) {
  // Writes the single byte to a file and runs iconv on it in a shell. Standard error is discarded.
  testutil::TempDir dir;
  testutil::WriteFile(dir / "in", std::string(1, static_cast<char>(byte)));
  const std::string cmd =
      "iconv -f CP1250 -t UTF-8 " + (dir / "in") + " > " + (dir / "out") + " 2>/dev/null";
  // A failing iconv yields an empty string, so that byte's comparison fails instead of the test
  // stopping.
  if (std::system(cmd.c_str()) != 0) return "";
  return testutil::ReadFile(dir / "out");
}

// `bytes` converted by the system's iconv from `codePage`; empty on failure.
std::string IconvFrom(const std::string& codePage, const std::string& bytes) {
  // Same as `Iconv`, but for a whole byte string and any page name iconv accepts, such as
  // "CP1251".
  testutil::TempDir dir;
  testutil::WriteFile(dir / "in", bytes);
  const std::string cmd =
      "iconv -f " + codePage + " -t UTF-8 " + (dir / "in") + " > " + (dir / "out") + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return "";
  return testutil::ReadFile(dir / "out");
}

}  // namespace

TEST(Win1250, EveryByteMatchesThePublishedMapping) {
  if (std::system("command -v iconv >/dev/null") != 0) GTEST_SKIP() << "no iconv";
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string mine = Win1250ToUtf8(std::string(1, static_cast<char>(b)));
    // These five bytes have no character in the converter's table: each must come out as U+FFFD
    // (EF BF BD) and is neither compared with iconv nor round-tripped.
    if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) {
      EXPECT_EQ(mine, "\xEF\xBF\xBD");
      continue;
    }
    // Every other byte must agree with iconv and convert back to itself, so the table is
    // one-to-one over the assigned bytes.
    EXPECT_EQ(mine, Iconv(static_cast<unsigned char>(b)));
    EXPECT_EQ(Utf8ToWin1250(mine), std::string(1, static_cast<char>(b)));
  }
}

TEST(Win1250, Utf8ToWin1250ReplacesWhatTheCodePageLacks) {
  // One '?' per code point: the truncated lead byte C3 gives one, and the four-byte emoji gives
  // one, not four.
  EXPECT_EQ(Utf8ToWin1250("a\xD0\x96z"), "a?z");        // Cyrillic Zhe
  EXPECT_EQ(Utf8ToWin1250("\xC3"), "?");                // cut short
  EXPECT_EQ(Utf8ToWin1250("\xF0\x9F\x98\x80!"), "?!");  // outside the BMP
}

TEST(Utf8, NextCodePointTakesWellFormedCharactersOnly) {
  const struct {
    std::string text;
    std::vector<char32_t> expected;
  } cases[] = {
      {"aŠ€😀", {'a', 0x160, 0x20AC, 0x1F600}},
      {"\x80x", {0xFFFD, 'x'}},                   // a stray continuation byte
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // an overlong '/'
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate
      {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // beyond U+10FFFF
      {"\xC5", {0xFFFD}},                         // cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<char32_t> got;
    // The loop ends only because `NextCodePoint` moves `at` forward by at least one byte on any
    // input. A malformed sequence yields one U+FFFD per byte it consumes, for example two for the
    // overlong C0 AF.
    for (size_t at = 0; at < c.text.size();) got.push_back(platform::NextCodePoint(c.text, at));
    EXPECT_EQ(got, c.expected);
  }
  // The DOS code page has the Czech letters, and no euro.
  EXPECT_EQ(platform::Utf8ToCp852("Šedivý Jiří €"), "\xE6" "ediv\xEC Ji\xFD\xA1 ?");
}

TEST(Utf8, SequencesAreMeasuredValidatedAndWrittenAlike) {
  const struct {
    std::string text;
    // A length of 0 means no well-formed sequence starts at byte 0, as in the overlong, surrogate
    // and truncated cases below.
    size_t length;  // of the sequence at 0; 0: none begins there
  } cases[] = {
      {"a", 1},           {"\xC5\xA0", 2},         {"\xE2\x82\xAC", 3},    {"\xF0\x9F\x98\x80", 4},
      {"\xC1\xBF", 0},    // overlong
      {"\xE0\x9F\xBF", 0}, {"\xF0\x8F\xBF\xBF", 0},  // overlong
      {"\xED\xA0\x80", 0},                            // a surrogate
      {"\xF5\x80\x80\x80", 0}, {"\xFF", 0},            // no lead byte
      {"\xE2\x82", 0}, {"\xE2\x82x", 0},              // cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // `Utf8SequenceLength` reports 0 for malformed input. `Utf8CharLength` never goes below 1, so
    // a scanner always advances. A text is valid only when it is exactly one well-formed sequence.
    EXPECT_EQ(Utf8SequenceLength(c.text, 0), c.length);
    EXPECT_EQ(Utf8CharLength(c.text, 0), c.length ? c.length : 1);
    EXPECT_EQ(IsValidUtf8(c.text), c.length == c.text.size());
    if (c.length) {
      size_t at = 0;
      std::string again;
      // Decoding and re-encoding each well-formed case must give back the same bytes.
      AppendUtf8(again, NextCodePoint(c.text, at));
      EXPECT_EQ(again, c.text);
    }
  }
  // Š(2) a r €(3) 😀(4) come to 11 bytes and 5 characters.
  EXPECT_EQ(CountCharacters("\xC5\xA0" "ar\xE2\x82\xAC\xF0\x9F\x98\x80"), 5u);
  // C5 is cut short by 'a' and counts as one character, then 'a', then the stray 80 as one more:
  // 3.
  EXPECT_EQ(CountCharacters("\xC5" "a\x80"), 3u);  // cut short and stray: one each, as read
  // "Ša\x80b": Š takes bytes 0–1, 'a' byte 2, the stray 80 byte 3, so character 3 ('b') starts at
  // byte 4.
  EXPECT_EQ(ByteOfCharacter("\xC5\xA0" "a\x80" "b", 3), 4u);
  // An index past the last character clamps to the text's size.
  EXPECT_EQ(ByteOfCharacter("ab", 7), 2u);
  // What UTF-8 cannot carry is written as U+FFFD.
  for (char32_t code : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    // Surrogates and values above U+10FFFF cannot be written in UTF-8 and come out as the
    // replacement character.
    std::string out;
    AppendUtf8(out, code);
    EXPECT_EQ(out, "\xEF\xBF\xBD");
  }
}

TEST(CodePages, EveryAssignedByteMatchesThePublishedMapping) {
  if (std::system("command -v iconv >/dev/null") != 0) GTEST_SKIP() << "no iconv";
  // For each page, every high byte that has a character is sent to iconv in one batch, and the
  // whole result is compared at once.
  for (int page : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874}) {
    SCOPED_TRACE(page);
    std::string bytes, mine;
    for (int b = 0x80; b < 0x100; ++b) {
      const char32_t code = CodePageToCodePoint(page, static_cast<unsigned char>(b));
      // Bytes with no character in a page's table are left out, so iconv is never asked about
      // them.
      if (code == kReplacementCharacter) continue;
      // Spaced, so that iconv composes no combining mark with its letter.
      bytes += {static_cast<char>(b), ' '};
      AppendUtf8(mine, code);
      mine += ' ';
    }
    // Each entry adds two bytes, so more than 180 means at least 91 of the 128 high bytes have
    // characters. This guards against a nearly empty table passing.
    EXPECT_GT(bytes.size(), 180u);
    EXPECT_EQ(mine, IconvFrom("CP" + std::to_string(page), bytes));
  }
  // The charsets and script suffixes that choose a page.
  EXPECT_EQ(CodePageOfCharset(*CharsetFromName("russian_charset")), 1251);
  bool exact = true;
  // `exact` reports whether the page really covers the charset. Charset 128 has no table, falls
  // back to 1252 and clears the flag.
  EXPECT_EQ(CodePageOfCharset(128, &exact), 1252);  // Shift-JIS: no table
  EXPECT_FALSE(exact);
  // A script suffix at the end of a font name chooses the page, even with a trailing blank. A name
  // with no suffix chooses none.
  EXPECT_EQ(CodePageOfFontName("Times New Roman cyr "), 1251);
  EXPECT_EQ(CodePageOfFontName("Arial"), std::nullopt);
}

TEST(Ascii, ComparesAsciiLettersOnlyWithoutCase) {
  EXPECT_TRUE(SameAscii("DEFAULT_Charset", "default_charset"));
  EXPECT_FALSE(SameAscii("a", "ab"));
  // 0x40 and 0x60 differ only in the case bit, yet only A–Z and a–z fold.
  EXPECT_FALSE(SameAscii("@", "`"));             // differ by the case bit, but no letters
  // Bytes above 0x7F are compared exactly, even when they are a case pair in Windows-1250.
  EXPECT_FALSE(SameAscii("\xC1", "\xE1"));       // Á and á in Windows-1250: not ASCII
  EXPECT_TRUE(StartsWithAscii("AM/PM", "am/"));
  EXPECT_TRUE(EndsWithAscii("report.PDF", ".pdf"));
  // A text shorter than the suffix never ends with it.
  EXPECT_FALSE(EndsWithAscii("df", ".pdf"));
  EXPECT_EQ(LowerAscii("Arial CE \xC1"), "arial ce \xC1");
}

TEST(Win1250, AnsiUpperCaseCoversTheLetterSet) {
  const std::string lower = Utf8ToWin1250("áčďéěíňóřšťúůýžľĺŕôäöüłąęśźżćńőűăşţîâçë abcz");
  const std::string upper = Utf8ToWin1250("ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽĽĹŔÔÄÖÜŁĄĘŚŹŻĆŃŐŰĂŞŢÎÂÇË ABCZ");
  // Upper-casing works on Windows-1250 bytes, so both texts are converted first. Upper-casing an
  // already upper-case text changes nothing.
  EXPECT_EQ(AnsiUpperCase(lower), upper);
  EXPECT_EQ(AnsiUpperCase(upper), upper);
  // No capital: sharp s, division sign, micro sign, dot above.
  EXPECT_EQ(AnsiUpperCase("\xDF\xF7\xB5\xFF"), "\xDF\xF7\xB5\xFF");
  // `AnsiSameText` compares with the same Windows-1250 case folding.
  EXPECT_TRUE(AnsiSameText(Utf8ToWin1250("Příjmení"), Utf8ToWin1250("PŘÍJMENÍ")));
}

TEST(Paths, ResolvesCaseInsensitivelyFolderByFolder) {
  testutil::TempDir dir;
  std::filesystem::create_directories(dir / "Data/Sub");
  testutil::WriteFile(dir / "Data/Sub/File.txt", "x");
  // The whole temp path is upper-cased, so even the temp folder's own components must be found by
  // case-insensitive matching.
  const std::string up = AnsiUpperCase(Utf8ToWin1250(dir.path()));
  // The temp folder itself may be upper-cased too: everything below is found.
  EXPECT_EQ(ResolvePath(Utf8ToWin1250(dir.path()) + "\\DATA\\sub\\FILE.TXT"),
            dir / "Data/Sub/File.txt");
  // Forward slashes are accepted as separators as well as backslashes.
  EXPECT_TRUE(FileExists(up + "/DATA/SUB/FILE.TXT"));
  // A trailing separator names a folder. `FileExists` is false for a folder and for a missing
  // file, without throwing.
  EXPECT_TRUE(DirectoryExists(up + "\\data\\"));
  EXPECT_FALSE(FileExists(up + "\\data"));
  EXPECT_FALSE(FileExists(up + "\\data\\missing.txt"));
}

TEST(Paths, ExactNameFirstAndNoTwoNamesCollapse) {
  testutil::TempDir dir;
  // Two names differ only in case, and 本.txt lies outside Windows-1250, where it reads as "?.txt".
  for (const char* name : {"Zprava.txt", "zprava.txt", "Jen.txt", "\xE6\x9C\xAC.txt"})
    testutil::WriteFile(dir / name, name);
  // "Sub" and "SUB" make a lowercase "sub" component ambiguous.
  std::filesystem::create_directories(dir / "Sub");
  std::filesystem::create_directories(dir / "SUB");
  const std::string d = Utf8ToWin1250(dir.path());
  struct Case {
    const char* name;
    std::string windowsPath;  // Windows-1250
    std::string resolved;     // empty: refused as ambiguous
  } cases[] = {
      {"exact name wins over its case variant", d + "\\zprava.txt", dir / "zprava.txt"},
      {"exact name wins, other case", d + "\\Zprava.txt", dir / "Zprava.txt"},
      {"two case variants and no exact name", d + "\\ZPRAVA.TXT", ""},
      {"one case variant is found", d + "\\JEN.TXT", dir / "Jen.txt"},
      {"ambiguous folder", d + "\\sub\\x", ""},
      // "本.txt" reads as "?.txt" in the code page: it must not find another such name.
      {"name outside the code page", Utf8ToWin1250(dir / "\xE6\x97\xA5.txt"), dir / "?.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty expected result means `ResolvePath` must throw `EAmbiguousName` saying how many
    // names matched. `FileExists` reports the same path as `EFOpenError` instead of returning
    // false.
    if (c.resolved.empty()) {
      try {
        ResolvePath(c.windowsPath);
        ADD_FAILURE() << "no error";
      } catch (const EAmbiguousName& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("matches 2 names"), std::string::npos) << m;
      }
      EXPECT_THROW(FileExists(c.windowsPath), EFOpenError);
    } else {
      EXPECT_EQ(ResolvePath(c.windowsPath), c.resolved);
    }
  }
  try {
    // The message shows the written path with slashes and lists both matching names.
    ResolvePath(d + "\\ZPRAVA.TXT");
  } catch (const EAmbiguousName& e) {
    EXPECT_EQ(std::string(e.what()),
              "The name " + d + "/ZPRAVA.TXT is not there as written and matches 2 names: "
                                "Zprava.txt, zprava.txt");
  }
  // A UTF-8 argument keeps what the code page lacks.
  EXPECT_EQ(ResolveUtf8Path(dir / "\xE6\x9C\xAC.txt"), dir / "\xE6\x9C\xAC.txt");
  EXPECT_EQ(ResolveUtf8Path(dir / "\xE6\x97\xA5.txt"), dir / "\xE6\x97\xA5.txt");
  EXPECT_EQ(ResolveUtf8Path(dir / "jen.TXT"), dir / "Jen.txt");
}

// Trailing blanks and dots, as a padded text field of a table gives them:
// Windows opens the name without them; a file whose name has them wins.
TEST(Paths, TrailingBlanksAndDotsAsWindowsReadsThem) {
  testutil::TempDir dir;
  std::filesystem::create_directories(dir / "MZDY2");
  testutil::WriteFile(dir / "MZDY2/BSIDENTP.002", "x");
  // A file whose name really ends in a blank is matched exactly before any trimming.
  testutil::WriteFile(dir / "padded ", "x");
  const std::string d = Utf8ToWin1250(dir.path());
  struct Case {
    std::string windowsPath;
    std::string resolved;
  } cases[] = {
      {d + "\\MZDY2\\BSIDENTP.002   ", dir / "MZDY2/BSIDENTP.002"},
      {d + "\\mzdy2\\bsidentp.002 . .", dir / "MZDY2/BSIDENTP.002"},
      {d + "\\MZDY2.\\BSIDENTP.002", dir / "MZDY2/BSIDENTP.002"},
      {d + "\\padded ", dir / "padded "},
      {d + "\\padded", dir / "padded"},  // not there: no blank is added
      {d + "\\MZDY2 \\BSIDENTP.002", dir / "MZDY2 /BSIDENTP.002"},  // a folder keeps its blanks
  };
  // Trailing blanks and dots are dropped from the last component only when no file has that exact
  // name. A folder loses a trailing dot but keeps its blanks, as "MZDY2 " shows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windowsPath);
    EXPECT_EQ(ResolvePath(c.windowsPath), c.resolved);
  }
  // `FileExists` applies the same trimming, here with '/' separators.
  EXPECT_TRUE(FileExists(d + "/MZDY2/BSIDENTP.002  "));
}

TEST(Paths, DisplayPathShowsTheFileFoundWithSlashes) {
  testutil::TempDir dir;
  std::filesystem::create_directories(dir / "data");
  testutil::WriteFile(dir / "data/Empty.dat", "");
  const std::string d = Utf8ToWin1250(dir.path());
  // A found file shows its real case. A missing last component keeps its written case under the
  // resolved folder, and a relative path only has its backslashes turned into slashes.
  EXPECT_EQ(DisplayPath(d + "\\DATA\\EMPTY.DAT"), d + "/data/Empty.dat");
  EXPECT_EQ(DisplayPath(d + "\\DATA\\NOPE.DAT"), d + "/data/NOPE.DAT");
  EXPECT_EQ(DisplayPath("RB\\C1W.RTM"), "RB/C1W.RTM");
}

TEST(Paths, DriveLettersMapThroughTheEnvironment) {
  testutil::TempDir dir;
  std::filesystem::create_directories(dir / "MZDY");
  testutil::WriteFile(dir / "MZDY/BSIDENTP.000", "x");
  ::setenv("TISKFORM_DRIVE_Q", dir.path().c_str(), 1);
  EXPECT_TRUE(FileExists("q:\\mzdy\\bsidentp.000"));
  ::unsetenv("TISKFORM_DRIVE_Q");
  // With no variable for the drive, the letter is dropped and the rest resolves from the root:
  // Q:\TMP gives /tmp.
  EXPECT_EQ(ResolvePath("Q:\\TMP"), "/tmp");
}

TEST(Paths, FileNameParts) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* ext;
  } cases[] = {
      {"C:\\DATA\\X.DAT", "C:\\DATA\\", "X.DAT", ".DAT"},
      {"C:X", "C:", "X", ""},
      {"/tmp/a.b/c", "/tmp/a.b/", "c", ""},
      {"BSIDENTP.000", "", "BSIDENTP.000", ".000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The folder keeps its trailing separator or the drive's colon. The extension comes only from
    // the name, so "/tmp/a.b/c" has none.
    EXPECT_EQ(ExtractFilePath(c.path), c.folder);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
  }
  EXPECT_EQ(IncludeTrailingBackslash("C:\\DATA"), "C:\\DATA\\");
  // A trailing '/' counts as a separator already there.
  EXPECT_EQ(IncludeTrailingBackslash("/tmp/"), "/tmp/");
}

TEST(Regional, DefaultsLocaleAndEnvironment) {
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_NUMERIC");
  ::unsetenv("LC_TIME");
  ::setenv("LANG", "C.UTF-8", 1);
  ::unsetenv("TISKFORM_DECIMAL_SEPARATOR");
  // With only C.UTF-8 in the environment, the Czech defaults apply. TISKFORM_DECIMAL_SEPARATOR
  // then overrides the separator alone.
  RegionalSettings s = RegionalSettings::FromEnvironment();
  EXPECT_EQ(s.decimalSeparator, ',');
  EXPECT_EQ(s.shortDateFormat, "d.M.yyyy");
  EXPECT_EQ(s.longTimeFormat, "H:mm:ss");
  ::setenv("TISKFORM_DECIMAL_SEPARATOR", ".", 1);
  EXPECT_EQ(RegionalSettings::FromEnvironment().decimalSeparator, '.');
  ::unsetenv("TISKFORM_DECIMAL_SEPARATOR");
  ::unsetenv("LANG");
}

// SOURCE_DATE_EPOCH fixes the print's moment, read as UTC; anything but
// whole seconds from 1970 to the year 9999 is an error naming it.
TEST(PrintTime, SourceDateEpoch) {
  struct Case {
    const char* value;
    int year, month, day, hour, minute, second;
  } fixed[] = {
      {"0", 1970, 1, 1, 0, 0, 0},
      {"86399", 1970, 1, 1, 23, 59, 59},
      {"1700000000", 2023, 11, 14, 22, 13, 20},
      {"253402300799", 9999, 12, 31, 23, 59, 59},
  };
  for (const Case& c : fixed) {
    SCOPED_TRACE(c.value);
    ::setenv("SOURCE_DATE_EPOCH", c.value, 1);
    // 253402300799 seconds is 9999-12-31 23:59:59, the last accepted moment, and 1700000000 is
    // 2023-11-14 22:13:20 UTC.
    const DateParts d = DecodeDateTime(PrintDateTime());
    EXPECT_EQ((std::vector<int>{d.year, d.month, d.day, d.hour, d.minute, d.second}),
              (std::vector<int>{c.year, c.month, c.day, c.hour, c.minute, c.second}));
  }
  // The cases are a sign, a fraction, trailing or leading junk, one second past year 9999, and a
  // value beyond 64 bits. Each must throw `EConvertError` naming the variable.
  for (const char* bad : {"-1", "1.5", "12abc", " 12", "253402300800", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    ::setenv("SOURCE_DATE_EPOCH", bad, 1);
    try {
      PrintDateTime();
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.what()).find("SOURCE_DATE_EPOCH"), std::string::npos);
    }
  }
  // Unset or empty: now.
  for (bool empty : {true, false}) {
    if (empty)
      ::setenv("SOURCE_DATE_EPOCH", "", 1);
    else
      ::unsetenv("SOURCE_DATE_EPOCH");
    // Unset or empty means the current moment, checked only as later than 2020-01-01. The loop
    // ends with the variable unset.
    EXPECT_GT(PrintDateTime(), *EncodeDate(2020, 1, 1));
  }
}

TEST(Numbers, GeneralFormat) {
  struct Case {
    double v;
    int prec;
    const char* text;
  } cases[] = {
      {1234.56, 15, "1234,56"},
      {-1234.56, 15, "-1234,56"},
      {0, 15, "0"},
      {-0.0, 15, "0"},
      {0.1 + 0.2, 15, "0,3"},
      {100, 15, "100"},
      {0.00001, 15, "0,00001"},
      {0.0000015, 15, "1,5E-6"},
      {1e15, 15, "1E15"},
      {123456789012345, 15, "123456789012345"},
      {2.0 / 3.0, 11, "0,66666666667"},
      {-128, 15, "-128"},
      {37622.5, 15, "37622,5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Values are rounded to `prec` significant digits: 0.1+0.2 becomes "0,3" and 2/3 at 11 digits
    // ends in 7. Negative zero prints "0". 0.00001 stays plain while 0.0000015 switches to an
    // exponent, and 1e15 uses one while the 15-digit 123456789012345 does not.
    EXPECT_EQ(FloatToStrGeneral(c.v, c.prec, ','), c.text);
  }
  EXPECT_EQ(FloatToStrGeneral(1.5, 15, '.'), "1.5");
}

TEST(Numbers, IntegerAndFloatTexts) {
  EXPECT_EQ(StrToInt("-42"), -42);
  EXPECT_EQ(StrToInt("+7"), 7);
  EXPECT_EQ(StrToInt("2147483647"), 2147483647);
  // The inputs are empty, a bad character, one past INT32_MAX, trailing letters and a lone sign.
  // Each must throw with the message quoting the input.
  for (const char* bad : {"", "1!", "2147483648", "12a", "-"}) {
    SCOPED_TRACE(bad);
    try {
      StrToInt(bad);
      ADD_FAILURE();
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
  EXPECT_EQ(TryStrToFloat("1234,56", ','), 1234.56);
  // Blanks around the text are trimmed and an exponent is accepted. A dot where the separator is
  // ',', an empty text and a repeated separator give no value.
  EXPECT_EQ(TryStrToFloat(" -1,5E3 ", ','), -1500);
  EXPECT_FALSE(TryStrToFloat("1234.56", ','));
  EXPECT_FALSE(TryStrToFloat("", ','));
  EXPECT_FALSE(TryStrToFloat("1,2,3", ','));
}

TEST(Dates, CalendarAndTexts) {
  RegionalSettings cz;
  SetRegional(cz);
  // Dates count days from 1899-12-30 as day 0, and the fraction is the time of day. 2003-01-01 is
  // day 37622 and 0001-01-01 is day -693593.
  EXPECT_EQ(*EncodeDate(2003, 1, 1), 37622);
  EXPECT_EQ(*EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(*EncodeDate(1, 1, 1), -693593);
  EXPECT_FALSE(EncodeDate(2023, 2, 29));
  // The time is shown only when the fraction is non-zero. For -1.25 the day is -1 (29.12.1899) and
  // .25 counts forward from midnight, giving 6:00:00.
  EXPECT_EQ(DateTimeToStr(37622.5), "1.1.2003 12:00:00");
  EXPECT_EQ(DateTimeToStr(37622), "1.1.2003");
  EXPECT_EQ(DateTimeToStr(-1.25), "29.12.1899 6:00:00");
  EXPECT_EQ(*TryStrToDateTime("1.1.2003"), 37622);
  // Leading zeros and a time without seconds are accepted, and 12:00 adds 0.5.
  EXPECT_EQ(*TryStrToDateTime("01.01.2003 12:00"), 37622.5);
  EXPECT_FALSE(TryStrToDateTime("31.2.2003"));
  EXPECT_FALSE(TryStrToDateTime("abc"));
  const DateParts p = DecodeDateTime(*EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999));
  EXPECT_EQ(FormatDateTimePattern("yyyy-MM-dd HH:mm:ss", p), "2024-02-29 23:59:59");
  // 23:59:59.999 decodes with its milliseconds, not rounded up to the next day.
  EXPECT_EQ(p.millisecond, 999);
}

// Every day of years 1 to 9999 reads back as the date it was made from, the
// days run on without a gap, and the week turns every seven days.
TEST(Dates, EveryDayRoundTrips) {
  // Starting one day before the first date makes the first comparison check continuity too.
  double previous = *EncodeDate(1, 1, 1) - 1;
  for (int y = 1; y <= 9999; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) {
        const std::optional<double> n = EncodeDate(y, m, d);
        // Combinations that are no date, such as 31 April, are skipped.
        if (!n) continue;
        ASSERT_EQ(*n, previous + 1) << y << "-" << m << "-" << d;
        previous = *n;
        // Before day 0 the time still counts forward from midnight.
        const DateParts p = DecodeDateTime(*n >= 0 ? *n + 0.75 : *n - 0.75);
        // An hour of 18 shows that the 0.75 fraction was read forward from midnight on both sides
        // of day 0.
        ASSERT_TRUE(p.year == y && p.month == m && p.day == d && p.hour == 18)
            << y << "-" << m << "-" << d;
      }
  EXPECT_EQ(previous, *EncodeDate(9999, 12, 31));
  EXPECT_TRUE(EncodeDate(2000, 2, 29));
  // Gregorian century rule: 2000 is a leap year and 1900 is not.
  EXPECT_FALSE(EncodeDate(1900, 2, 29));
  for (auto [y, m, d] : {std::tuple{0, 1, 1}, {10000, 1, 1}, {2024, 0, 1}, {2024, 13, 1},
                         {2024, 4, 31}, {2024, 1, 0}, {2024, -1, 5}, {2024, 257, 1},
                         {2024, 1, 261}, {2024, 1, 32}})
    EXPECT_FALSE(EncodeDate(y, m, d)) << y << "-" << m << "-" << d;

  // 30 December 1899 was a Saturday, 5 March 2024 a Tuesday.
  EXPECT_EQ(DayOfWeek(0), 6);
  // 0 stands for Sunday through 6 for Saturday, and the time of day does not change the weekday.
  EXPECT_EQ(DayOfWeek(*EncodeDate(2024, 3, 5) + 0.9), 2);
  // Day -1 is Friday (5), so negative days keep the seven-day cycle.
  EXPECT_EQ(DayOfWeek(-1), 5);
  // Out of the calendar: the first day, or day 0 for what is no date at all.
  const DateParts early = DecodeDateTime(-700000);
  // -700000 lies before year 1 and clamps to 0001-01-01.
  EXPECT_EQ(FormatDateTimePattern("yyyy-MM-dd", early), "0001-01-01");
  for (double bad : {std::nan(""), 1e300, -1e300}) {
    // NaN and ±1e300 decode to day 0, a Saturday.
    EXPECT_EQ(FormatDateTimePattern("yyyy-MM-dd", DecodeDateTime(bad)), "1899-12-30");
    EXPECT_EQ(DayOfWeek(bad), 6);
  }
  // 7e6 and 7e6 − 7·10⁶ = 0 must share a weekday, so the cycle holds far beyond 9999.
  EXPECT_EQ(DayOfWeek(7e6), DayOfWeek(7e6 - 7 * 1000000));  // beyond the calendar shown
  // Day 261 is refused when parsing text too.
  EXPECT_FALSE(TryStrToDateTime("261.1.2024"));
}

TEST(Csv, CellsAndNumbers) {
  EXPECT_EQ(CsvCell("plain"), "plain");
  // A cell is quoted when it holds a comma, a quote or a line break, and inner quotes are doubled.
  EXPECT_EQ(CsvCell("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvCell("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvCell("two\r\nlines"), "\"two\r\nlines\"");
  EXPECT_EQ(ShortestNumber(12), "12");
  // `ShortestNumber` writes a dot as the decimal separator.
  EXPECT_EQ(ShortestNumber(-0.1), "-0.1");
  EXPECT_EQ(ShortestNumber(1234.56), "1234.56");
}
