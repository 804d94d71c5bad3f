/*
 * Checks how ApplyPrinterOverrides sets a printer setup's paper height and four margins from
 * command-line arguments 6 to 10, then from run parameters, and otherwise keeps the template
 * values. It also checks which lines it passes to its trace callback, and the fields of the
 * default report design. Each case starts from Template(), applies the overrides in the given
 * units, and compares the five fields and the trace lines. Arguments are divided by 100 before
 * conversion, but parameters are not.
 */
#include "report/printer_overrides.h"

#include <gtest/gtest.h>

#include "platform/regional.h"
#include "report/default_design.h"
#include "report/run.h"

namespace report {
namespace {

struct Case {
  const char* name;
  std::vector<std::string> args;  // from argument 1 on
  // Run values, each used only when the matching argument is absent; -1 or any negative value
  // leaves the field unchanged.
  RunParameters params;
  engine::Units units;
  engine::PrinterSetup expected;
  // Lines expected on the trace callback, one for each argument index reached: k15 for argument 6
  // up to k19 for argument 10.
  std::vector<std::string> trace;
};

// Fixed starting setup; every compared field has a different value, so overriding the wrong field
// shows up.
engine::PrinterSetup Template() {
  engine::PrinterSetup s;
  s.paperHeight = 297000;
  s.marginLeft = 10000;
  s.marginRight = 11000;
  s.marginTop = 12000;
  s.marginBottom = 13000;
  return s;
}

// The template with all five compared fields replaced, used to build expected results.
engine::PrinterSetup With(int32_t h, int32_t l, int32_t r, int32_t t, int32_t b) {
  engine::PrinterSetup s = Template();
  s.paperHeight = h;
  s.marginLeft = l;
  s.marginRight = r;
  s.marginTop = t;
  s.marginBottom = b;
  return s;
}

// Run parameters in the case's units, not scaled; -1 marks a parameter as unset in the cases
// below.
RunParameters Params(float h, float l, float r, float t, float b) {
  RunParameters p;
  p.paperHeight = h;
  p.marginLeft = l;
  p.marginRight = r;
  p.marginTop = t;
  p.marginBottom = b;
  return p;
}

std::vector<std::string> Args(std::vector<std::string> tail) {
  // Five fixed leading arguments, so a tail starts at argument 6 (paper height), followed by the
  // left, right, top and bottom margins.
  std::vector<std::string> a = {"C1W", "F", "C:\\DATA", "VP.DAT", "SKSOUBOR"};
  a.insert(a.end(), tail.begin(), tail.end());
  return a;
}

// Trace lines expected once the argument count reaches 6, 7, 8, 9 and 10 respectively.
const std::string k15 = "TFTiskform.FormShow: 15 - if ParamCount>=6";
const std::string k16 = "TFTiskform.FormShow: 16 - if ParamCount>=7";
const std::string k17 = "TFTiskform.FormShow: 17 - if ParamCount>=8";
const std::string k18 = "TFTiskform.FormShow: 18 - if ParamCount>=9";
const std::string k19 = "TFTiskform.FormShow: 19 - if ParamCount>=10";

TEST(PrinterOverrides, ArgumentsThenParametersThenTemplate) {
  platform::RegionalSettings czech;
  czech.decimalSeparator = ',';
  // This process-wide setting stays in place after the test; with it "2970,5" converts to 2970.5,
  // which divided by 100 gives 29.705 mm, stored as 29705.
  platform::SetRegional(czech);
  const RunParameters none;
  // Worked values: "1169" in inches is 11.69 in, and times 25400 gives 296926; "9600" in screen
  // pixels is 96, expected as 25400; any argument, even -1 or an unconvertible one, stops the
  // matching parameter from being used.
  const Case cases[] = {
      {"no arguments, no parameters: the template stays", Args({}), none,
       engine::Units::kInches, Template(), {}},
      {"argument 6 is divided by 100 and taken in inches", Args({"1169"}), none,
       engine::Units::kInches, With(296926, 10000, 11000, 12000, 13000), {k15}},
      {"2970 in millimetres", Args({"2970"}), none, engine::Units::kMillimeters,
       With(29700, 10000, 11000, 12000, 13000), {k15}},
      {"-1 keeps the template even with a parameter", Args({"-1"}),
       Params(11.69f, -1, -1, -1, -1), engine::Units::kInches, Template(), {k15}},
      {"a parameter is applied undivided", Args({}), Params(11.69f, -1, -1, -1, -1),
       engine::Units::kInches, With(296926, 10000, 11000, 12000, 13000), {}},
      {"a parameter of exactly -1 is not applied; a greater one is, unless negative", Args({}),
       Params(-1, -0.5f, 0, 1, -1), engine::Units::kMillimeters,
       With(297000, 10000, 0, 1000, 13000), {}},
      {"a text that does not convert sets nothing and hides the parameter",
       Args({"abc", "x"}), Params(11, 1, -1, -1, -1), engine::Units::kInches, Template(),
       {k15, k16}},
      {"regional decimal separator", Args({"2970,5", "50"}), none,
       engine::Units::kMillimeters, With(29705, 500, 11000, 12000, 13000), {k15, k16}},
      {"all five in order, the rest from the parameters", Args({"-1", "100", "200", "300", "400"}),
       Params(5, 5, 5, 5, 5), engine::Units::kMillimeters, With(297000, 1000, 2000, 3000, 4000),
       {k15, k16, k17, k18, k19}},
      {"a paper height of 0 from the table or the command line keeps the template",
       Args({"0"}), Params(0, 0, 0, 0, 0), engine::Units::kInches,
       With(297000, 0, 0, 0, 0), {k15}},
      {"screen pixels", Args({"9600"}), none, engine::Units::kScreenPixels,
       With(25400, 10000, 11000, 12000, 13000), {k15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case restarts from the same template, so no case can affect a later one.
    engine::PrinterSetup setup = Template();
    std::vector<std::string> trace;
    ApplyPrinterOverrides(setup, c.units, c.args, c.params,
                          [&](const std::string& line) { trace.push_back(line); });
    EXPECT_EQ(setup.paperHeight, c.expected.paperHeight);
    EXPECT_EQ(setup.marginLeft, c.expected.marginLeft);
    EXPECT_EQ(setup.marginRight, c.expected.marginRight);
    EXPECT_EQ(setup.marginTop, c.expected.marginTop);
    EXPECT_EQ(setup.marginBottom, c.expected.marginBottom);
    EXPECT_EQ(trace, c.trace);
  }
}

// Checks the built-in report design field by field: paper, margins, units, pipeline name, and
// three empty bands of equal height in header, detail and footer order.
TEST(DefaultReportDesign, TheMainWindowsReportComponent) {
  const engine::Report r = DefaultReportDesign();
  EXPECT_EQ(r.printerSetup.paperName, "A4");
  EXPECT_EQ(r.printerSetup.paperSize, 9);
  EXPECT_EQ(r.printerSetup.paperWidth, 215900);
  EXPECT_EQ(r.printerSetup.paperHeight, 279401);
  EXPECT_EQ(r.printerSetup.marginTop, 6350);
  EXPECT_EQ(r.printerSetup.marginBottom, 1270);
  EXPECT_EQ(r.printerSetup.marginLeft, 3810);
  EXPECT_EQ(r.printerSetup.marginRight, 6350);
  EXPECT_EQ(r.printerSetup.documentName, "Report");
  EXPECT_EQ(r.units, engine::Units::kInches);
  EXPECT_EQ(r.dataPipelineName, "ppDBPipeline1");
  ASSERT_EQ(r.bands.size(), 3u);
  const engine::BandKind kinds[] = {engine::BandKind::kHeader, engine::BandKind::kDetail,
                                   engine::BandKind::kFooter};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.bands[i].kind, kinds[i]);
    EXPECT_EQ(r.bands[i].height, 13229);
    EXPECT_TRUE(r.bands[i].components.empty());
  }
}

}  // namespace
}  // namespace report
