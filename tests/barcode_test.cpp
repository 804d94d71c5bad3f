#include "engine/layout/barcode.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/layout/layout.h"
#include "layout_fixture.h"

namespace {

using engine::BarCode;
using engine::EncodeBarCode;
using engine::Symbology;

// Modules as "1" for bar and "0" for space, for the one-width codes.
std::string Modules(const BarCode& code) {
  std::string s;
  for (size_t i = 0; i < code.runs.size(); ++i) s.append(code.runs[i], i % 2 == 0 ? '1' : '0');
  return s;
}

// Runs as digits: widths in modules, or 1 narrow / 2 wide.
std::string Runs(const BarCode& code) {
  std::string s;
  for (uint8_t r : code.runs) s += static_cast<char>('0' + r);
  return s;
}

// Module patterns from the EAN/UPC tables: L (odd parity, left), G (even
// parity, left), R (right) sets, and the guards.
const char* const kL[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                          "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kG[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                          "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const kR[] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                          "1001110", "1010000", "1000100", "1001000", "1110100"};

TEST(BarCode, EanAndUpcModulePatterns) {
  const std::string guard = "101", centre = "01010";
  struct Case {
    const char* name;
    Symbology symbology;
    const char* text;
    const char* readable;
    std::string modules;
  };
  const Case cases[] = {
      // Leading 4: left parity L G L L G G.
      {"EAN-13", Symbology::kEan13, "4006381333931", "4006381333931",
       guard + kL[0] + kG[0] + kL[6] + kL[3] + kG[8] + kG[1] + centre + kR[3] + kR[3] + kR[3] +
           kR[9] + kR[3] + kR[1] + guard},
      {"EAN-13, check digit added", Symbology::kEan13, "400638133393", "4006381333931",
       guard + kL[0] + kG[0] + kL[6] + kL[3] + kG[8] + kG[1] + centre + kR[3] + kR[3] + kR[3] +
           kR[9] + kR[3] + kR[1] + guard},
      {"EAN-8", Symbology::kEan8, "9638507", "96385074",
       guard + kL[9] + kL[6] + kL[3] + kL[8] + centre + kR[5] + kR[0] + kR[7] + kR[4] + guard},
      {"UPC-A", Symbology::kUpcA, "036000291452", "036000291452",
       guard + kL[0] + kL[3] + kL[6] + kL[0] + kL[0] + kL[0] + centre + kR[2] + kR[9] + kR[1] +
           kR[4] + kR[5] + kR[2] + guard},
      // UPC-E 123456 stands for UPC-A 0 12345 0000 6, check 5; number system 0
      // takes the parities opposite to EAN-13's for the check digit: G L L G G L.
      {"UPC-E", Symbology::kUpcE, "0123456", "01234565",
       guard + kG[1] + kL[2] + kL[3] + kG[4] + kG[5] + kL[6] + "010101"},
      {"UPC-E, number system left out", Symbology::kUpcE, "123456", "01234565",
       guard + kG[1] + kL[2] + kL[3] + kG[4] + kG[5] + kL[6] + "010101"},
      // 1 12345 0000 6, check 2; number system 1 takes EAN-13's: L L G G L G.
      {"UPC-E, number system 1", Symbology::kUpcE, "11234562", "11234562",
       guard + kL[1] + kL[2] + kG[3] + kG[4] + kL[5] + kG[6] + "010101"},
      // Ending in 3: 0 123 00000 45, check 1: G G L G L L.
      {"UPC-E ending in 3", Symbology::kUpcE, "0123453", "01234531",
       guard + kG[1] + kG[2] + kL[3] + kG[4] + kL[5] + kL[3] + "010101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BarCode code = EncodeBarCode(c.symbology, c.text);
    ASSERT_EQ(code.error, "");
    EXPECT_FALSE(code.twoWidths);
    EXPECT_EQ(Modules(code), c.modules);
    EXPECT_EQ(code.humanReadable, c.readable);
  }
}

TEST(BarCode, TwoWidthPatterns) {
  // 1 narrow, 2 wide; bar first. Code 39: * = nwnnwnwnn, A = wnnnnwnnw,
  // $ = nwnwnwnnn, characters apart by a narrow space. Interleaved 2 of 5:
  // start nnnn, 1 = wnnnw on the bars, 2 = nwnnw on the spaces, stop wnn.
  // Codabar: A = nnwwnwn, 1 = nnnnwwn.
  struct Case {
    const char* name;
    Symbology symbology;
    const char* text;
    std::string runs;
    const char* readable;
  };
  const Case cases[] = {
      {"Code 39 A", Symbology::kCode39, "A",
       std::string("121121211") + "1" + "211112112" + "1" + "121121211", "A"},
      {"Code 39 $", Symbology::kCode39, "$",
       std::string("121121211") + "1" + "121212111" + "1" + "121121211", "$"},
      {"Interleaved 2 of 5", Symbology::kInterleaved2of5, "12",
       std::string("1111") + "2112111122" + "211", "12"},
      {"Interleaved 2 of 5, odd count", Symbology::kInterleaved2of5, "1",
       std::string("1111") + "1211212112" + "211", "01"},
      {"Codabar framed by A", Symbology::kCodabar, "1",
       std::string("1122121") + "1" + "1111221" + "1" + "1122121", "1"},
      {"Codabar own start and stop", Symbology::kCodabar, "b1d",
       std::string("1212112") + "1" + "1111221" + "1" + "1112221", "b1d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BarCode code = EncodeBarCode(c.symbology, c.text);
    ASSERT_EQ(code.error, "");
    EXPECT_TRUE(code.twoWidths);
    EXPECT_EQ(Runs(code), c.runs);
    EXPECT_EQ(code.humanReadable, c.readable);
  }
}

TEST(BarCode, Code128CodeSetsAndCheckCharacter) {
  // Symbols are six runs of eleven modules; the stop is seven runs. Start B
  // 211214, start C 211232, code C 113141, code B 114131.
  struct Case {
    const char* text;
    std::vector<std::string> symbols;  // start, data..., check (stop not listed)
  };
  const Case cases[] = {
      // Check: 104 + 75·1 + 65·2 + 80·3 + 65·4 = 809 ≡ 88.
      {"kapa", {"211214", "241211" /*k*/, "121124" /*a*/, "111242" /*p*/, "121124", "421211"}},
      // Two digits alone: start C; (105 + 12) mod 103 = 14.
      {"12", {"211232", "112232", "122231"}},
      // Three digits stay in B: (104 + 17 + 18·2 + 19·3) mod 103 = 8.
      {"123", {"211214", "123221", "223211", "221132", "132212"}},
      // Four leading digits: start C, then code B for the letter;
      // 105 + 12 + 34·2 + 100·3 + 33·4 = 617 ≡ 102.
      {"1234A", {"211232", "112232", "131123", "114131", "111323", "411131"}},
      // An odd run of digits leaves its first digit in B: A 1 | C 23 45;
      // 104 + 33 + 17·2 + 99·3 + 23·4 + 45·5 = 785 ≡ 64.
      {"A12345", {"211214", "111323", "123221", "113141", "312131", "113123", "111422"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const BarCode code = EncodeBarCode(Symbology::kCode128, c.text);
    ASSERT_EQ(code.error, "");
    std::string expected;
    for (const std::string& s : c.symbols) expected += s;
    EXPECT_EQ(Runs(code), expected + "2331112");
  }
}

TEST(BarCode, Code128SymbolTableIsSound) {
  // Code set C carries 00 to 99 as symbols 0 to 99: each eleven modules, an
  // even number of them black, no two alike.
  std::string digits;
  for (int v = 0; v < 100; ++v) digits += std::to_string(v / 10) + std::to_string(v % 10);
  const BarCode code = EncodeBarCode(Symbology::kCode128, digits);
  ASSERT_EQ(code.runs.size(), 6u * 102 + 7);
  std::set<std::string> seen;
  for (int v = 0; v < 100; ++v) {
    SCOPED_TRACE(v);
    const size_t at = 6 * static_cast<size_t>(v + 1);
    int modules = 0, black = 0;
    std::string symbol;
    for (size_t k = 0; k < 6; ++k) {
      modules += code.runs[at + k];
      if (k % 2 == 0) black += code.runs[at + k];
      symbol += static_cast<char>('0' + code.runs[at + k]);
    }
    EXPECT_EQ(modules, 11);
    EXPECT_EQ(black % 2, 0);
    EXPECT_TRUE(seen.insert(symbol).second) << symbol;
  }
}

TEST(BarCode, Code128LongTexts) {
  // The check sum weights each symbol by its position: a long text passes
  // what 32 bits hold. 20,000 tildes (94 each) after start B (104).
  const std::string tildes(engine::kLongestBarCodeText, '~');
  const int64_t n = static_cast<int64_t>(tildes.size());
  const auto check = static_cast<char>(' ' + (104 + 94 * n * (n + 1) / 2) % 103);
  const BarCode one = EncodeBarCode(Symbology::kCode128, std::string(1, check));
  const BarCode code = EncodeBarCode(Symbology::kCode128, tildes);
  ASSERT_EQ(code.error, "");
  ASSERT_EQ(code.runs.size(), 6 * (tildes.size() + 2) + 7);
  const std::string runs = Runs(code), symbol = Runs(one).substr(6, 6);
  EXPECT_EQ(runs.substr(runs.size() - 13, 6), symbol);

  // An odd run of digits as long as a bar code holds: start C, the pairs,
  // code B and the last digit, check, stop.
  const BarCode digits =
      EncodeBarCode(Symbology::kCode128, std::string(engine::kLongestBarCodeText - 1, '7'));
  ASSERT_EQ(digits.error, "");
  EXPECT_EQ(digits.runs.size(), 6 * (1 + (engine::kLongestBarCodeText - 2) / 2 + 3) + 7);

  // Longer than any sheet holds: refused (and so noted, not drawn), in every
  // symbology, a megabyte of digits as fast as a line.
  for (Symbology s : {Symbology::kCode128, Symbology::kCode39, Symbology::kInterleaved2of5}) {
    const BarCode refused = EncodeBarCode(s, std::string(1 << 20, '5'));
    EXPECT_EQ(refused.error, "a text of 1048576 characters is longer than a bar code on any "
                             "sheet holds (at most 20000)");
    EXPECT_TRUE(refused.runs.empty());
  }
}

TEST(BarCode, CheckDigits) {
  const std::pair<const char*, char> cases[] = {
      {"400638133393", '1'}, {"9638507", '4'}, {"03600029145", '2'}, {"000000000000", '0'}};
  for (const auto& [digits, check] : cases) {
    SCOPED_TRACE(digits);
    EXPECT_EQ(engine::EanCheckDigit(digits), check);
  }
}

TEST(BarCode, Refusals) {
  struct Case {
    Symbology symbology;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {Symbology::kEan13, "4006381333932", "EAN-13 check digit 2 is wrong: 400638133393 takes 1"},
      {Symbology::kEan13, "40063813339A", "EAN-13 takes digits only, not 'A'"},
      {Symbology::kEan8, "12345", "EAN-8 takes 7 digits (8 with the check digit), not 5"},
      {Symbology::kUpcA, "0360002914520", "UPC-A takes 11 digits (12 with the check digit), not 13"},
      {Symbology::kUpcE, "01234564", "UPC-E check digit 4 is wrong: 0123456 takes 5"},
      {Symbology::kUpcE, "2123456", "UPC-E number system 2 is not 0 or 1"},
      {Symbology::kCode39, "abc", "Code 39 cannot encode 'a'"},
      {Symbology::kCode39, "A*B", "Code 39 cannot encode '*'"},
      {Symbology::kCode128, "A\tB", "Code 128 cannot encode byte 0x09"},
      {Symbology::kCode128, "Mzda \xC4\x8D. 5", "Code 128 cannot encode '\xC4\x8D'"},
      {Symbology::kCode128, "\xC4", "Code 128 cannot encode byte 0xC4"},
      {Symbology::kInterleaved2of5, "12-3", "Interleaved 2 of 5 takes digits only, not '-'"},
      {Symbology::kCodabar, "1B2", "Codabar cannot encode 'B' inside the text"},
      {Symbology::kCodabar, "1X", "Codabar cannot encode 'X'"},
      {Symbology::kCode39, "", "no text to encode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const BarCode code = EncodeBarCode(c.symbology, c.text);
    EXPECT_EQ(code.error, c.error);
    EXPECT_TRUE(code.runs.empty());
  }
}

TEST(BarCode, RunWidths) {
  const BarCode code = EncodeBarCode(Symbology::kCode39, "A");
  // 3:1 as mmWideBarRatio 76200; below 2:1 the wide bar is kept at twice the narrow.
  EXPECT_EQ(engine::RunWidths(code, 254, 76200)[0], 254);
  EXPECT_EQ(engine::RunWidths(code, 254, 76200)[1], 762);
  EXPECT_EQ(engine::RunWidths(code, 254, 25400)[1], 508);
  const BarCode ean = EncodeBarCode(Symbology::kEan8, "9638507");
  int32_t total = 0;
  for (int32_t w : engine::RunWidths(ean, 330, 76200)) total += w;
  EXPECT_EQ(total, 67 * 330);
  // Widths a template may hold but no sheet: bounded, never overflowing.
  EXPECT_EQ(engine::RunWidths(code, INT32_MAX, INT32_MAX)[1], 300000);
  EXPECT_EQ(engine::RunWidths(code, -5, -5)[0], 1);
}

// Lays out a title band (at 10 mm from the paper's corner) holding `components`.
engine::Document LayOut(const std::string& components, std::vector<engine::Note>& notes) {
  const engine::Template t = engine::LoadTemplateText(
      "object ppReport1: TppReport\n"
      "  PrinterSetup.mmMarginLeft = 10000\n"
      "  PrinterSetup.mmMarginTop = 10000\n"
      "  object ppTitleBand1: TppTitleBand\n"
      "    mmHeight = 60000\n" +
          components + "  end\nend\n",
      "t.rtm");
  engine::LayoutOptions options;
  options.notes = &notes;
  layout_test::FixedMeasurer m;
  return engine::LayOutReport(t.report, nullptr, m, options);
}

TEST(BarCode, LaidOutWithinItsBox) {
  std::vector<engine::Note> notes;
  const engine::Document doc = LayOut(R"(    object ppBarCode1: TppBarCode
      BarCodeType = bcEAN_13
      Data = '400638133393'
      Alignment = taCenter
      BarColor = clRed
      mmBarWidth = 330
      mmLeft = 10000
      mmTop = 5000
      mmWidth = 50000
      mmHeight = 20000
    end
    object ppBarCode2: TppBarCode
      BarCodeType = bcCode39
      Data = 'lower case'
      mmTop = 30000
      mmWidth = 50000
      mmHeight = 10000
    end
    object ppBarCode3: TppBarCode
      BarCodeType = bcPostNet
      Data = '12345'
      mmTop = 45000
      mmWidth = 50000
      mmHeight = 10000
    end
)",
                                      notes);
  ASSERT_EQ(doc.pages.size(), 1u);
  std::vector<engine::ShapeItem> bars;
  std::vector<engine::TextRun> texts;
  for (const engine::PageItem& item : doc.pages[0].items) {
    if (const auto* s = std::get_if<engine::ShapeItem>(&item)) bars.push_back(*s);
    if (const auto* r = std::get_if<engine::TextRun>(&item)) texts.push_back(*r);
  }
  // EAN-13: 30 bars over 95 modules of 330 µm, centred in the box at
  // (20000, 15000) 50000 wide; the text line (4000) below them.
  ASSERT_EQ(bars.size(), 30u);
  const int32_t left = 20000 + (50000 - 95 * 330) / 2;
  EXPECT_EQ(bars.front().box.left, left);
  EXPECT_EQ(bars.back().box.left + bars.back().box.width, left + 95 * 330);
  for (const engine::ShapeItem& b : bars) {
    EXPECT_TRUE(b.filled);
    EXPECT_FALSE(b.outlined);
    EXPECT_EQ(b.fill, 0x0000FFu);  // clRed
    EXPECT_EQ(b.box.top, 15000);
    EXPECT_EQ(b.box.height, 16000);
  }
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "4006381333931");
  EXPECT_EQ(texts[0].baseline, 15000 + 16000 + 3000);
  EXPECT_EQ(texts[0].x, left + (95 * 330 - 13000) / 2);

  std::vector<std::string> noteTexts;
  for (const engine::Note& n : notes) noteTexts.push_back(n.text);
  EXPECT_EQ(noteTexts, (std::vector<std::string>{
                           "ppBarCode2 (TppBarCode): barcode not printed: Code 39 cannot encode 'l'",
                           "ppBarCode3 (TppBarCode): barcode type bcPostNet not printed"}));
}

TEST(BarCode, Turned) {
  // EAN-8 (22 bars, 67 modules) without its text in a box at (20000, 15000),
  // 50000 wide and 40000 high: where its first bar lands.
  struct Case {
    const char* orientation;
    engine::Rect firstBar;
  };
  const Case cases[] = {
      {"boOrient0", {20000, 15000, 330, 40000}},
      {"boOrient180", {20000 + 50000 - 330, 15000, 330, 40000}},
      {"boOrient90", {20000, 15000 + 40000 - 330, 50000, 330}},
      {"boOrient270", {20000, 15000, 50000, 330}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    std::vector<engine::Note> notes;
    const engine::Document doc = LayOut(std::string("    object ppBarCode1: TppBarCode\n"
                                                    "      BarCodeType = bcEAN_8\n"
                                                    "      Data = '9638507'\n"
                                                    "      PrintHumanReadable = False\n"
                                                    "      Orientation = ") +
                                            c.orientation +
                                            "\n"
                                            "      mmBarWidth = 330\n"
                                            "      mmLeft = 10000\n"
                                            "      mmTop = 5000\n"
                                            "      mmWidth = 50000\n"
                                            "      mmHeight = 40000\n"
                                            "    end\n",
                                        notes);
    std::vector<engine::Rect> bars;
    for (const engine::PageItem& item : doc.pages.at(0).items)
      if (const auto* s = std::get_if<engine::ShapeItem>(&item)) bars.push_back(s->box);
    ASSERT_EQ(bars.size(), 22u);
    EXPECT_EQ(bars[0].left, c.firstBar.left);
    EXPECT_EQ(bars[0].top, c.firstBar.top);
    EXPECT_EQ(bars[0].width, c.firstBar.width);
    EXPECT_EQ(bars[0].height, c.firstBar.height);
    EXPECT_TRUE(notes.empty());
  }
}

}  // namespace
