/*
 * Runs the rtm tool in-process through rtm::Run, with string streams in place of standard output
 * and error. It checks the `check` command in plain, --verbose and --json forms, and the usage,
 * help and version output. A fixture writes one good template and one with an unterminated string.
 * The exit code is 0 when every file reads, 1 when any fails and 2 for a usage error.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "test_util.h"
#include "tools/rtm_tool.h"

namespace {

struct ToolRun {
  int code;
  std::string out, err;
};

// Puts "rtm" in front as argv[0]; the pointers in argv come from the strings in args, which stay
// unchanged until Run returns.
ToolRun Rtm(std::vector<std::string> args) {
  args.insert(args.begin(), "rtm");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int code = rtm::Run(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, out.str(), err.str()};
}

class RtmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ok_ = dir_ / "ok.rtm";
    bad_ = dir_ / "bad.rtm";
    testutil::WriteFile(ok_,
                        "object TppReport\n"
                        "  PrinterSetup.PaperName = 'A4'\n"
                        "  PrinterSetup.PaperSize = 9\n"
                        "  PrinterSetup.mmPaperWidth = 210000\n"
                        "  PrinterSetup.mmPaperHeight = 297000\n"
                        "  DataPipelineName = 'ppDBPipeline1'\n"
                        "  object ppHeaderBand1: TppHeaderBand\n"
                        "    mmHeight = 13229\n"
                        "    object ppLabel1: TppLabel\n"
                        "      Caption = 'V'#253'plata'\n"
                        "      OnPrint = ppLabel1Print\n"
                        "      mmLeft = 1000\n"
                        "      mmTop = 500\n"
                        "      mmWidth = 30000\n"
                        "      mmHeight = 4233\n"
                        "    end\n"
                        "  end\n"
                        "  object ppGroup1: TppGroup\n"
                        "    BreakName = 'Osoba'\n"
                        "    object ppGroupFooterBand1: TppGroupFooterBand\n"
                        "      mmHeight = 5000\n"
                        "      object ppDBText1: TppDBText\n"
                        "        DataField = 'Mzda'\n"
                        "      end\n"
                        "    end\n"
                        "  end\n"
                        "end\n");
    testutil::WriteFile(bad_, "object TppReport\n  Caption = 'abc\nend\n");
  }
  testutil::TempDir dir_;
  std::string ok_, bad_;
};

}  // namespace

TEST_F(RtmTest, CheckSaysOkOrTheError) {
  // OK lines go to output and errors to the error stream; one failing file among several makes the
  // exit code 1, as does a file that is not there.
  const ToolRun both = Rtm({"check", ok_, bad_});
  EXPECT_EQ(both.code, 1);
  EXPECT_EQ(both.out, ok_ + ": OK (1 notes)\n");
  EXPECT_EQ(both.err, bad_ + ":2:13: unterminated string\n");
  const ToolRun one = Rtm({"check", ok_});
  EXPECT_EQ(one.code, 0);
  EXPECT_EQ(one.err, "");
  EXPECT_EQ(Rtm({"check", dir_ / "none.rtm"}).code, 1);
}

TEST_F(RtmTest, Verbose) {
  const ToolRun r = Rtm({"check", "--verbose", ok_});
  EXPECT_EQ(r.code, 0);
  // Margins the template does not set are shown as 6350, and the DBText with no position or size
  // as 0,0 and 0x0.
  EXPECT_EQ(r.out,
            ok_ + ": OK (1 notes)\n"
            "  paper: A4 (9), 210000 x 297000 um, portrait; margins left 6350, top 6350, right "
            "6350, bottom 6350\n"
            "  data: ppDBPipeline1; columns 1\n"
            "  band header ppHeaderBand1: height 13229, 1 components\n"
            "    TppLabel ppLabel1 at 1000,500 size 30000x4233 'Výplata'\n"
            "  band groupFooter ppGroupFooterBand1 (group ppGroup1): height 5000, 1 components\n"
            "    TppDBText ppDBText1 at 0,0 size 0x0 field Mzda\n"
            "  group ppGroup1: breaks on Osoba\n"
            "  note: " + ok_ + ":11: TppLabel ppLabel1: event handler OnPrint = ppLabel1Print is not run\n");
}

TEST_F(RtmTest, Json) {
  const ToolRun r = Rtm({"check", "--json", ok_, bad_});
  EXPECT_EQ(r.code, 1);
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0]["file"], ok_);
  EXPECT_EQ(j[0]["ok"], true);
  EXPECT_EQ(j[0]["notes"][0]["line"], 11);
  const auto& report = j[0]["report"];
  EXPECT_EQ(report["printerSetup"]["paperName"], "A4");
  EXPECT_EQ(report["units"], "inches");
  EXPECT_EQ(report["bands"][0]["components"][0]["caption"], "Výplata");
  EXPECT_EQ(report["bands"][0]["components"][0]["autoSize"], true);
  // Bands and groups refer to each other by index: the second band names group 0, and that group
  // names band 1 as its footer.
  EXPECT_EQ(report["bands"][1]["group"], 0);
  EXPECT_EQ(report["groups"][0]["footerBand"], 1);
  EXPECT_EQ(j[1]["ok"], false);
  EXPECT_EQ(j[1]["error"]["line"], 2);
  EXPECT_EQ(j[1]["error"]["column"], 13);
  EXPECT_EQ(j[1]["error"]["message"], "unterminated string");
}

TEST_F(RtmTest, Usage) {
  // No command, no template, an unknown option, an option given a value, --output without its
  // value and an unknown command each give 2 and the usage on the error stream; the help forms
  // give 0 and the usage on output.
  struct Case {
    std::vector<std::string> args;
    int code;
  } cases[] = {{{}, 2},
               {{"check"}, 2},
               {{"check", "--colour", "x.rtm"}, 2},
               {{"check", "--json=yes", "x.rtm"}, 2},
               {{"render"}, 2},
               {{"render", "x.rtm", "--output"}, 2},
               {{"draw", "x.rtm"}, 2},
               {{"--help"}, 0},
               {{"--help", "check"}, 0},
               {{"help"}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
    const ToolRun r = Rtm(c.args);
    EXPECT_EQ(r.code, c.code);
    // The usage line is looked for on output when the code is 0 and on the error stream otherwise.
    EXPECT_NE((c.code == 0 ? r.out : r.err).find("usage: rtm check [--verbose] [--json] TEMPLATE..."),
              std::string::npos);
  }
  const ToolRun version = Rtm({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "rtm 0.1.0\n");
}
