/*
 * Runs whole print jobs through runtest::RunJob, against export tables written by WriteTable into
 * a temporary data folder and templates under home/RB. It checks which form row a code picks, and
 * how input records are copied, filtered and ordered into the memory dataset. It checks how the
 * parameter tables choose paper values and the template file name, and how firm identity is
 * merged. It checks when progress is shown, and how the TISKFORM.INI switch and the TISKFORM.LOG
 * trace log behave when those files are missing, folders, FIFOs or not writable. A last test
 * checks every form's input fields against its memory fields.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>

#include "report/code_rules.h"
#include "report/trace_log.h"
#include "run_fixture.h"

using report::RunOutcome;
using runtest::Record;
using runtest::RunJob;
using runtest::WriteTable;
using testutil::ReadFile;
using testutil::WriteFile;

namespace {

class RunTest : public ::testing::Test {
 protected:
  // Resets regional settings before each test, so values turned into text, such as the day number
  // "37622,5" below, do not depend on an earlier test.
  void SetUp() override {
    platform::SetRegional(platform::RegionalSettings{});
    data_ = dir_ / "data";
    home_ = dir_ / "home";
    std::filesystem::create_directories(data_);
    std::filesystem::create_directories(home_ + "/RB");
  }
  // The default text is a report object with nothing in it, enough for runs that read the
  // template.
  void Template(const std::string& name, const std::string& text = "object TppReport\nend\n") {
    WriteFile(home_ + "/RB/" + name, text);
  }
  std::string Log() { return ReadFile(home_ + "/TISKFORM.LOG"); }

  testutil::TempDir dir_;
  std::string data_, home_;
};

// Lines of the log without their time stamps.
std::vector<std::string> LogMessages(const std::string& log) {
  // Every log line is a time stamp, the message and a trailing blank, ended by CRLF; a line with
  // an empty message leaves two blanks after the time stamp and comes back as "".
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < log.size()) {
    const size_t end = log.find("\r\n", start);
    std::string line = log.substr(start, end - start);
    // "d.m.yyyy hh.nn.ss.zzz " then the message and a blank
    const size_t sp = line.find(' ', line.find(' ') + 1);
    // The time stamp holds one blank, between date and time, so the message starts after the
    // second blank.
    line = line.substr(sp + 1);
    // Drops the blank that ends each message.
    line.pop_back();
    lines.push_back(platform::Win1250ToUtf8(line));
    // Steps over the CRLF; the loop relies on every line, the last one included, ending with one.
    start = end + 2;
  }
  return lines;
}

}  // namespace

// Each code is run against one empty record of its table's layout and must bind to the named
// dataset; the file name is passed in lower case, while the file is written as DATA.DAT.
TEST_F(RunTest, EveryFormRowAndNoMatch) {
  struct Case {
    const char* code;
    const char* table;
    const char* dataset;
  } cases[] = {
      {"X113", "F_X113", "M_X113"},
      {"X23", "F_X113", "M_X113"},
      {"X11935", "F_X113", "M_X113"},
      {"A3VW", "F_SOUBDANI", "M_SOUBDANI"},
      {"A3V3I", "F_SOUBDANI", "M_SOUBDANI"},
      {"M0W", "F_PRIJMYI", "M_PRIJMYI"},
      {"S69W1", "F_SU1", "M_SU1"},
      {"C1W7", "F_VP", "M_VP"},
      {"S2W", "F_VP", "M_VP"},
      {"A441", "F_A441", "M_A441"},
      {"S65W1", "F_ELDP", "M_ELDP"},
      {"S34", "F_NDCSSZ", "M_NDCSSZ"},
      {"S4211", "F_CSSZ", "M_CSSZ"},
      {"S0W", "F_ZP", "M_ZP"},
  };
  std::filesystem::create_directories(dir_ / "MZDY");
  // The firm identity that S65W needs, in the folder that argument 11 points into; the file x
  // named there does not exist.
  WriteTable(dir_ / "MZDY", "BSIDENTP", "BSIDENTP.000", {{}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    WriteTable(data_, c.table, "DATA.DAT", {{}});
    Template(std::string(c.code) + ".RTM");
    // S65W needs the firm identity: point argument 11 at it.
    const auto r = RunJob(
        {c.code, "F", data_, "data.dat", "SKSOUBOR", "-1", "-1", "-1", "-1", "-1", dir_ / "MZDY/x"},
        home_);
    EXPECT_EQ(r.outcome, RunOutcome::kBound) << (r.ui.errors.empty() ? "" : r.ui.errors[0]);
    EXPECT_EQ(r.dataset, c.dataset);
  }
  // A code without a form row ends as kNoForm and shows no error, even though its folder does not
  // exist.
  const auto none = RunJob({"X999", "F", dir_ / "nowhere", "none"}, home_);
  EXPECT_EQ(none.outcome, RunOutcome::kNoForm);
  EXPECT_TRUE(none.ui.errors.empty());
  EXPECT_EQ(report::ChooseForm("S340").inputTable, nullptr);  // first four against "S34"
  EXPECT_EQ(report::ChooseForm("S3").inputTable, nullptr);
}

// Records come in file order for M0W, while X113 sorts them by surname; Formular depends on the
// code, True for S0W and False for S0W1 with the same input.
TEST_F(RunTest, OrderFormularLowerCaseAndFolders) {
  WriteTable(data_, "F_PRIJMYI", "P.DAT", {{{"Osoba", "a"}}, {{"Osoba", "b"}}, {{"Osoba", "c"}}});
  Template("M0W.RTM");
  // Lower-case code, a folder without its trailing backslash.
  const auto r = RunJob({"m0w", "f", data_, "p.dat", "sksoubor"}, home_);
  ASSERT_EQ(r.outcome, RunOutcome::kBound);
  ASSERT_EQ(r.records.size(), 3u);
  EXPECT_EQ(r.records[0].at("Osoba") + r.records[1].at("Osoba") + r.records[2].at("Osoba"), "abc");
  EXPECT_EQ(r.records[0].at("Formular"), "True");

  WriteTable(data_, "F_ZP", "ZP.DAT", {{{"Formular", 1}}});
  Template("S0W.RTM");
  Template("S0W1.RTM");
  EXPECT_EQ(RunJob({"S0W", "B", data_, "ZP.DAT", "SKSOUBOR"}, home_).records.at(0).at("Formular"),
            "True");
  EXPECT_EQ(RunJob({"S0W1", "B", data_, "ZP.DAT", "SKSOUBOR"}, home_).records.at(0).at("Formular"),
            "False");

  WriteTable(data_, "F_X113", "X.DAT",
             {{{"C_Name_Sur", "Zeman"}}, {{"C_Name_Sur", "Adam"}}, {{"C_Name_Sur", "Čech"}}});
  Template("X113.RTM");
  // Čech comes after Zeman, so the sort does not follow Czech alphabet order, where Č comes before
  // Z.
  const auto x = RunJob({"X113", "F", data_, "X.DAT", "SKSOUBOR"}, home_);
  ASSERT_EQ(x.records.size(), 3u);
  EXPECT_EQ(
      x.records[0].at("C_Name_Sur") + x.records[1].at("C_Name_Sur") + x.records[2].at("C_Name_Sur"),
      "AdamZemanČech");
}

TEST_F(RunTest, CopiedValuesAndNulls) {
  // One record covers each kind of copy: trailing blanks, a text of blanks only, text in a numeric
  // field, a Boolean, a whole number and a day number with a fraction.
  WriteTable(data_, "F_X113", "X.DAT",
             {{{"C_Name_Sur", "Novák   "},
               {"sqnr", "12ab"},
               {"Vlastni", 1},
               {"Rezerva", 12},
               {"Dat", 37622.5},
               {"C_Name_Fir", "   "}}});
  Template("X113.RTM");
  const auto r = RunJob({"X113", "F", data_, "X.DAT", "SKSOUBOR"}, home_);
  ASSERT_EQ(r.records.size(), 1u);
  const auto& rec = r.records[0];
  EXPECT_EQ(rec.at("C_Name_Sur"), "Novák");   // right-trimmed
  EXPECT_EQ(rec.at("C_Name_Fir"), "<null>");  // only blanks
  EXPECT_EQ(rec.at("Sqnr"), "<null>");        // does not convert
  EXPECT_EQ(rec.at("Vlastni"), "True");       // a Boolean as text
  EXPECT_EQ(rec.at("Rezerva"), "12");
  EXPECT_EQ(rec.at("Dat"), "37622,5");  // the day number as text
  // A memory field that no input field feeds stays null.
  EXPECT_EQ(rec.at("SNavicSloupec"), "<null>");
}

TEST_F(RunTest, OwnRecordsFilterAndFirmIdentity) {
  // Records in file order; the loop starts at the last one.
  const std::vector<Record> records = {
      {{"Osoba", "1"}, {"Vlastni", 1}, {"Act", "4"}},
      {{"Osoba", "2"}, {"Vlastni", 0}, {"Act", "4"}},
      {{"Osoba", "3"}, {"Vlastni", 1}, {"Act", "3"}},
      {{"Osoba", "4"}, {"Vlastni", 0}, {"Act", "4"}},
  };
  WriteTable(data_, "F_X113", "X.DAT", records);
  WriteTable(dir_ / "FIRMA", "BSIDENTP", "BSIDENTP.000",
             {{{"AdrOSSZ2", "Okresní správa"}, {"MOdeslani", "Brno"}}});
  for (const char* code : {"X11931", "X11932", "X11933", "X11934", "X11935", "X11936"})
    Template(std::string(code) + ".RTM");
  // Collects the last character of each Osoba in dataset order, so "42" means record 4 and then
  // record 2.
  auto osoby = [](const runtest::JobResult& r) {
    std::string s;
    for (const auto& rec : r.records) s += rec.at("Osoba").back();
    return s;
  };
  // Argument 11 only lends its folder: whatever.001 does not exist, yet FIRMA/BSIDENTP.000 is
  // expected to be merged.
  const std::vector<std::string> firm = {
      "SKSOUBOR", "-1", "-1", "-1", "-1", "-1", dir_ / "FIRMA/whatever.001"};
  auto job = [&](const char* code) {
    std::vector<std::string> args = {code, "F", data_, "X.DAT"};
    args.insert(args.end(), firm.begin(), firm.end());
    return RunJob(args, home_);
  };
  const auto own =
      job("X11931");  // Vlastni true and Act 4; the last record fails: no firm identity
  EXPECT_EQ(osoby(own), "1");
  EXPECT_EQ(own.records.at(0).at("AdrOSSZ2"), "<null>");
  const auto foreign = job("X11932");  // the last record passes: firm identity merged into each
  EXPECT_EQ(osoby(foreign), "42");     // equal surnames keep the order of insertion
  EXPECT_EQ(foreign.records.at(0).at("AdrOSSZ2"), "Okresní správa");
  EXPECT_EQ(foreign.records.at(1).at("MOdeslani"), "Brno");
  // X11935 admits only record 4, the last one, so the firm identity is merged.
  const auto last = job("X11935");
  EXPECT_EQ(osoby(last), "4");
  EXPECT_EQ(last.records.at(0).at("MOdeslani"), "Brno");
  EXPECT_EQ(osoby(job("X11936")), "");  // row 1 takes it, no rule admits

  // Without argument 11 the default \MZDY\ on the drive: missing here.
  const auto noFirm = RunJob({"X11935", "F", data_, "X.DAT", "SKSOUBOR"}, home_);
  EXPECT_EQ(noFirm.outcome, RunOutcome::kError);
  EXPECT_EQ(noFirm.ui.errors.at(0), "BSIDENTP: uvedený adresář neexistuje");
}

TEST_F(RunTest, ParameterTablesAndTemplateNames) {
  WriteTable(data_, "F_SOUBDANI", "S.DAT", {{{"Osoba", "1"}}, {{"Osoba", "2"}}});
  // Rewrites PARAM.DAT with one record: the year and variant choose the template name, HeightF and
  // HeightB give the paper height for devices F and B, and Left and Top give the margins.
  auto param = [&](const char* rok, const char* variant) {
    WriteTable(data_, "F_PARAM", "PARAM.DAT",
               {{{"Rok", rok},
                 {"PorSestavy", variant},
                 {"ICO", "12345678"},
                 {"Nazev", "Firma"},
                 {"HeightF", 11.69},
                 {"HeightB", 10.5},
                 {"Left", -1},
                 {"Top", 0.5}}});
  };
  param("2006", "01");
  // Year 2006 and variant 01 give A3VW_06_01.RTM for this code.
  Template("A3VW_06_01.RTM");
  auto r = RunJob({"A3VW", "F", data_, "S.DAT", "PARAM.DAT"}, home_);
  ASSERT_EQ(r.outcome, RunOutcome::kBound) << (r.ui.messages.empty() ? "" : r.ui.messages[0]);
  EXPECT_EQ(r.records.at(1).at("Rok"), "2006");
  // The eight-digit ICO comes back padded with zeros to ten digits.
  EXPECT_EQ(r.records.at(0).at("ICO"), "0012345678");
  EXPECT_EQ(r.records.at(0).at("Nazev"), "Firma");
  EXPECT_FLOAT_EQ(r.params.paperHeight, 11.69f);
  EXPECT_FLOAT_EQ(r.params.marginTop, 0.5f);
  EXPECT_FLOAT_EQ(r.params.marginLeft, -1.0f);
  // Device B takes HeightB, 10.5, where F took HeightF, 11.69.
  EXPECT_FLOAT_EQ(
      RunJob({"A3VW", "B", data_, "S.DAT", "PARAM.DAT"}, home_, false).params.paperHeight, 10.5f);

  // Missing template: the message names the whole path.
  const auto missing = RunJob({"A3V3I", "F", data_, "S.DAT", "PARAM.DAT"}, home_);
  EXPECT_EQ(missing.outcome, RunOutcome::kMissingTemplate);
  EXPECT_EQ(missing.ui.messages.at(0),
            "Neexistuje soubor: " + home_ + "/RB/A3V3I_01.RTM\r\nKONEC tisku");
  // With SKSOUBOR in place of a parameter file there is no year, so Rok stays null.
  EXPECT_EQ(
      RunJob({"A3V3I", "F", data_, "S.DAT", "SKSOUBOR"}, home_, false).records.at(0).at("Rok"),
      "<null>");

  // For M0W, years up to 2005 give _2005, 2006 gives _2007 and later years no year. With variant
  // 01, argument 12 picks the suffix: "3" is appended after the year and "02" stands alone. "0" or
  // text gives no suffix, and a missing argument 12 gives _01.
  struct Case {
    const char* code;
    const char* rok;
    const char* variant;
    std::vector<std::string> extra;
    const char* name;
  } cases[] = {
      {"M0W", "2004", "00", {}, "M0W_2005.RTM"},
      {"M0W", "2005", "00", {}, "M0W_2005.RTM"},
      {"M0W", "2006", "00", {}, "M0W_2007.RTM"},
      {"M0W", "2008", "00", {}, "M0W.RTM"},
      {"M0W", "2006", "01", {"-1", "-1", "-1", "-1", "-1", "x", "3"}, "M0W_2007_3.RTM"},
      {"M0W", "2008", "01", {"-1", "-1", "-1", "-1", "-1", "x", "02"}, "M0W_02.RTM"},
      {"M0W", "2008", "01", {"-1", "-1", "-1", "-1", "-1", "x", "0"}, "M0W.RTM"},
      {"M0W", "2008", "01", {"-1", "-1", "-1", "-1", "-1", "x", "abc"}, "M0W.RTM"},
      {"M0W", "2008", "01", {}, "M0W_01.RTM"},
      {"A3VW", "2007", "00", {}, "A3VW.RTM"},
  };
  WriteTable(data_, "F_PRIJMYI", "P.DAT", {{}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    param(c.rok, c.variant);
    std::vector<std::string> args = {c.code, "F", data_,
                                     std::string(c.code) == "M0W" ? "P.DAT" : "S.DAT", "PARAM.DAT"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto job = RunJob(args, home_, false);
    // The home path and RB are joined with a slash, RB and the file name with a backslash.
    EXPECT_EQ(job.templatePath, home_ + "/RB\\" + c.name);
  }
  EXPECT_EQ(RunJob({"M0W", "F", data_, "P.DAT", "SKSOUBOR"}, home_, false).templatePath,
            home_ + "/RB\\M0W.RTM");
}

TEST_F(RunTest, FourArgumentsAndParam2Location) {
  WriteTable(data_, "F_SOUBDANI", "S.DAT", {{}});
  Template("A3VW.RTM");
  // A3VW given no parameter file argument fails on the missing F_PARAM table.
  const auto four = RunJob({"A3VW", "F", data_, "S.DAT"}, home_);
  EXPECT_EQ(four.outcome, RunOutcome::kError);
  EXPECT_EQ(four.ui.errors.at(0), "F_PARAM: není nadefinována tabulka");

  // S65W with CBSIDENTP in F_PARAM2 and no argument 11: that very file.
  WriteTable(data_, "F_ELDP", "E.DAT", {{{"Osoba", "7"}}});
  WriteTable(dir_ / "MZDY2", "BSIDENTP", "BSIDENTP.002",
             {{{"Adresa1", "Firma  "}, {"Sidlo", "  Brno"}, {"PSC", "60200"}}});
  // CBSIDENTP in F_PARAM2 names the firm identity file itself, which lies outside the data folder.
  WriteTable(data_, "F_PARAM2", "P2.DAT",
             {{{"CBSIDENTP", dir_ / "MZDY2/BSIDENTP.002"}, {"Formular2", 1}}});
  Template("S65W1.RTM");
  const auto eldp = RunJob({"S65W1", "F", data_, "E.DAT", "P2.DAT"}, home_);
  ASSERT_EQ(eldp.outcome, RunOutcome::kBound) << (eldp.ui.errors.empty() ? "" : eldp.ui.errors[0]);
  // Adresa1 and Sidlo are trimmed and joined with one blank: "Firma  " and "  Brno" give "Firma
  // Brno".
  EXPECT_EQ(eldp.records.at(0).at("PAdresa1"), "Firma Brno");
  EXPECT_EQ(eldp.records.at(0).at("PPSC"), "60200");
  EXPECT_EQ(eldp.records.at(0).at("Formular2"), "True");
}

TEST_F(RunTest, ProgressAboveFiftyRecords) {
  Template("C1W.RTM");
  for (int n : {50, 51}) {
    std::vector<Record> records(static_cast<size_t>(n));
    WriteTable(data_, "F_VP", "VP.DAT", records);
    const auto r = RunJob({"C1W", "F", data_, "VP.DAT", "SKSOUBOR"}, home_);
    EXPECT_EQ(r.records.size(), static_cast<size_t>(n));
    // Fifty records show no progress, so progressMax keeps the fixture's -1; 51 records start it
    // at 51, step once per record and end it.
    EXPECT_EQ(r.ui.progressMax, n == 51 ? 51 : -1);
    EXPECT_EQ(r.ui.progressSteps, n == 51 ? 51 : 0);
    EXPECT_EQ(r.ui.progressEnded, n == 51);
  }
  // An error while loading leaves the progress window where it is, behind
  // the error box.
  const auto failed = RunJob({"C1W", "F", data_, "VP.DAT", "SKSOUBOR"}, home_, true, 30);
  EXPECT_EQ(failed.outcome, RunOutcome::kError);
  EXPECT_EQ(failed.ui.errors, std::vector<std::string>{"loading stopped"});
  EXPECT_EQ(failed.ui.progressSteps, 30);
  EXPECT_FALSE(failed.ui.progressEnded);
}

TEST_F(RunTest, TraceLogLines) {
  WriteTable(data_, "F_VP", "VP.DAT", {{}, {}});
  Template("C1W.RTM");
  struct Switch {
    const char* ini;
    bool on;
  } switches[] = {{"1", true},  {"10", true}, {"1 and more\r\n0", true}, {" 1", false},
                  {"0", false}, {"", false},  {nullptr, false}};
  // In these cases the log is on when TISKFORM.INI begins with '1', whatever follows; a leading
  // blank, "0", an empty file or no file leave it off.
  for (const auto& s : switches) {
    SCOPED_TRACE(s.ini ? s.ini : "no file");
    // Both files are removed so each case starts with no log and only its own switch.
    std::filesystem::remove(home_ + "/TISKFORM.LOG");
    std::filesystem::remove(home_ + "/TISKFORM.INI");
    if (s.ini) WriteFile(home_ + "/TISKFORM.INI", s.ini);
    RunJob({"C1W", "F", data_, "VP.DAT", "SKSOUBOR"}, home_);
    EXPECT_EQ(std::filesystem::exists(home_ + "/TISKFORM.LOG"), s.on);
  }
  WriteFile(home_ + "/TISKFORM.INI", "1");
  RunJob({"C1W", "F", data_, "VP.DAT", "SKSOUBOR"}, home_);
  RunJob({"C1W", "F", data_, "VP.DAT", "SKSOUBOR"}, home_);  // the log holds only this run
  // The empty line and the banner open each run; checkpoints 7 to 10 repeat once per record, twice
  // here for the two records, and FormClose adds 26 and 27.
  const std::vector<std::string> expected = {
      "",
      "************ ZAČÁTEK programu Tiskform",
      "TFTiskform.FormShow: 1 - Zakládám TS",
      "TFTiskform.FormShow: 2 - Po založení TS",
      "TFTiskform.FormShow: 3 - Po F1.Open",
      "TFTiskform.FormShow: 4 - Po F1.Last",
      "TFTiskform.FormShow: 5 - Po F1.GetFieldNames(TS)",
      "TFTiskform.FormShow: 6 - Po Mem.Open",
      "TFTiskform.FormShow: if ParamCount>=12",
      "TFTiskform.FormShow: 7 - Před Mem.Insert",
      "TFTiskform.FormShow: 8 - Po Mem.Insert",
      "TFTiskform.FormShow: 9 - Před Mem.Post",
      "TFTiskform.FormShow: 10 - Po Mem.Post",
      "TFTiskform.FormShow: 7 - Před Mem.Insert",
      "TFTiskform.FormShow: 8 - Po Mem.Insert",
      "TFTiskform.FormShow: 9 - Před Mem.Post",
      "TFTiskform.FormShow: 10 - Po Mem.Post",
      "TFTiskform.FormShow: 11 - Před DataSource1.DataSet := Mem",
      "TFTiskform.FormShow: 12 - Po DataSource1.DataSet := Mem",
      "TFTiskform.FormClose: 26 - Z",
      "TFTiskform.FormClose: 27 - K"};
  const std::string log = Log();
  EXPECT_EQ(LogMessages(log), expected);
  // The first message is empty, so the time stamp is followed by two blanks and CRLF.
  EXPECT_EQ(log.substr(log.find(' ', log.find(' ') + 1), 4), "  \r\n");  // time stamp, two blanks
  // The time stamp: d.m.yyyy hh.nn.ss.zzz
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(log[0])));

  // A code without a form logs only the opening lines and FormClose's, none of FormShow's
  // checkpoints.
  RunJob({"X999", "F", data_, "VP.DAT"}, home_);
  EXPECT_EQ(
      LogMessages(Log()),
      (std::vector<std::string>{"", "************ ZAČÁTEK programu Tiskform",
                                "TFTiskform.FormClose: 26 - Z", "TFTiskform.FormClose: 27 - K"}));

  // X113 codes add the handler's lines; argument 11 its own line.
  WriteTable(data_, "F_X113", "X.DAT", {{}});
  Template("X113.RTM");
  RunJob({"X113", "F", data_, "X.DAT", "SKSOUBOR", "-1", "-1", "-1", "-1", "-1", "C:\\"}, home_);
  const auto lines = LogMessages(Log());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "TFTiskform.FormShow: if ParamCount>=11"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "TFTiskform.M_X113CalcFields: 28 - Z"),
            lines.end());
}

TEST_F(RunTest, UnwritableLogShowsBothMessages) {
  // There are two ways to make the log unwritable: a folder in its place when running as root,
  // otherwise a home folder without write permission, so the log cannot be created.
  if (::geteuid() == 0) {
    // root writes anywhere: use a log path that is a folder instead.
    std::filesystem::create_directories(home_ + "/TISKFORM.LOG");
  } else {
    std::filesystem::permissions(
        home_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  WriteFile(home_ + "/TISKFORM.INI", "1");
  const auto r = RunJob({"X999", "F", data_, "X.DAT"}, home_);
  // Write permission is given back before any assertion, so a failing ASSERT cannot leave the
  // temporary folder undeletable.
  std::filesystem::permissions(home_, std::filesystem::perms::owner_all);
  ASSERT_GE(r.ui.messages.size(), 2u);
  EXPECT_EQ(r.ui.messages[0], "Nelze zapisovat do souboru " + home_ +
                                  "/TISKFORM.LOG pravděpodobně je zakázán zápis do souboru");
  // The second message holds the line that failed, the run's first and empty one, ending in the
  // two blanks after the time stamp.
  EXPECT_EQ(r.ui.messages[1].substr(r.ui.messages[1].size() - 2), "  ");
}

TEST_F(RunTest, TemplateLoad) {
  WriteTable(data_, "F_X113", "X.DAT", {{{"C_Name_Sur", "Adam"}}});
  // #225 and #237 are character codes joined to the quoted pieces; the loaded template is expected
  // to hold the whole name as "Oznámení".
  Template("X113.RTM", "object TppReport\n  PrinterSetup.DocumentName = 'Ozn'#225'men'#237\nend\n");
  const auto good = RunJob({"X113", "F", data_, "X.DAT", "SKSOUBOR"}, home_);
  ASSERT_EQ(good.outcome, RunOutcome::kBound) << (good.ui.errors.empty() ? "" : good.ui.errors[0]);
  ASSERT_TRUE(good.loadedTemplate);
  EXPECT_EQ(good.loadedTemplate->report.printerSetup.documentName, "Oznámení");

  // A template that cannot be read ends the run with the reader's error.
  Template("X113.RTM", "object TppReport\n  Caption = 'Výplatní\nend\n");
  const auto broken = RunJob({"X113", "F", data_, "X.DAT", "SKSOUBOR"}, home_);
  EXPECT_EQ(broken.outcome, RunOutcome::kError);
  EXPECT_FALSE(broken.loadedTemplate);
  ASSERT_EQ(broken.ui.errors.size(), 1u);
  EXPECT_EQ(broken.ui.errors[0], home_ + "/RB/X113.RTM:2:13: unterminated string");

  // A FIFO in its place is refused at once.
  std::filesystem::remove(home_ + "/RB/X113.RTM");
  // A FIFO would block a plain open until a writer came; the run is expected to end with an error
  // instead.
  ASSERT_EQ(::mkfifo((home_ + "/RB/X113.RTM").c_str(), 0600), 0);
  const auto fifo = RunJob({"X113", "F", data_, "X.DAT", "SKSOUBOR"}, home_);
  EXPECT_EQ(fifo.outcome, RunOutcome::kError);
  ASSERT_EQ(fifo.ui.errors.size(), 1u);
  EXPECT_EQ(fifo.ui.errors[0], "Cannot open file " + home_ + "/RB/X113.RTM: not a regular file");

  // The data devices read no template; nor do codes that keep the report's own design.
  const auto data = RunJob({"X113", "F", data_, "X.DAT", "SKSOUBOR"}, home_, false);
  EXPECT_EQ(data.outcome, RunOutcome::kBound);
  EXPECT_FALSE(data.loadedTemplate);
  WriteTable(data_, "F_CSSZ", "C.DAT", {{}});
  // S4211 keeps the report's own design, so this file, which is not a text template, is not read
  // and the run still binds.
  Template("S4211.RTM", "TPF0");
  const auto own = RunJob({"S4211", "F", data_, "C.DAT", "SKSOUBOR"}, home_);
  EXPECT_EQ(own.outcome, RunOutcome::kBound) << (own.ui.errors.empty() ? "" : own.ui.errors[0]);
  EXPECT_FALSE(own.loadedTemplate);
}

TEST_F(RunTest, UnwritableLogIsToldOnceAndTriedAgain) {
  // A log path that is a folder: not writable, even for root.
  std::filesystem::create_directories(home_ + "/TISKFORM.LOG");
  WriteFile(home_ + "/TISKFORM.INI", "1");
  WriteTable(data_, "F_X113", "X.DAT", std::vector<Record>(20));
  Template("X113.RTM");
  // Twenty records pass many checkpoints, yet the failure is told once, with the line that failed.
  const auto r = RunJob({"X113", "F", data_, "X.DAT", "SKSOUBOR"}, home_);
  EXPECT_EQ(r.outcome, RunOutcome::kBound);
  EXPECT_EQ(r.records.size(), 20u);
  ASSERT_EQ(r.ui.messages.size(), 2u);  // not both at every checkpoint
  EXPECT_EQ(r.ui.messages[0], "Nelze zapisovat do souboru " + home_ +
                                  "/TISKFORM.LOG pravděpodobně je zakázán zápis do souboru");
  // The line that could not be written: the run's first, the empty one.
  EXPECT_EQ(r.ui.messages[1].substr(r.ui.messages[1].size() - 2), "  ");

  // Each line tries again: once the log can be written, the lines follow,
  // the first of them starting it afresh.
  std::vector<std::string> shown;
  // A TraceLog used directly: the folder still blocks the first Write, which is told through the
  // callback and still returns true.
  report::TraceLog trace(home_ + "/", [&shown](const std::string& m) { shown.push_back(m); });
  EXPECT_TRUE(trace.Write("a"));
  std::filesystem::remove(home_ + "/TISKFORM.LOG");
  // A file with old content replaces the folder; the next Write starts the log afresh, so "old" is
  // gone, and later lines append.
  WriteFile(home_ + "/TISKFORM.LOG", "old\r\n");
  EXPECT_TRUE(trace.Write("b"));
  EXPECT_TRUE(trace.Write("c"));
  // Only the first failure's two messages were shown; the writes that succeed show nothing.
  EXPECT_EQ(shown.size(), 2u);
  const std::string log = ReadFile(home_ + "/TISKFORM.LOG");
  EXPECT_EQ(log.find("old"), std::string::npos) << log;
  EXPECT_NE(log.find(" b \r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" c \r\n"), std::string::npos) << log;
}

// A trace line that the opened log cannot take (here a size limit, as a full
// disk would) ends the run with an input/output error.
TEST_F(RunTest, ALogThatCannotTakeALineEndsTheRun) {
  WriteFile(home_ + "/TISKFORM.INI", "1");
  WriteTable(data_, "F_X113", "X.DAT", {{}});
  Template("X113.RTM");
  // The size limit is set in a forked child so it does not bind the test process; the child
  // reports its verdict through its exit status.
  const pid_t child = ::fork();
  // In the child, SIGXFSZ is ignored so that a write past the RLIMIT_FSIZE limit fails with "File
  // too large" instead of ending the process.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {60, 60};  // the first line fits, the second does not
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto r = RunJob({"X113", "F", data_, "X.DAT", "SKSOUBOR"}, home_);
    // _exit below ends the child without running the test framework's exit handlers or flushing
    // the buffers it shares with the parent.
    const bool ended = r.outcome == RunOutcome::kError && r.ui.errors.size() == 1 &&
                       r.ui.errors[0] == "Cannot write file " + home_ +
                                             "/TISKFORM.LOG: File too large" &&
                       r.ui.messages.size() == 2;  // FormClose's lines, told as before
    ::_exit(ended ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A folder of the switch file's name is no switch file; a switch file that
// is there but cannot be read ends the run with an error.
TEST_F(RunTest, SwitchFileThatIsAFolderOrUnreadable) {
  std::filesystem::create_directories(home_ + "/TISKFORM.INI");
  WriteTable(data_, "F_X113", "X.DAT", {{}});
  Template("X113.RTM");
  const auto folder = RunJob({"X113", "F", data_, "X.DAT", "SKSOUBOR"}, home_);
  EXPECT_EQ(folder.outcome, RunOutcome::kBound);
  EXPECT_FALSE(std::filesystem::exists(home_ + "/TISKFORM.LOG"));
  if (::geteuid() == 0) return;  // root reads any file
  std::filesystem::remove(home_ + "/TISKFORM.INI");
  WriteFile(home_ + "/TISKFORM.INI", "1");
  ::chmod((home_ + "/TISKFORM.INI").c_str(), 0);
  // Mode 0 leaves the switch file unreadable: besides the read error, no log is started even
  // though the file holds "1".
  const auto r = RunJob({"X113", "F", data_, "X.DAT", "SKSOUBOR"}, home_);
  EXPECT_EQ(r.outcome, RunOutcome::kError);
  EXPECT_EQ(r.ui.errors, std::vector<std::string>{"Cannot read file " + home_ +
                                                  "/TISKFORM.INI: Permission denied"});
  EXPECT_FALSE(std::filesystem::exists(home_ + "/TISKFORM.LOG"));
}

TEST_F(RunTest, FirmIdentityWithoutALiveRecordMergesEmptyTexts) {
  // No record: the reader's zero buffer must not reach the merge
  // (the scrambled AdrOSSZ fields would read as mask bytes).
  WriteTable(dir_ / "FIRMA", "BSIDENTP", "BSIDENTP.000",
             {});
  // Each case runs a code that merges firm identity from the empty BSIDENTP.000 and expects empty
  // texts: nulls, and for PAdresa1 only the joining blank.
  WriteTable(data_, "F_X113", "X.DAT", {{{"Osoba", "1"}}});
  WriteTable(data_, "F_ELDP", "E.DAT", {{{"Osoba", "7"}}});
  struct Case {
    const char* code;
    const char* file;
    std::vector<std::pair<const char*, const char*>> fields;
  } cases[] = {
      {"X11935",
       "X.DAT",
       {{"AdrOSSZ2", "<null>"},
        {"AdrOSSZ3", "<null>"},
        {"AdrOSSZ4", "<null>"},
        {"AdrOSSZ5", "<null>"},
        {"MOdeslani", "<null>"}}},
      {"S65W1", "E.DAT", {{"PAdresa1", " "}, {"PPSC", "<null>"}, {"VarSymbol", "<null>"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Template(std::string(c.code) + ".RTM");
    const auto r = RunJob({c.code, "F", data_, c.file, "SKSOUBOR", "-1", "-1", "-1", "-1", "-1",
                           dir_ / "FIRMA/BSIDENTP.000"},
                          home_);
    ASSERT_EQ(r.outcome, RunOutcome::kBound) << (r.ui.errors.empty() ? "" : r.ui.errors[0]);
    ASSERT_EQ(r.records.size(), 1u);
    for (const auto& [field, value] : c.fields) EXPECT_EQ(r.records[0].at(field), value) << field;
  }
}

TEST_F(RunTest, TraceFilesThatAreFifosHoldNothingUp) {
  WriteTable(data_, "F_VP", "VP.DAT", {{}});
  Template("C1W.RTM");
  struct Case {
    const char* fifo;
    size_t messages;  // a FIFO switch file is no switch; a FIFO log is not writable
  } cases[] = {{"TISKFORM.INI", 0}, {"TISKFORM.LOG", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fifo);
    std::filesystem::remove(home_ + "/TISKFORM.INI");
    std::filesystem::remove(home_ + "/TISKFORM.LOG");
    // The log only matters with the switch on, so the switch file is written for the FIFO log
    // case.
    if (std::string(c.fifo) == "TISKFORM.LOG") WriteFile(home_ + "/TISKFORM.INI", "1");
    ASSERT_EQ(::mkfifo((home_ + "/" + c.fifo).c_str(), 0600), 0);
    // Neither FIFO may hold up the run; both cases end bound.
    const auto r = RunJob({"C1W", "F", data_, "VP.DAT", "SKSOUBOR"}, home_);
    EXPECT_EQ(r.outcome, RunOutcome::kBound);
    EXPECT_EQ(r.ui.messages.size(), c.messages);
  }
}

// The run copies every input field into the memory field of the same name as
// text: that field must hold every value the input field can give, or the
// value would be cut or refused (and the field left empty).
TEST(FormData, EveryCopiedInputFieldFitsItsMemoryField) {
  using forms::FieldType;
  using kord::TKordFieldType;
  // One code per form row; each must name an input table and a memory dataset.
  const char* const codes[] = {"X113", "A3VW", "M0W", "S69W1", "C1W", "A44",
                               "S65W", "S34",  "S421", "S0W"};
  for (const char* code : codes) {
    const report::FormChoice choice = report::ChooseForm(code);
    ASSERT_NE(choice.inputTable, nullptr) << code;
    auto table = forms::CreateTable(*forms::FindTableLayout(choice.inputTable));
    auto ds = forms::CreateDataset(*forms::FindDatasetLayout(choice.dataset), nullptr);
    for (int i = 0; i < table->Fields().Count(); ++i) {
      kord::TKordField& in = *table->Fields().Fields(i);
      SCOPED_TRACE(std::string(code) + " " + in.FieldName());
      const forms::MemField* mem = ds->FindField(in.FieldName());
      ASSERT_NE(mem, nullptr);
      const FieldType type = mem->DataType();
      // A text field of size 0 is treated as 20 characters.
      const int textSize = mem->Size() > 0 ? mem->Size() : 20;
      // The longest text the input field gives, and the number it holds.
      int longest = 0;
      bool whole = false;  // a whole number
      int digits = 0;      // its decimal digits, for whole numbers
      bool number = false;
      switch (in.FieldType()) {
        case TKordFieldType::ftString:
          longest = static_cast<const kord::TKordFieldA&>(in).Size();
          break;
        case TKordFieldType::ftNumberString:
          digits = static_cast<const kord::TKordFieldN&>(in).Digits();
          longest = digits;
          number = whole = true;
          break;
        case TKordFieldType::ftFormatedFloat: {
          const auto& f = static_cast<const kord::TKordFieldF&>(in);
          digits = f.IntDigits();
          whole = f.DecDigits() == 0;
          // Sign, digits, and the separator when there are decimals.
          longest = 1 + f.IntDigits() + (f.DecDigits() ? f.DecDigits() + 1 : 0);
          number = true;
          break;
        }
        case TKordFieldType::ftFloat:
          // Taken as 24 characters for any double.
          longest = 24;
          number = true;
          break;
        case TKordFieldType::ftDateTime:  // dates: "dd.mm.yyyy"
          longest = 10;
          break;
        case TKordFieldType::ftBoolean:
          longest = 5;
          break;
        default:  // memo texts: only a text or blob field takes them
          longest = 0;
          break;
      }
      // The payroll system writes some numbers and dates as text: a text
      // field converts when it is short enough for the type.
      const int textLength = in.FieldType() == TKordFieldType::ftString ? longest : -1;
      bool holds = false;
      switch (type) {
        case FieldType::kText:
          holds = textSize >= longest;
          break;
        case FieldType::kBlob:
          holds = true;
          break;
        case FieldType::kInt16:
          // Four digits reach at most 9999, within 16 bits; five could reach 99999, beyond them.
          holds = (whole && digits <= 4) || (textLength >= 0 && textLength <= 4);
          break;
        case FieldType::kInt32:
          // Nine digits stay under 2^31; ten could pass it.
          holds = (whole && digits <= 9) || (textLength >= 0 && textLength <= 9);
          break;
        case FieldType::kCurrency:
          // Currency takes any text, and whole or fixed numbers with at most four decimals, but
          // not a free double.
          holds = textLength >= 0 || (number && in.FieldType() != TKordFieldType::ftFloat &&
                  (in.FieldType() != TKordFieldType::ftFormatedFloat ||
                   static_cast<const kord::TKordFieldF&>(in).DecDigits() <= 4));
          break;
        case FieldType::kFloat:
          holds = number || textLength >= 0;
          break;
        case FieldType::kDate:
        case FieldType::kDateTime:
          // A date needs a date input field, or text of at least 8 characters.
          holds = in.FieldType() == TKordFieldType::ftDateTime || textLength >= 8;
          break;
        case FieldType::kBoolean:
          holds = in.FieldType() == TKordFieldType::ftBoolean;
          break;
      }
      EXPECT_TRUE(holds) << "memory field " << forms::FieldTypeName(type) << " size " << textSize
                         << ", input type " << static_cast<int>(in.FieldType()) << " longest text "
                         << longest;
    }
  }
}
