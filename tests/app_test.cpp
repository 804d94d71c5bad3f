/*
 * Holds end-to-end tests of the tiskform program through the ProgramTest fixture, whose Tiskform
 * call runs it with a command line and extra environment and returns its exit code, standard
 * output and standard error. Some tests run the executable directly with std::system to control
 * its location, links or output. The tests cover the JSON and CSV exports, finding templates
 * beside the executable, exit codes, replacing output files whole, refusing outputs that are job
 * inputs, an unreachable print server and special input files. IsoDate and option parsing are
 * tested directly.
 */
#include "report/app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

#include "report/data_export.h"
#include "report/options.h"
#include "program_fixture.h"
#include "run_fixture.h"

using runtest::WriteTable;
using testutil::ReadFile;
using testutil::WriteFile;

namespace {

using AppTest = ProgramTest;

}  // namespace

TEST_F(AppTest, JsonExportOfAPayslipJob) {
  // Builds one F_VP record with a memo and writes the table and memo files into data_.
  auto vp = forms::CreateTable(*forms::FindTableLayout("F_VP"));
  kord::RecordBuilder b(*vp);
  // AddMemo's result is stored in KonecVL; the memo's CR LF must come through unchanged in both
  // exports.
  const int32_t memo = b.AddMemo(platform::Utf8ToWin1250("Děkujeme\r\nza práci"));
  b.Begin();
  b.SetNumber("Osoba", 123);
  b.SetNumber("PoradiPP", 2);
  b.SetText("Prijmeni", platform::Utf8ToWin1250("Šťastná"));
  b.SetNumber("HrubaMzda", 31250.5);
  b.SetText("KodCM", "7");
  b.SetText("Narozen", "1.2.1980");
  b.SetNumber("NDExist", 1);
  b.SetNumber("KonecVL", memo);
  b.End();
  std::filesystem::create_directories(data_);
  WriteFile(data_ + "/VP.DAT", b.DataFile());
  WriteFile(data_ + "/VP.TAT", b.MemoFile());

  // No template: no error for the data devices.
  const ProgramRun r = Tiskform("--device=json C1W f data vp.dat SKSOUBOR");
  // The json device without --output writes to standard output.
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(j["code"], "C1W");
  EXPECT_EQ(j["dataset"], "M_VP");
  EXPECT_EQ(j["template"], home_ + "/RB/C1W.RTM");
  // The export lists 80 field descriptions: the first is a 30-character stored text, the last is
  // calculated.
  EXPECT_EQ(j["fields"].size(), 80u);
  EXPECT_EQ(j["fields"][0].dump(),
            R"({"name":"NazevVyplmista","type":"text","size":30,"calculated":false})");
  EXPECT_EQ(j["fields"][79].dump(),
            R"({"name":"OsobaCela","type":"text","size":9,"calculated":true})");
  ASSERT_EQ(j["records"].size(), 1u);
  const auto& rec = j["records"][0];
  EXPECT_EQ(rec["Osoba"], 123);
  // The calculated field is filled in the export: Osoba 123 with PoradiPP 2 gives "123 2".
  EXPECT_EQ(rec["OsobaCela"], "123 2");
  EXPECT_EQ(rec["Prijmeni"], "Šťastná");
  EXPECT_EQ(rec["HrubaMzda"].dump(), "31250.5");
  // Dates cross as ISO text, and NDExist's 1 crosses as true.
  EXPECT_EQ(rec["Narozen"], "1980-02-01");
  EXPECT_EQ(rec["NDExist"], true);
  EXPECT_EQ(rec["Formular"], true);  // "f" is upper-cased
  EXPECT_EQ(rec["KodCM"], 7);
  EXPECT_EQ(rec["CM"], 0);  // an F field's 0 crosses as "0", not as an empty text
  EXPECT_EQ(rec["KonecVL"], "Děkujeme\r\nza práci");
  // A text field never set crosses as null.
  EXPECT_EQ(rec["NazevVyplmista"], nullptr);

  // The same as CSV, to a file, chosen through the environment.
  const ProgramRun csv =
      Tiskform("C1W F data VP.DAT SKSOUBOR", "TISKFORM_DEVICE=csv TISKFORM_OUTPUT=vp.csv");
  ASSERT_EQ(csv.code, 0) << csv.err;
  const std::string text = ReadFile(dir_ / "vp.csv");
  // The header row ends at the first CR LF, so the CSV uses CR LF line ends.
  EXPECT_EQ(text.substr(0, text.find("\r\n")).substr(0, 36),
            "NazevVyplmista,ZavStr,Vykon,IC1Osoby");
  // The memo's line break stays inside a quoted CSV field.
  EXPECT_NE(text.find(",\"Děkujeme\r\nza práci\","), std::string::npos);
  EXPECT_NE(text.find(",31250.5,"), std::string::npos);
}

// Without TISKFORM_HOME a program in a folder of its own finds RB\ beside
// itself, wherever it is started from and by whatever link.
TEST_F(AppTest, TheProgramsOwnFolderHoldsItsTemplates) {
  WriteTable(data_, "F_VP", "VP.DAT", {{}});
  // The executable is copied into home_, so its own folder is the one holding RB.
  std::filesystem::copy_file(TISKFORM_EXE, home_ + "/tiskform");
  std::filesystem::create_directories(dir_ / "links");
  std::filesystem::create_symlink(home_ + "/tiskform", dir_ / "links/tiskform");
  struct Case {
    const char* name;
    std::string program, env;
  } cases[] = {
      {"the program's folder", home_ + "/tiskform", "-u TISKFORM_HOME"},
      {"through a link elsewhere", dir_ / "links/tiskform", "-u TISKFORM_HOME"},
      {"an empty TISKFORM_HOME", home_ + "/tiskform", "TISKFORM_HOME="},
  };
  // Every case must find home_/RB/C1W.RTM. The links folder has no RB, so through the link the
  // template is found beside the link's target.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // env -u removes TISKFORM_HOME entirely, while "TISKFORM_HOME=" sets it empty.
    const std::string cmd = "cd '" + dir_.path() + "' && env " + c.env + " LANG=C.UTF-8 '" +
                            c.program + "' --device=json C1W F data VP.DAT SKSOUBOR >out 2>err";
    const int status = std::system(cmd.c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0) << ReadFile(dir_ / "err");
    EXPECT_EQ(nlohmann::json::parse(ReadFile(dir_ / "out"))["template"], home_ + "/RB/C1W.RTM");
  }
}

TEST_F(AppTest, ExitCodes) {
  // Too few parameters gives the Czech usage error on standard error yet exits 0.
  EXPECT_EQ(Tiskform("A B C").code, 0);  // the usage message
  EXPECT_NE(Tiskform("A B C").err.find("Tiskform: ####CHYBA - Příliš málo parametrů"),
            std::string::npos);
  EXPECT_EQ(Tiskform("X999 F data x").code, 0);  // no form
  // Unknown devices and options exit 2.
  EXPECT_EQ(Tiskform("--device=bogus C1W F data x").code, 2);
  EXPECT_EQ(Tiskform("--colour C1W F data x").code, 2);
  EXPECT_EQ(Tiskform("--version").code, 0);
  WriteTable(data_, "F_VP", "VP.DAT", {{}});
  // A missing template exits 1, naming the full template path and the end of the print.
  const ProgramRun missing = Tiskform("C1W F data VP.DAT SKSOUBOR");
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("Neexistuje soubor: " + home_ + "/RB/C1W.RTM\nKONEC tisku"),
            std::string::npos)
      << missing.err;
  // A missing data file exits 1 with a message naming the table layout.
  const ProgramRun broken = Tiskform("--device=json C1W F data NONE.DAT SKSOUBOR");
  EXPECT_EQ(broken.code, 1);
  EXPECT_EQ(broken.err, "Tiskform: F_VP: uvedená tabulka neexistuje\n");
  // A minimal template, so the screen device gets past loading it.
  WriteFile(home_ + "/RB/C1W.RTM", "object TppReport\nend\n");
  // The screen device without a display names the way to a file instead.
  const ProgramRun screen = Tiskform("C1W F data VP.DAT SKSOUBOR");
  EXPECT_EQ(screen.code, 1);
  EXPECT_NE(screen.err.find("neither DISPLAY nor WAYLAND_DISPLAY"), std::string::npos) << screen.err;
  EXPECT_NE(screen.err.find("--device=pdf"), std::string::npos) << screen.err;

  // A display that is named but gone (a stale DISPLAY) ends nothing: files
  // are printed, the usage is told, the preview names the way to a file.
  const std::string gone = "DISPLAY=:97 XAUTHORITY=/nonexistent";
  // A file device never needs the display, so the stale DISPLAY does not matter.
  const ProgramRun pdf = Tiskform("--device=pdf --output=o.pdf C1W F data VP.DAT SKSOUBOR", gone);
  EXPECT_EQ(pdf.code, 0) << pdf.err;
  EXPECT_EQ(pdf.err, "");
  const ProgramRun usage = Tiskform("C1W F data", gone);
  EXPECT_EQ(usage.code, 0) << usage.err;
  // rfind at position 0 checks that standard error starts with the usage text.
  EXPECT_EQ(usage.err.rfind("Tiskform: ####CHYBA - P", 0), 0u) << usage.err;
  const ProgramRun preview = Tiskform("C1W F data VP.DAT SKSOUBOR", gone);
  EXPECT_EQ(preview.code, 1);
  EXPECT_NE(preview.err.find("cannot be reached; print to a file with --device=pdf"),
            std::string::npos)
      << preview.err;
}

// Serial day numbers: 37622 is 2003-01-01, .5 of a day is noon, and 0.123/86400 of a day adds 123
// ms, shown to the millisecond.
TEST(DataExport, IsoDates) {
  EXPECT_EQ(report::IsoDate(37622), "2003-01-01");
  EXPECT_EQ(report::IsoDateTime(37622.5), "2003-01-01T12:00:00");
  EXPECT_EQ(report::IsoDateTime(37622.5 + 0.123 / 86400), "2003-01-01T12:00:00.123");
}

// With no form for the code, the screen device ends silently with 0 and the file devices exit 3. A
// pdf device without --output exits 2 instead, so that check comes first.
TEST_F(AppTest, NoFormForTheCodeIsExitThreeWithoutAWindow) {
  struct Case {
    const char* device;
    int code;
    const char* err;
  } cases[] = {
      {"screen", 0, ""},  // a window ends silently, as the payroll system expects
      {"json", 3, "Tiskform: no form for report code X999\n"},
      {"csv", 3, "Tiskform: no form for report code X999\n"},
      {"pdf --output=x.pdf", 3, "Tiskform: no form for report code X999\n"},
      {"pdf", 2, "tiskform: the pdf device writes a file: give it with --output=PATH\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    const ProgramRun r = Tiskform(std::string("--device=") + c.device + " x999 F data x");
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err);
  }
}

TEST_F(AppTest, AFailedWriteOfStandardOutputIsAnError) {
  WriteTable(data_, "F_VP", "VP.DAT", {{}});
  // /dev/full makes every write to standard output fail; each command must then exit 1 and mention
  // the write.
  for (const char* args : {"--help", "--version", "--device=json C1W F data VP.DAT SKSOUBOR",
                           "--device=csv --output=- C1W F data VP.DAT SKSOUBOR"}) {
    SCOPED_TRACE(args);
    // TISKFORM_EXE is a string literal, joined to its neighbours at compile time.
    const std::string cmd = "cd '" + dir_.path() + "' && TISKFORM_HOME='" + home_ +
                            "' " TISKFORM_EXE " " + args + " >/dev/full 2>err";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(dir_ / "err").find("write"), std::string::npos) << ReadFile(dir_ / "err");
  }
}

TEST_F(AppTest, OutputFilesAreReplacedWhole) {
  WriteTable(data_, "F_VP", "VP.DAT", {{{"Osoba", 5}}});
  std::filesystem::create_directories(dir_ / "exports");
  // A name of 244 characters must still be written under exactly that name.
  const std::string longName = "exports/" + std::string(244, 'v');
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::string output;  // as given
    std::string target;  // where the CSV must land; empty: standard output
    mode_t mode;         // 0: not checked
  } cases[] = {
      {"a 0600 export stays 0600", [&] {
         WriteFile(dir_ / "exports/vp.csv", "old");
         ::chmod((dir_ / "exports/vp.csv").c_str(), 0600);
       },
       "exports/vp.csv", "exports/vp.csv", 0600},
      {"a symlink stays a symlink", [&] {
         WriteFile(dir_ / "exports/real.csv", "old");
         std::filesystem::create_symlink("real.csv", dir_ / "exports/link.csv");
       },
       "exports/link.csv", "exports/real.csv", 0},
      {"a 244-byte name", [] {}, longName, longName, 0},
      {"standard output by name", [] {}, "/dev/stdout", "", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    const ProgramRun r =
        Tiskform("--device=csv --output=" + c.output + " C1W F data VP.DAT SKSOUBOR");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string csv = c.target.empty() ? r.out : ReadFile(dir_ / c.target);
    EXPECT_EQ(csv.substr(0, 15), "NazevVyplmista,");
    // The mask keeps the permission bits only, so an existing 0600 export must not be widened.
    if (c.mode != 0) {
      struct stat st {};
      ::stat((dir_ / c.target).c_str(), &st);
      EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
  }
  // Writing through the link replaced the target's content but left the link itself in place.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "exports/link.csv"));
  // Nothing but the exports themselves: no temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "exports"), {}), 4);
  // An output in a folder that does not exist exits 1 with the file named.
  const ProgramRun bad = Tiskform("--device=csv --output=none/x.csv C1W F data VP.DAT SKSOUBOR");
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("Cannot create file none/x.csv"), std::string::npos) << bad.err;
}

TEST_F(AppTest, AnOutputThatIsAnInputIsRefused) {
  WriteTable(data_, "F_VP", "VP.DAT", {{{"Osoba", 5}}});
  WriteFile(home_ + "/RB/C1W.RTM", "object TppReport\nend\n");
  std::filesystem::create_symlink(data_ + "/VP.DAT", dir_ / "vp-link.pdf");
  // The first page of a set of pictures, of drawings.
  std::filesystem::create_symlink(home_ + "/RB/C1W.RTM", dir_ / "rb-1.png");
  std::filesystem::create_symlink(data_ + "/VP.DAT", dir_ / "vp-1.svg");
  const std::string table = ReadFile(data_ + "/VP.DAT"), memo = ReadFile(data_ + "/VP.TAT");
  const struct {
    std::string device, output, named;  // named: the file the message names; the output when empty
  } cases[] = {{"csv", data_ + "/VP.DAT", ""},
               {"json", data_ + "/VP.TAT", ""},
               {"pdf", home_ + "/RB/C1W.RTM", ""},
               {"pdf", dir_ / "vp-link.pdf", ""},
               {"png", dir_ / "rb.png", dir_ / "rb-1.png"},
               {"svg", dir_ / "vp.svg", dir_ / "vp-1.svg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const ProgramRun r =
        Tiskform("--device=" + c.device + " --output=" + c.output + " C1W F data VP.DAT SKSOUBOR");
    EXPECT_EQ(r.code, 1);
    // The message names the file that would have been written: the numbered one for the picture
    // devices.
    EXPECT_EQ(r.err, "Tiskform: Cannot write " + (c.named.empty() ? c.output : c.named) +
                         ": the job reads that file\n");
  }
  // A refused job leaves every input byte for byte as it was.
  EXPECT_EQ(ReadFile(data_ + "/VP.DAT"), table);
  EXPECT_EQ(ReadFile(data_ + "/VP.TAT"), memo);
  EXPECT_EQ(ReadFile(home_ + "/RB/C1W.RTM"), "object TppReport\nend\n");
}

TEST_F(AppTest, AnUnreachablePrintServerIsNamedAsSuch) {
  WriteTable(data_, "F_VP", "VP.DAT", {{{"Osoba", 5}}});
  WriteFile(home_ + "/RB/C1W.RTM", "object TppReport\nend\n");
  // The message is the same whether the printer is given or the default is used.
  for (const char* printer : {"", " --printer=Laser"}) {
    SCOPED_TRACE(printer);
    const ProgramRun r = Tiskform(std::string("--device=printer") + printer +
                                      " C1W F data VP.DAT SKSOUBOR",
                                  "CUPS_SERVER=/nonexistent/cups.sock");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "Tiskform: Cannot reach the print server /nonexistent/cups.sock (is CUPS running?)\n");
  }
}

TEST_F(AppTest, SpecialFilesAreRefusedWithoutWaiting) {
  WriteTable(data_, "F_VP", "VP.DAT", {{}});
  // The memo file a FIFO: no writer will ever come.
  std::filesystem::remove(data_ + "/VP.TAT");
  // Opening a FIFO for reading would block until a writer comes; the program must refuse it as not
  // a regular file.
  ASSERT_EQ(::mkfifo((data_ + "/VP.TAT").c_str(), 0600), 0);
  const ProgramRun r = Tiskform("--device=json C1W F data VP.DAT SKSOUBOR");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Tiskform: Cannot open file data/VP.TAT: not a regular file\n");
}

// Options stand only before the first positional argument; whatever follows,
// a margin of -1 included, is positional. Each case parses afresh, as a
// second run in one process would.
TEST(ParseOptions, OptionsEndAtTheFirstPositionalArgument) {
  // Each case gives the arguments after the program name, the expected error, the positional
  // arguments and the dpi, which is 150 when not given. Unique prefixes such as --dev and --dp are
  // accepted; --d is ambiguous.
  const struct {
    std::vector<const char*> args;
    std::string error;  // empty: parsed
    std::vector<std::string> positional;
    int dpi;
  } cases[] = {
      {{"--device=json", "C1W", "F", "data", "VP.DAT", "SKSOUBOR", "-1", "-1", "-1", "-1", "-1"},
       "",
       {"C1W", "F", "data", "VP.DAT", "SKSOUBOR", "-1", "-1", "-1", "-1", "-1"},
       150},
      {{"--device", "json", "--dpi", "30", "C1W", "--help"}, "", {"C1W", "--help"}, 30},
      {{"--device=json", "-1", "F"}, "", {"-1", "F"}, 150},
      {{"--device=json", "--", "--version", "-"}, "", {"--version", "-"}, 150},
      {{"--device=json", "--output"}, "option --output needs a value", {}, 150},
      {{"--colour", "C1W"}, "unknown option --colour", {}, 150},
      {{"--help=x"}, "option --help takes no value", {}, 150},
      {{"--d=pdf", "C1W"}, "ambiguous option --d (--dpi, --device)", {}, 150},
      {{"--dev=json", "--dp=30", "C1W"}, "", {"C1W"}, 30},
      {{"--dpi=5", "C1W"}, "--dpi takes a whole number from 10 to 1200, not 5", {}, 150},
      // Above what the PNG device draws: refused here, not after the layout.
      {{"--dpi=2400", "C1W"}, "--dpi takes a whole number from 10 to 1200, not 2400", {}, 150},
  };
  for (const auto& c : cases) {
    // ParseOptions takes argv as main gets it, program name first.
    std::vector<const char*> argv{"tiskform"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.empty() ? "" : c.args.front());
    report::Options o;
    std::string error;
    const bool ok = report::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(ok, c.error.empty());
    if (!ok) continue;
    EXPECT_EQ(o.positional, c.positional);
    EXPECT_EQ(o.dpi, c.dpi);
    // None of the cases parses help or version: "--help" after C1W is positional.
    EXPECT_FALSE(o.help || o.version);
  }
}
