/*
 * Tests for the kord command-line tool. They call kordtool::Run in-process with an argv built from
 * strings and capture standard output and error in string streams. The fixture builds a two-record
 * F_VP table with RecordBuilder, the first record with a memo text, and writes VP.DAT and VP.TAT
 * into a temporary folder. The tests check JSON, CSV and info output and the exit codes: 0 on
 * success, 1 for file, data and write errors, and 2 for usage errors. They also check file names
 * that differ only in case or collide in the code page.
 */
#include "tools/kord_tool.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "forms/layouts.h"
#include "kord/builder.h"
#include "platform/win1250.h"
#include "test_util.h"

namespace {

struct Result {
  int code;
  std::string out, err;
};

// argv[0] is "kord"; the other pointers point into args, which outlives the Run call.
Result Kord(std::vector<std::string> args) {
  std::vector<const char*> argv{"kord"};
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int code = kordtool::Run(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, out.str(), err.str()};
}

class KordToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto table = forms::CreateTable(*forms::FindTableLayout("F_VP"));
    kord::RecordBuilder b(*table);
    // The memo is added before the record, so its position can be stored in KonecVL as a number.
    const int32_t memo = b.AddMemo(platform::Utf8ToWin1250("Konec: řádek 1\r\nřádek 2"));
    b.Begin();
    b.SetNumber("Imes", 1);
    b.SetText("Rok", "2026");
    // The comma and quotes exercise CSV quoting below.
    b.SetText("Prijmeni", platform::Utf8ToWin1250("Novák, \"Jr\""));
    b.SetNumber("HrubaMzda", 12345.67);
    b.SetNumber("KonecVL", memo);
    b.End();
    // The second record sets only Rok; the others keep their defaults, so Imes reads false.
    b.Begin();
    b.SetText("Rok", "2025");
    b.End();
    testutil::WriteFile(dir_ / "VP.DAT", b.DataFile());
    testutil::WriteFile(dir_ / "VP.TAT", b.MemoFile());
  }
  testutil::TempDir dir_;
};

}  // namespace

TEST_F(KordToolTest, DumpsJson) {
  // The layout is matched without regard to case and reported as F_VP.
  const Result r = Kord({"dump", "--layout", "f_vp", dir_ / "VP.DAT"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(j["layout"], "F_VP");
  EXPECT_EQ(j["recordLength"], 1040);
  EXPECT_EQ(j["recordCount"], 2);
  EXPECT_EQ(j["fields"].size(), 77u);
  // Rok sits at offset 1, right after the first field.
  EXPECT_EQ(j["fields"][1].dump(), R"({"name":"Rok","type":"A","offset":1,"size":4})");
  const auto& first = j["records"][0];
  EXPECT_EQ(first.begin().key(), "Imes");
  EXPECT_EQ(first["Imes"], true);
  EXPECT_EQ(first["Rok"], "2026");
  // The first twelve bytes of the UTF-8 text hold the name with its comma and quotes; the field is
  // wider, and the rest is not checked.
  EXPECT_EQ(first["Prijmeni"].get<std::string>().substr(0, 12), "Novák, \"Jr\"");
  EXPECT_EQ(first["HrubaMzda"].dump(), "12345.67");
  EXPECT_EQ(first["KonecVL"], "Konec: řádek 1\r\nřádek 2");
  EXPECT_EQ(j["records"][1]["Rok"], "2025");
  EXPECT_EQ(j["records"][1]["Imes"], false);
}

TEST_F(KordToolTest, DumpsCsvAndInfo) {
  const Result csv = Kord({"dump", "--layout=F_VP", "--format=csv", dir_ / "VP.DAT"});
  ASSERT_EQ(csv.code, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, 28), "Imes,Rok,Mesic,NazevMes,Naze");
  // Rows end in CRLF; the first data row follows the header line.
  const std::string row = csv.out.substr(csv.out.find("\r\n") + 2);
  EXPECT_EQ(row.substr(0, 12), "true,2026,0,");
  // The value is quoted because it holds a comma, and the quotes inside it are doubled.
  EXPECT_NE(row.find(",\"Novák, \"\"Jr\"\""), std::string::npos);
  // The memo's CRLF stays inside one quoted value.
  EXPECT_NE(row.find("\"Konec: řádek 1\r\nřádek 2\""), std::string::npos);

  const Result info = Kord({"info", "--layout", "F_VP", dir_ / "VP.DAT"});
  EXPECT_EQ(info.code, 0);
  EXPECT_NE(info.out.find("header count: 2\nrecord length: 1040\nlive records: 2\nmemo file: "),
            std::string::npos)
      << info.out;
}

TEST_F(KordToolTest, RepeatedNamesAndErrors) {
  auto table = forms::CreateTable(*forms::FindTableLayout("F_PARAM"));
  kord::RecordBuilder b(*table);
  b.Begin();
  b.End();
  testutil::WriteFile(dir_ / "P.DAT", b.DataFile());
  const Result r = Kord({"dump", "--layout", "F_PARAM", dir_ / "P.DAT"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::ordered_json::parse(r.out);
  // F_PARAM repeats some field names; the repeat gets "#2" so each JSON key stays unique.
  EXPECT_TRUE(j["records"][0].contains("VypMOd#2"));
  EXPECT_EQ(j["records"][0].size(), 43u);

  // F_VP data read with the F_PARAM layout: the record length does not match.
  const Result wrong = Kord({"dump", "--layout", "F_PARAM", dir_ / "VP.DAT"});
  EXPECT_EQ(wrong.code, 1);
  EXPECT_EQ(wrong.err,
            "kord: " + (dir_ / "VP.DAT") + ": F_PARAM: chyba v definici položek nebo indexu\n");
  EXPECT_EQ(Kord({"dump", "--layout", "NOPE", dir_ / "VP.DAT"}).code, 1);
  EXPECT_EQ(Kord({"dump", "--layout", "F_VP", dir_ / "none"}).code, 1);
  EXPECT_EQ(Kord({"dump", "--format", "xml", "--layout", "F_VP", dir_ / "VP.DAT"}).code, 2);
  EXPECT_EQ(Kord({}).code, 2);
}

TEST_F(KordToolTest, AFailedWriteOfTheOutputIsAnError) {
  // A stream that takes nothing, as standard output on a full disk.
  struct Full : std::streambuf {
    // overflow returns eof and xsputn takes nothing, so every write fails and sets the stream's
    // badbit.
    int overflow(int) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
  } full;
  for (std::vector<std::string> args :
       {std::vector<std::string>{"layouts"}, {"info", "--layout", "F_VP", dir_ / "VP.DAT"},
        {"dump", "--layout", "F_VP", dir_ / "VP.DAT"}}) {
    SCOPED_TRACE(args[0]);
    std::vector<const char*> argv{"kord"};
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostream out(&full);
    std::ostringstream err;
    EXPECT_EQ(kordtool::Run(static_cast<int>(argv.size()), argv.data(), out, err), 1);
    // Each command reports the failed write with the same message and exit code 1.
    EXPECT_EQ(err.str(), "kord: cannot write the output\n");
  }
}

TEST_F(KordToolTest, ANameIsNeverTakenForAnother) {
  // "本.DAT" and "日.DAT" both read as "?.DAT" in the code page: the one that
  // is there must not answer for the one asked.
  testutil::WriteFile(dir_ / "\xE6\x97\xA5.DAT", testutil::ReadFile(dir_ / "VP.DAT"));
  // The file on disk has one name and the one asked for differs, though both give the same
  // code-page text; the tool must fail and print nothing.
  const Result r = Kord({"info", "--layout", "F_VP", dir_ / "\xE6\x9C\xAC.DAT"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  // Two names that differ only in case, and neither as asked: refused, both named.
  testutil::WriteFile(dir_ / "vp.dat", testutil::ReadFile(dir_ / "VP.DAT"));
  const Result both = Kord({"info", "--layout", "F_VP", dir_ / "Vp.Dat"});
  EXPECT_EQ(both.code, 1);
  EXPECT_NE(both.err.find("matches 2 names: VP.DAT, vp.dat"), std::string::npos) << both.err;
  // Asking for a name exactly as it is on disk succeeds, even though another name matches it
  // without regard to case.
  EXPECT_EQ(Kord({"info", "--layout", "F_VP", dir_ / "vp.dat"}).code, 0);
}

TEST(KordTool, HelpVersionAndBadOptions) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out, err;  // the start of each
  } cases[] = {
      {{"--help"}, 0, "usage: kord layouts\n", ""},
      {{"dump", "--help"}, 0, "usage: kord layouts\n", ""},
      {{"--version"}, 0, "kord 0.1.0\n", ""},
      {{"dump", "--layout"}, 2, "", "kord: option --layout needs a value\nusage: kord"},
      {{"dump", "-x", "--layout=F_VP", "f"}, 2, "", "kord: unknown option -x\nusage: kord"},
      {{"dump", "--layout=F_VP", "a", "b"}, 2, "", "kord: more than one file given\n"},
      {{"layouts", "--", "-", "x"}, 2, "", "kord: more than one file given\n"},
  };
  for (const auto& c : cases) {
    // The trace names the command and its first option.
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const Result r = Kord(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    // Only the start of each output is compared, since usage and error texts go on.
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    // Where no start of error text is given, the error output must be empty.
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    }
  }
}
