// The small pure parts of the layout: line breaking, picture sizes, rich
// text as plain text, calculations and system variable texts.
#include <gtest/gtest.h>

#include "engine/layout/calculations.h"
#include "engine/layout/image_size.h"
#include "engine/layout/mail_merge.h"
#include "engine/layout/rich_text.h"
#include "engine/layout/system_variables.h"
#include "engine/layout/text_layout.h"
#include "layout_fixture.h"
#include "platform/regional.h"

namespace {

using namespace engine;

// Renders each line as "[text]", adding a "." when the line ends a paragraph, so one string shows
// both the breaks and the paragraph ends; no lines give the empty string.
std::string Joined(const std::vector<TextLine>& lines) {
  std::string s;
  for (const TextLine& l : lines) s += "[" + l.text + (l.endsParagraph ? "]." : "]");
  return s;
}

// Widths are given in characters and multiplied by 1000 when passed. Word wrap drops spaces at a
// break but keeps those between words, while character wrap keeps a space at the end of a line, as
// in "[ab ]".
TEST(TextLayout, BreakLines) {
  struct Case {
    const char* name;
    const char* text;
    double width;  // in characters of 1000 µm
    WrapMode mode;
    const char* expected;
  } cases[] = {
      {"empty", "", 10, WrapMode::kWord, ""},
      {"no wrap keeps long lines", "abc def ghi", 3, WrapMode::kNone, "[abc def ghi]."},
      {"paragraphs", "a\r\nb\nc\rd", 10, WrapMode::kNone, "[a].[b].[c].[d]."},
      {"empty paragraph kept", "a\n\nb", 10, WrapMode::kWord, "[a].[].[b]."},
      {"word wrap", "aa bb cc", 5, WrapMode::kWord, "[aa bb][cc]."},
      {"exact width", "aaaaa", 5, WrapMode::kWord, "[aaaaa]."},
      {"long word cut", "abcdefgh ij", 3, WrapMode::kWord, "[abc][def][gh][ij]."},
      {"spaces between words kept", "a  b", 10, WrapMode::kWord, "[a  b]."},
      {"trailing spaces dropped", "a b   ", 10, WrapMode::kWord, "[a b]."},
      {"character wrap", "ab cdef", 3, WrapMode::kCharacter, "[ab ][cde][f]."},
      {"multi-byte characters", "žluťoučký kůň", 9, WrapMode::kWord, "[žluťoučký][kůň]."},
      {"narrower than a character", "ab", 0.5, WrapMode::kCharacter, "[a][b]."},
      {"a mark stays with its letter", "ae\u0301b", 2, WrapMode::kCharacter, "[a][e\u0301][b]."},
      {"a Hebrew point too", "\u05D0\u05D1\u05B8", 2, WrapMode::kCharacter,
       "[\u05D0][\u05D1\u05B8]."},
  };
  layout_test::FixedMeasurer m;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For "long word cut" at width 3, the word gives "abc" and "def", then "gh" stays alone
    // because "gh ij" needs 5. At width 0.5 each line still takes one character, and a combining
    // mark never starts a line.
    EXPECT_EQ(Joined(BreakLines(c.text, FontSpec{}, c.width * 1000, c.mode, m)), c.expected);
  }
  // "aa bb" fills 5000 exactly and "cc" alone measures 2000, so each line's width covers only its
  // own text, without the space at the break.
  const std::vector<TextLine> lines = BreakLines("aa bb cc", FontSpec{}, 5000, WrapMode::kWord, m);
  EXPECT_EQ(lines[0].width, 5000);
  EXPECT_EQ(lines[1].width, 2000);
}

// Measures like FixedMeasurer and counts the characters it was given.
class CountingMeasurer : public layout_test::FixedMeasurer {
 public:
  // Adds up the bytes of every text measured, so the total shows how much text one BreakLines call
  // measured in all.
  double Advance(const FontSpec& f, std::string_view text) override {
    measured += text.size();
    return FixedMeasurer::Advance(f, text);
  }
  size_t measured = 0;
};

TEST(TextLayout, LongWordsAreMeasuredAboutOnce) {
  // A word of 20,000 letters in lines of 1,000: measuring every prefix of
  // every line took 10 million letters (and shaping each, gigabytes).
  const std::string word(20000, 'x');
  for (WrapMode mode : {WrapMode::kCharacter, WrapMode::kWord}) {
    SCOPED_TRACE(mode == WrapMode::kCharacter ? "character wrap" : "word wrap");
    CountingMeasurer m;
    const std::vector<TextLine> lines = BreakLines(word, FontSpec{}, 1000 * 1000, mode, m);
    ASSERT_EQ(lines.size(), 20u);
    std::string joined;
    for (const TextLine& l : lines) joined += l.text;
    EXPECT_EQ(joined, word);
    // 20,000 letters in lines of 1000 give 20 full lines. The bound of 4 × 20,000 = 80,000 allows
    // a few measurements per letter but not one per prefix.
    EXPECT_LE(m.measured, 4 * word.size());
  }
}

TEST(TextLayout, ShapedLinesThatMeasureWiderAreShortened) {
  // Shaping may make letters wider together than apart: here "ab" costs
  // 500 more than its letters. Lines still fit, and no letter is lost.
  class Joining : public layout_test::FixedMeasurer {
   public:
    double Advance(const FontSpec& f, std::string_view text) override {
      double w = FixedMeasurer::Advance(f, text);
      // Each adjacent "ab" adds 500. So "aba" is 3000 + 500 = 3500 and fits in 4000, while "abab"
      // is 4000 + 1000 = 5000 and does not.
      for (size_t i = 0; i + 1 < text.size(); ++i) w += text.substr(i, 2) == "ab" ? 500 : 0;
      return w;
    }
  } m;
  const std::string text = "abababababab";
  const std::vector<TextLine> lines = BreakLines(text, FontSpec{}, 4000, WrapMode::kCharacter, m);
  std::string joined;
  for (const TextLine& l : lines) {
    EXPECT_LE(l.width, 4000) << l.text;
    // A line's width must equal a fresh measurement of the whole line, not a sum of its letters,
    // which would miss the joining cost.
    EXPECT_EQ(l.width, m.Advance(FontSpec{}, l.text)) << l.text;
    joined += l.text;
  }
  EXPECT_EQ(joined, text);
  EXPECT_EQ(lines[0].text, "aba");  // "abab" is 5000 together
}

TEST(TextLayout, AlignedX) {
  // The box starts at 100 and is 1000 wide, holding text 300 wide. Right gives 100 + 1000 − 300 =
  // 800, center gives 100 + 700 / 2 = 450, and justify starts at the left edge.
  EXPECT_EQ(AlignedX(HAlign::kLeft, 100, 1000, 300), 100);
  EXPECT_EQ(AlignedX(HAlign::kRight, 100, 1000, 300), 800);
  EXPECT_EQ(AlignedX(HAlign::kCenter, 100, 1000, 300), 450);
  EXPECT_EQ(AlignedX(HAlign::kJustify, 100, 1000, 300), 100);
  EXPECT_EQ(AlignedX(HAlign::kRight, 0, 100, 300), -200);  // wider than its box
}

// Casts each integer to char so that bytes above 0x7F can be listed as plain numbers.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

TEST(ImageSize, Headers) {
  std::string png = Bytes({0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                           0, 0, 1, 2, 0, 0, 0, 3});
  std::string gif = "GIF89a" + Bytes({0x40, 0x01, 0xF0, 0x00});
  std::string bmp = "BM" + std::string(12, '\0') + Bytes({40, 0, 0, 0, 20, 0, 0, 0, 0xF6, 0xFF, 0xFF, 0xFF});
  std::string bmpCore = "BM" + std::string(12, '\0') + Bytes({12, 0, 0, 0, 7, 0, 9, 0}) + std::string(6, '\0');
  // APP0 and DHT come before SOF0, so the reader must skip segments by their lengths. The first 12
  // bytes end before SOF0, which gives the case with no frame.
  std::string jpeg = Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0,               // APP0, 2 bytes
                            0xFF, 0xC4, 0, 2,                                 // DHT, empty
                            0xFF, 0xC0, 0, 11, 8, 0, 50, 0, 100, 3, 0, 0, 0});  // SOF0
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<PixelSize> expected;
  } cases[] = {
      {"png", png, PixelSize{258, 3}},
      {"png cut short", png.substr(0, 20), std::nullopt},
      {"gif", gif, PixelSize{320, 240}},
      {"bmp top-down", bmp, PixelSize{20, 10}},
      {"bmp core header", bmpCore, PixelSize{7, 9}},
      {"jpeg", jpeg, PixelSize{100, 50}},
      {"jpeg without a frame", jpeg.substr(0, 12), std::nullopt},
      {"zero width", "GIF89a" + Bytes({0, 0, 1, 0}), std::nullopt},
      {"something else", "hello, world, not a picture", std::nullopt},
      {"empty", "", std::nullopt},
  };
  // A truncated header, a zero dimension, unknown bytes or an empty string must each give no size
  // rather than a guess.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ImagePixelSize(c.bytes), c.expected);
  }
}

TEST(RichText, PlainText) {
  struct Case {
    const char* name;
    const char* rtf;
    const char* expected;
  } cases[] = {
      {"paragraphs",
       R"({\rtf1\ansi\ansicpg1250\deff0{\fonttbl{\f0\fnil Arial;}}{\colortbl ;\red0\green0\blue0;})"
       R"(\viewkind4\pard\f0\fs20 Prvn\'ed \b tu\'e8n\'fd\b0\par Druh\'fd\tab x\par})",
       "První tučný\nDruhý\tx"},
      {"unicode with fallback", R"({\rtf1\uc1 \u268?apek \u-3913?})", "Čapek \xEF\x82\xB7"},
      {"escapes", R"({\rtf1 a\\b\{c\}})", "a\\b{c}"},
      {"ignorable destination", R"({\rtf1{\*\generator Msftedit;}text})", "text"},
      {"code page 1252", R"({\rtf1\ansi\ansicpg1252 \'e9\'80})", "é€"},
      // A \u's fallback written as UTF-8 is one character to skip; a lone
      // byte that starts no UTF-8 character is the code page's.
      {"characters as UTF-8 beside code page bytes", "{\\rtf1\\uc1 Dvořák \\u269č \\'e9 \xE9}", "Dvořák č é é"},
      {"unbalanced", R"({\rtf1 abc}}}{)", "abc"},
      {"not rtf", "plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RtfToPlainText(c.rtf), c.expected);
  }
}

// Mail merge: each complete tag becomes its value as RTF text, which reads
// back as the value itself whatever characters it holds; what is not a
// whole tag stays as written.
TEST(RichText, MailMergeTags) {
  // Gives a value full of RTF's special characters for "Name" and echoes other fields with their
  // display format, so the expected text shows what was parsed. Tags match in any case, and field
  // names lose their surrounding spaces.
  const auto value = [](const MergeTag& tag) {
    if (tag.field == "Name") return std::string("Dvořák {ml.} \\ 50 %\tA\r\nB 😀");
    return "[" + tag.field + "|" + tag.displayFormat + "]";
  };
  struct Case {
    const char* name;
    const char* rtf;
    const char* plain;  // the merged document's text
  } cases[] = {
      {"a value with every kind of character", R"({\rtf1\uc0 Pan <dbtext>Name</dbtext>.})",
       "Pan Dvořák {ml.} \\ 50 %\tA\nB 😀."},
      {"attributes, case and spaces", R"({\rtf1 <DBText displayformat='dd/mm/yyyy'> Datum </DBTEXT> <dbtext displayformat="#0.00">Castka</dbtext>})",
       "[Datum|dd/mm/yyyy] [Castka|#0.00]"},
      {"two in a row", R"({\rtf1 <dbtext>A</dbtext><dbtext>B</dbtext>})", "[A|][B|]"},
      {"broken by formatting", R"({\rtf1 <dbtext>Na\b me</dbtext>})", "<dbtext>Name</dbtext>"},
      {"no end", R"({\rtf1 <dbtext>Name})", "<dbtext>Name"},
      {"another tag", R"({\rtf1 <dbtextx>Name</dbtext>})", "<dbtextx>Name</dbtext>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reading the merge back as plain text checks that the value was escaped well enough to
    // reappear as written, with its CR LF read as one newline.
    EXPECT_EQ(RtfToPlainText(MergeRtfFields(c.rtf, value)), c.plain);
  }
}

// The runs and paragraphs of a document: formats switch and nest with the
// groups, \plain and \pard reset, bytes read in their font's code page.
TEST(RichText, RunsAndParagraphs) {
  // \fs counts half points, so \fs20 is size 10. Twips become µm at 25400 / 1440, truncated:
  // \sb120 gives 2116 (from 2116.67), \sa240 gives 4233, \li720 gives 12700, \tx1440 gives 25400
  // and \fi-360 gives −6350. \sl360 stays 360, with \slmult1 marking it as a multiple.
  const RichDocument d = ReadRtf(
      R"({\rtf1\ansi\ansicpg1250\deff0\deftab360{\fonttbl{\f0\fnil\fcharset238 Arial;})"
      R"({\f1\froman\fcharset204 Times New Roman CYR;}}{\colortbl ;\red255\green0\blue0;})"
      R"(\pard\qc\sb120\sa240\sl360\slmult1\li720\fi-360\tx1440\f0\fs20 Plat \b tu\'e8n\'e1\b0 )"
      R"({\i\ul kurz\'edva}\tab x\line y\par)"
      R"(\pard\qr\plain\f1\cf1\fs28 \'c4\'e0\strike\'ed\par\par}{\pict abc}})");
  ASSERT_EQ(d.paragraphs.size(), 3u);
  EXPECT_EQ(d.defaultTab, 6350);
  const RichParagraph& p = d.paragraphs[0];
  EXPECT_EQ(p.alignment, HAlign::kCenter);
  EXPECT_EQ(p.spaceBefore, 2116);
  EXPECT_EQ(p.spaceAfter, 4233);
  EXPECT_EQ(p.lineSpacing, 360);
  EXPECT_TRUE(p.lineMultiple);
  EXPECT_EQ(p.leftIndent, 12700);
  EXPECT_EQ(p.firstIndent, -6350);
  EXPECT_EQ(p.tabStops, std::vector<int32_t>{25400});
  ASSERT_EQ(p.runs.size(), 4u);
  EXPECT_EQ(p.runs[0].text, "Plat ");
  EXPECT_EQ(p.runs[0].format.font, "Arial");
  EXPECT_EQ(p.runs[0].format.size, 10);
  EXPECT_FALSE(p.runs[0].format.bold);
  EXPECT_EQ(p.runs[1].text, "tučná");
  EXPECT_TRUE(p.runs[1].format.bold);
  EXPECT_EQ(p.runs[2].text, "kurzíva");  // the space after \b0 ends the word
  EXPECT_TRUE(p.runs[2].format.italic && p.runs[2].format.underline);
  EXPECT_FALSE(p.runs[2].format.bold);
  // After the group the format is the one before it again.
  EXPECT_EQ(p.runs[3].text, "\tx\ny");
  EXPECT_EQ(p.runs[3].format, p.runs[0].format);
  const RichParagraph& q = d.paragraphs[1];
  EXPECT_EQ(q.alignment, HAlign::kRight);
  EXPECT_EQ(q.spaceBefore, 0);
  ASSERT_EQ(q.runs.size(), 2u);
  EXPECT_EQ(q.runs[0].text, "Да");  // Windows-1251, the font's character set
  EXPECT_EQ(q.runs[0].format.font, "Times New Roman CYR");
  EXPECT_EQ(q.runs[0].format.size, 14);
  // \cf1 picks colour table entry 1, red 255, which is stored in the low byte as 0x0000FF.
  EXPECT_EQ(q.runs[0].format.color, std::optional<Color>(0x0000FF));
  EXPECT_EQ(q.runs[1].text, "н");
  EXPECT_TRUE(q.runs[1].format.strikeOut);
  EXPECT_TRUE(d.paragraphs[2].runs.empty());  // an empty paragraph keeps its line
  // The {\pict} group adds no run; the document keeps one note that pictures and objects are not
  // printed.
  EXPECT_EQ(d.unprinted, std::vector<std::string>{"pictures and objects not printed"});
}

TEST(Calculations, Accumulator) {
  Accumulator a;
  // When empty, sum and count are 0, while min and average have no value.
  EXPECT_EQ(a.Value(CalcType::kSum), 0);
  EXPECT_EQ(a.Value(CalcType::kCount), 0);
  EXPECT_EQ(a.Value(CalcType::kMin), std::nullopt);
  EXPECT_EQ(a.Value(CalcType::kAverage), std::nullopt);
  a.Add(int64_t{4});
  a.Add(FieldValue{});  // null: a record, not a number
  a.Add(-2.5);
  a.Add(10.0);
  // The null counts as a record but not as a number: count is 4, sum is 4 − 2.5 + 10 = 11.5, and
  // the average divides by 3.
  EXPECT_EQ(a.Value(CalcType::kSum), 11.5);
  EXPECT_EQ(a.Value(CalcType::kCount), 4);
  EXPECT_EQ(a.Value(CalcType::kMin), -2.5);
  EXPECT_EQ(a.Value(CalcType::kMax), 10);
  EXPECT_DOUBLE_EQ(*a.Value(CalcType::kAverage), 11.5 / 3);
  a.Reset();
  EXPECT_EQ(a.Value(CalcType::kCount), 0);
}

TEST(SystemVariables, Texts) {
  // Regional settings are reset first because date and time texts follow them. Without a format
  // the texts drop leading zeros, which dd, mm and hh put back.
  platform::SetRegional(platform::RegionalSettings{});
  PageContext page{3, 12, *platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(8, 5, 0, 0), "Výplatní páska"};
  struct Case {
    SystemVarType type;
    const char* format;
    const char* expected;
  } cases[] = {
      {SystemVarType::kPageNo, "", "3"},
      {SystemVarType::kPageCount, "", "12"},
      {SystemVarType::kPageNo, "000", "003"},
      {SystemVarType::kPageSet, "", "3 z 12"},
      {SystemVarType::kPageSetDesc, "", "Strana 3 z 12"},
      {SystemVarType::kDate, "", "5.3.2024"},
      {SystemVarType::kDate, "dd.mm.yyyy", "05.03.2024"},
      {SystemVarType::kTime, "", "8:05:00"},
      {SystemVarType::kTime, "hh:nn", "08:05"},
      {SystemVarType::kDateTime, "", "5.3.2024 8:05:00"},
      {SystemVarType::kPrintDateTime, "d.m.yyyy hh:nn", "5.3.2024 08:05"},
      {SystemVarType::kDocumentName, "", "Výplatní páska"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // "000" pads the page number to three digits, and nn in a format is the minutes.
    EXPECT_EQ(SystemVariableText(c.type, c.format, page), c.expected);
  }
}

}  // namespace
