// Print jobs through the real program to PDF, read back with poppler's
// pdftotext and pdfinfo: what stands on the pages, how they break, their size.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cups/cups.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "run_fixture.h"

using runtest::WriteTable;
using testutil::ReadFile;
using testutil::WriteFile;

namespace {

// Texts of one page (1-based), or of all pages when `page` is 0, layout kept.
std::string PdfText(const std::string& pdf, int page = 0) {
  const std::string range =
      page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : std::string();
  return testutil::Shell("pdftotext -layout" + range + " '" + pdf + "' - 2>/dev/null");
}

std::string PdfInfo(const std::string& pdf, const std::string& key) {
  const std::string info = testutil::Shell("pdfinfo '" + pdf + "' 2>/dev/null");
  const size_t at = info.find(key + ":");
  if (at == std::string::npos) return {};
  size_t b = info.find_first_not_of(' ', at + key.size() + 1);
  return info.substr(b, info.find('\n', b) - b);
}

// The CUPS queue that writes every job as a PDF file, and the folder of its
// files (scripts/cups-pdf-queue.sh).
std::pair<std::string, std::string> PdfQueue() {
  const char* queue = std::getenv("TISKFORM_TEST_PRINTER");
  const char* outDir = std::getenv("TISKFORM_TEST_PRINTER_OUT");
  return {queue ? queue : "TiskformPDF", outDir ? outDir : "/var/spool/cups-pdf/tiskform"};
}

bool QueueExists(const std::string& printer) {
  return testutil::Shell("lpstat -p '" + printer + "' 2>/dev/null").find("printer " + printer + " ") !=
         std::string::npos;
}

class PrintTest : public ProgramTest {
 protected:
  ProgramRun Tiskform(const std::string& args) {
    return ProgramTest::Tiskform(args, "TISKFORM_DECIMAL_SEPARATOR=,");
  }
};

// A wage list: a group per person with its total, the grand total, and
// "Strana n z m" in the footer. Bands of 10 mm on a page with room for 24.
const char* const kWageList = R"(object TppReport
  PrinterSetup.DocumentName = 'Mzdy'
  PrinterSetup.PaperName = 'A4'
  PrinterSetup.PaperSize = 9
  PrinterSetup.mmPaperWidth = 210000
  PrinterSetup.mmPaperHeight = 297000
  PrinterSetup.mmMarginBottom = 18500
  PrinterSetup.mmMarginLeft = 10000
  PrinterSetup.mmMarginRight = 10000
  PrinterSetup.mmMarginTop = 18500
  Units = utMillimeters
  DataPipelineName = 'ppDBPipeline1'
  PassSetting = psTwoPass
  object ppHeaderBand1: TppHeaderBand
    mmHeight = 10000
    object ppLabel1: TppLabel
      Caption = 'Seznam mezd '#8211' '#268'ty'#345'i '#345'ady'
      Font.Name = 'Arial'
      Font.Size = 12
      mmLeft = 0
      mmTop = 0
      mmWidth = 120000
      mmHeight = 6000
    end
  end
  object ppDetailBand1: TppDetailBand
    mmHeight = 10000
    object ppDBText1: TppDBText
      DataField = 'Prijmeni'
      DataPipelineName = 'ppDBPipeline1'
      mmLeft = 10000
      mmTop = 0
      mmWidth = 80000
      mmHeight = 5000
    end
    object ppDBText2: TppDBText
      DataField = 'HrubaMzda'
      DataPipelineName = 'ppDBPipeline1'
      DisplayFormat = '#,0.00'
      TextAlignment = taRightJustified
      mmLeft = 100000
      mmTop = 0
      mmWidth = 60000
      mmHeight = 5000
    end
  end
  object ppFooterBand1: TppFooterBand
    mmHeight = 10000
    object ppSystemVariable1: TppSystemVariable
      VarType = vtPageSetDesc
      mmLeft = 150000
      mmTop = 0
      mmWidth = 40000
      mmHeight = 5000
    end
  end
  object ppSummaryBand1: TppSummaryBand
    mmHeight = 10000
    object ppLabel3: TppLabel
      Caption = 'Celkem za firmu'
      mmLeft = 10000
      mmTop = 0
      mmWidth = 60000
      mmHeight = 5000
    end
    object ppDBCalc2: TppDBCalc
      DataField = 'HrubaMzda'
      DataPipelineName = 'ppDBPipeline1'
      DisplayFormat = '#,0.00'
      TextAlignment = taRightJustified
      mmLeft = 100000
      mmTop = 0
      mmWidth = 60000
      mmHeight = 5000
    end
  end
  object ppGroup1: TppGroup
    BreakName = 'Prijmeni'
    DataPipelineName = 'ppDBPipeline1'
    object ppGroupHeaderBand1: TppGroupHeaderBand
      mmHeight = 10000
      object ppDBText3: TppDBText
        DataField = 'Prijmeni'
        DataPipelineName = 'ppDBPipeline1'
        Font.Style = [fsBold]
        mmLeft = 0
        mmTop = 0
        mmWidth = 80000
        mmHeight = 5000
      end
    end
    object ppGroupFooterBand1: TppGroupFooterBand
      mmHeight = 10000
      object ppLabel2: TppLabel
        Caption = 'Celkem za osobu'
        mmLeft = 10000
        mmTop = 0
        mmWidth = 60000
        mmHeight = 5000
      end
      object ppDBCalc1: TppDBCalc
        DataField = 'HrubaMzda'
        DataPipelineName = 'ppDBPipeline1'
        DisplayFormat = '#,0.00'
        ResetGroup = ppGroup1
        TextAlignment = taRightJustified
        mmLeft = 100000
        mmTop = 0
        mmWidth = 60000
        mmHeight = 5000
      end
    end
  end
end
)";

TEST_F(PrintTest, MultiPageJobBreaksPagesAndGroupsWithTotalsAndPageNumbers) {
  // Three people with 15, 15 and 25 wage records of 1 000,50 Kč each.
  std::vector<runtest::Record> records;
  const char* const people[] = {"Čermák", "Šťastná", "Žižka"};
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < (p == 2 ? 25 : 15); ++i)
      records.push_back({{"Osoba", p + 1}, {"Prijmeni", people[p]}, {"HrubaMzda", 1000.5}});
  WriteTable(data_, "F_VP", "VP.DAT", records);
  WriteFile(home_ + "/RB/C1W.RTM", kWageList);

  const ProgramRun r = Tiskform("--device=pdf --output=mzdy.pdf C1W F data VP.DAT SKSOUBOR");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string pdf = dir_ / "mzdy.pdf";
  // 3 × (group header + footer) + 55 details + summary = 62 bands of 10 mm,
  // 24 to a page between the page header and footer: three pages.
  ASSERT_EQ(PdfInfo(pdf, "Pages"), "3");
  EXPECT_EQ(PdfInfo(pdf, "Title"), "Mzdy");
  const std::string all = PdfText(pdf);
  EXPECT_NE(all.find("Seznam mezd – Čtyři řady"), std::string::npos);
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const std::string text = PdfText(pdf, page);
    EXPECT_NE(text.find("Strana " + std::to_string(page) + " z 3"), std::string::npos) << text;
    EXPECT_NE(text.find("Seznam mezd"), std::string::npos);  // the header on every page
  }
  // Group totals reset per person; the summary adds all 55 records.
  std::vector<std::string> totals;
  for (size_t at = 0; (at = all.find("Celkem za osobu", at)) != std::string::npos; ++at) {
    const std::string line = all.substr(at, all.find('\n', at) - at);
    totals.push_back(line.substr(line.find_first_not_of(' ', 15)));
  }
  ASSERT_EQ(totals.size(), 3u);
  EXPECT_NE(totals[0].find("007,50"), std::string::npos) << totals[0];
  EXPECT_EQ(totals[0], totals[1]);
  EXPECT_NE(totals[2].find("25"), std::string::npos) << totals[2];
  EXPECT_NE(totals[2].find("012,50"), std::string::npos) << totals[2];
  const size_t grand = all.find("Celkem za firmu");
  ASSERT_NE(grand, std::string::npos);
  EXPECT_NE(all.substr(grand, all.find('\n', grand) - grand).find("027,50"), std::string::npos);
  // Each person's group begins with its name in the group header.
  for (const char* p : people) EXPECT_NE(all.find(p), std::string::npos) << p;
}

TEST_F(PrintTest, PaperHeightFollowsArgumentsThenParameterTableThenTemplate) {
  WriteTable(data_, "F_VP", "VP.DAT", {{{"Osoba", 1}, {"Prijmeni", "Nový"}}});
  // Inches: the template stores no Units.
  WriteFile(home_ + "/RB/C1W.RTM",
            "object TppReport\n  PrinterSetup.mmPaperWidth = 210000\n"
            "  PrinterSetup.mmPaperHeight = 297000\n"
            "  object ppDetailBand1: TppDetailBand\n    mmHeight = 10000\n"
            "    object ppDBText1: TppDBText\n      DataField = 'Prijmeni'\n"
            "      mmWidth = 50000\n      mmHeight = 5000\n    end\n  end\nend\n");
  WriteTable(data_, "F_PARAM", "PARAM.DAT", {{{"HeightF", 11.0}, {"Left", -1}, {"Top", -1},
                                              {"Right", -1}, {"Bottom", -1}}});
  struct Case {
    const char* name;
    const char* args;
    const char* size;  // pdfinfo's "Page size"
  } cases[] = {
      {"the template", "SKSOUBOR", "595 x 842 pts (A4)"},
      {"the parameter table, not divided", "PARAM.DAT", "595 x 792 pts"},
      {"argument 6 divided by 100 wins over the table", "PARAM.DAT 1000", "595 x 720 pts"},
      {"argument 6 as -1 keeps the template despite the table", "PARAM.DAT -1",
       "595 x 842 pts (A4)"},
      {"an argument that is no number sets nothing", "PARAM.DAT abc",
       "595 x 842 pts (A4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ / "p.pdf");
    const ProgramRun r =
        Tiskform(std::string("--device=pdf --output=p.pdf C1W F data VP.DAT ") + c.args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(PdfInfo(dir_ / "p.pdf", "Page size"), c.size);
    EXPECT_NE(PdfText(dir_ / "p.pdf").find("Nový"), std::string::npos);
  }
}

TEST_F(PrintTest, MarginsMoveTheContent) {
  WriteTable(data_, "F_VP", "VP.DAT", {{{"Osoba", 1}, {"Prijmeni", "Okraj"}}});
  WriteFile(home_ + "/RB/C1W.RTM",
            "object TppReport\n  Units = utMillimeters\n  PrinterSetup.mmPaperWidth = 210000\n"
            "  PrinterSetup.mmPaperHeight = 297000\n  PrinterSetup.mmMarginLeft = 0\n"
            "  PrinterSetup.mmMarginTop = 0\n"
            "  object ppDetailBand1: TppDetailBand\n    mmHeight = 10000\n"
            "    object ppDBText1: TppDBText\n      DataField = 'Prijmeni'\n"
            "      mmWidth = 50000\n      mmHeight = 5000\n    end\n  end\nend\n");
  // Left 100 mm and top 150 mm (arguments in hundredths of the unit).
  const ProgramRun r = Tiskform(
      "--device=pdf --output=m.pdf C1W F data VP.DAT SKSOUBOR -1 10000 -1 15000 -1");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string bbox = testutil::Shell("pdftotext -bbox '" + (dir_ / "m.pdf") + "' - 2>/dev/null");
  const size_t word = bbox.find(">Okraj<");
  ASSERT_NE(word, std::string::npos) << bbox;
  const size_t tag = bbox.rfind("<word", word);
  const std::string attrs = bbox.substr(tag, word - tag);
  auto attr = [&](const char* name) {
    const size_t a = attrs.find(std::string(name) + "=\"");
    return std::stod(attrs.substr(a + std::string(name).size() + 2));
  };
  EXPECT_NEAR(attr("xMin") * 25.4 / 72, 100, 1.5);  // mm
  EXPECT_NEAR(attr("yMin") * 25.4 / 72, 150, 2.5);
}

TEST_F(PrintTest, TraceOfAPrintedJob) {
  WriteFile(home_ + "/TISKFORM.INI", "1");
  WriteTable(data_, "F_VP", "VP.DAT", {{{"Osoba", 1}}});
  WriteFile(home_ + "/RB/C1W.RTM", "object TppReport\nend\n");
  const ProgramRun r =
      Tiskform("--device=pdf --output=t.pdf C1W F data VP.DAT SKSOUBOR 2970 -1");
  ASSERT_EQ(r.code, 0) << r.err;
  std::string log = ReadFile(home_ + "/TISKFORM.LOG");
  std::vector<std::string> tail;
  for (size_t at = log.find("FormShow: 12 -"); at != std::string::npos;) {
    const size_t eol = log.find("\r\n", at);
    const size_t start = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
    std::string line = log.substr(start, eol - start);
    // Without the time stamp "d.m.yyyy hh.nn.ss.zzz ".
    const size_t stamp = line.find(' ', line.find(' ') + 1);
    tail.push_back(line.substr(stamp + 1));
    at = eol == std::string::npos || eol + 2 >= log.size() ? std::string::npos : eol + 2;
  }
  const std::vector<std::string> expected = {
      "TFTiskform.FormShow: 12 - Po DataSource1.DataSet := Mem ",
      "TFTiskform.FormShow: 15 - if ParamCount>=6 ",
      "TFTiskform.FormShow: 16 - if ParamCount>=7 ",
      "TFTiskform.FormShow: 20 - P\xF8" "ed R_X113.Print ",
      // The file stands where the preview would, with the preview's trace.
      "TFTiskform.R_X113PPreviewFormCreate: 22 - Z ",
      "TFTiskform.R_X113PPreviewFormCreate: 23 - K ",
      "TFTiskform.R_X113PPreviewFormClose: 24 - Z ",
      "TFTiskform.FormClose: 26 - Z ",
      "TFTiskform.FormClose: 27 - K ",
      "TFTiskform.R_X113PPreviewFormClose: 25 - K ",
      "TFTiskform.FormShow: 21 - Po R_X113.Print ",
      "************ KONEC programu Tiskform ",
      " ",
  };
  EXPECT_EQ(tail, expected) << log;
}

TEST_F(PrintTest, ATemplateThatCannotBeReadPrintsNothing) {
  WriteTable(data_, "F_VP", "VP.DAT", {{{"Osoba", 1}}});
  WriteFile(home_ + "/RB/C1W.RTM", "object TppReport\n  object ppLabel1: TppLabel\n"
                                   "    Caption = 'V'#253'plat\n  end\nend\n");
  const ProgramRun r = Tiskform("--device=pdf --output=x.pdf C1W F data VP.DAT SKSOUBOR");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Tiskform: " + home_ + "/RB/C1W.RTM:3:22: unterminated string\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.pdf"));
  EXPECT_EQ(testutil::Shell("ls -A '" + dir_.path() + "' | grep -c x.pdf"), "0\n");  // no temporary left
}

TEST_F(PrintTest, PngPagesAreNumbered) {
  std::vector<runtest::Record> records(30, {{"Osoba", 1}, {"Prijmeni", "Malá"}});
  WriteTable(data_, "F_VP", "VP.DAT", records);
  std::string list = kWageList;
  WriteFile(home_ + "/RB/C1W.RTM", list);
  const ProgramRun r = Tiskform("--device=png --dpi=30 --output=s.png C1W F data VP.DAT SKSOUBOR");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "s-1.png"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "s-2.png"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "s-3.png"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "s.png"));
  // 210 mm at 30 dpi.
  EXPECT_NE(testutil::Shell("file '" + (dir_ / "s-1.png") + "'").find("248 x 351"), std::string::npos);
}

TEST_F(PrintTest, DemoPayslipJobPrintsItsValues) {
  ASSERT_EQ(std::system(("'" MAKE_DEMO_DATA_EXE "' '" + dir_.path() + "' >/dev/null").c_str()), 0);
  std::filesystem::remove_all(home_ + "/RB");
  std::filesystem::copy(DEMO_FORMS_DIR, home_ + "/RB");
  const ProgramRun r =
      Tiskform("--device=pdf --output=pasky.pdf C1W F data VYPLPAS.DAT SKSOUBOR");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string pdf = dir_ / "pasky.pdf";
  EXPECT_EQ(PdfInfo(pdf, "Title"), "Výplatní pásky");
  std::string text = PdfText(pdf);
  // Amounts are grouped with no-break spaces; read them as plain ones.
  for (size_t at; (at = text.find("\xC2\xA0")) != std::string::npos;) text.replace(at, 2, " ");
  for (const char* expected : {"VÝPLATNÍ PÁSKA", "Šedivý", "Jiří", "Žáková", "Markéta",
                               "Strojírny Vysočina a.s.", "Základní mzda", "32 895,00",
                               "30 645,00", "Strana 1 z 2"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

TEST_F(PrintTest, PrinterDeviceThroughCups) {
  const auto [printer, out] = PdfQueue();
  if (!QueueExists(printer))
    GTEST_SKIP() << "no CUPS queue " << printer << " (scripts/cups-pdf-queue.sh makes one)";
  WriteTable(data_, "F_VP", "VP.DAT", {{{"Osoba", 1}, {"Prijmeni", "Tisk"}}});
  // cups-pdf names its file after the job's title: the document name.
  const std::string title = "tiskform-printer-device-" + std::to_string(::getpid());
  WriteFile(home_ + "/RB/C1W.RTM",
            "object TppReport\n  PrinterSetup.DocumentName = '" + title + "'\n"
            "  PrinterSetup.mmPaperWidth = 210000\n  PrinterSetup.mmPaperHeight = 297000\n"
            "  object ppDetailBand1: TppDetailBand\n    mmHeight = 10000\n"
            "    object ppDBText1: TppDBText\n      DataField = 'Prijmeni'\n"
            "      mmWidth = 50000\n      mmHeight = 5000\n    end\n  end\nend\n");
  const ProgramRun r = Tiskform("--device=printer --printer=" + printer +
                            " C1W F data VP.DAT SKSOUBOR");
  ASSERT_EQ(r.code, 0) << r.err;
  std::string pdf;
  for (int i = 0; i < 600 && pdf.empty(); ++i) {
    ::usleep(100'000);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(out, ec))
      if (e.path().filename().string().find(title) != std::string::npos) pdf = e.path();
  }
  ASSERT_FALSE(pdf.empty()) << "the queue wrote no PDF into " << out;
  std::string pages;
  for (int i = 0; i < 50 && pages.empty(); ++i) {
    ::usleep(100'000);  // still being written
    pages = PdfInfo(pdf, "Pages");
  }
  EXPECT_EQ(pages, "1");
  EXPECT_EQ(PdfInfo(pdf, "Page size"), "595 x 842 pts (A4)");
  std::filesystem::remove(pdf);
}

// A word of `pdftotext -bbox`, in points from the page's top-left corner.
struct Word {
  double xMin, yMin, xMax, yMax;
};

std::vector<Word> PdfWords(const std::string& pdf, int page) {
  const std::string xml = testutil::Shell("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                          std::to_string(page) + " '" + pdf + "' - 2>/dev/null");
  static const std::regex word(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">");
  std::vector<Word> words;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return words;
}

// The first and last rows (in points) with ink in a box of the page, -1 and -1 when none.
std::pair<double, double> InkRows(const QImage& page, double dpi, double left, double top,
                                  double right, double bottom) {
  const double px = dpi / 72.0;
  int first = -1, last = -1;
  for (int y = std::max(0, int(top * px)); y <= std::min(page.height() - 1, int(bottom * px)); ++y)
    for (int x = std::max(0, int(left * px)); x <= std::min(page.width() - 1, int(right * px)); ++x)
      if (qGray(page.pixel(x, y)) < 128) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first < 0 ? -1 : first / px, last < 0 ? -1 : last / px};
}

// A CUPS job's attribute as text, empty when the job has none.
std::string JobAttribute(int jobId, const char* name) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  std::string value;
  if (ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")) {
    if (ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
      char text[256];
      ippAttributeString(attr, text, sizeof text);
      value = text;
    }
    ippDelete(response);
  }
  return value;
}

// The demo payslips printed on the CUPS queue that writes PDF files stand
// where the template puts them, as the PDF device draws them: no "fit to
// page" by Qt or CUPS, no shift. The queue's files come through PostScript
// with the texts' letters re-encoded, so words are matched by place: every
// word the queue printed starts and ends within 0.3 mm of a word the PDF
// device drew (x from pdftotext -bbox), and its ink rows lie within 0.3 mm
// of that word's (the fonts' boxes of the re-encoded texts say nothing of
// their height). Needs scripts/cups-pdf-queue.sh.
TEST_F(PrintTest, DemoPayslipsPrintAtTheirActualSizeThroughCups) {
  const auto [printer, out] = PdfQueue();
  if (!QueueExists(printer))
    GTEST_SKIP() << "no CUPS queue " << printer << " (scripts/cups-pdf-queue.sh makes one)";
  ASSERT_EQ(std::system(("'" MAKE_DEMO_DATA_EXE "' '" + dir_.path() + "' >/dev/null").c_str()), 0);
  std::filesystem::remove_all(home_ + "/RB");
  std::filesystem::copy(DEMO_FORMS_DIR, home_ + "/RB");
  ProgramRun r = Tiskform("--device=pdf --output=pasky.pdf C1W F data VYPLPAS.DAT SKSOUBOR");
  ASSERT_EQ(r.code, 0) << r.err;
  cups_job_t* jobs = nullptr;
  int lastJob = 0;
  const int before = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < before; ++i) lastJob = std::max(lastJob, jobs[i].id);
  cupsFreeJobs(before, jobs);
  r = Tiskform("--device=printer --printer=" + printer + " C1W F data VYPLPAS.DAT SKSOUBOR");
  ASSERT_EQ(r.code, 0) << r.err;

  // Our job: the queue's first after lastJob with the payslips' title.
  int job = 0;
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < n; ++i)
    if (jobs[i].id > lastJob && std::string(jobs[i].title) == "Výplatní pásky" && (!job || jobs[i].id < job))
      job = jobs[i].id;
  cupsFreeJobs(n, jobs);
  ASSERT_NE(job, 0) << "no job on " << printer;
  EXPECT_EQ(JobAttribute(job, "print-scaling"), "none");
  EXPECT_EQ(JobAttribute(job, "fit-to-page"), "false");

  std::string pdf;
  const std::string suffix = "job_" + std::to_string(job) + ".pdf";
  for (int i = 0; i < 600 && PdfInfo(pdf, "Pages").empty(); ++i) {
    ::usleep(100'000);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(out, ec)) {
      const std::string name = e.path().filename().string();
      if (name.size() > suffix.size() && name.ends_with("-" + suffix)) pdf = e.path();
    }
  }
  ASSERT_FALSE(pdf.empty()) << "the queue wrote no PDF into " << out;
  const std::string drawn = dir_ / "pasky.pdf";
  EXPECT_EQ(PdfInfo(pdf, "Pages"), PdfInfo(drawn, "Pages"));
  EXPECT_EQ(PdfInfo(pdf, "Page size"), "595 x 842 pts (A4)");

  constexpr double kTolerance = 0.3 / 25.4 * 72;  // 0.3 mm in points
  constexpr double kDpi = 300;
  const std::vector<Word> expected = PdfWords(drawn, 1), printed = PdfWords(pdf, 1);
  // Label4 "Osobní číslo" of the template: 10 mm margin, 1 mm into its band.
  ASSERT_FALSE(expected.empty());
  bool label = false;
  for (const Word& w : expected) label |= std::abs(w.xMin - 11 / 25.4 * 72) < kTolerance;
  EXPECT_TRUE(label);
  for (const char* which : {"drawn", "printed"})
    testutil::Shell("pdftoppm -r 300 -gray -f 1 -l 1 -singlefile '" +
                    std::string(which[0] == 'd' ? drawn : pdf) + "' '" + (dir_ / which) + "' 2>/dev/null");
  const QImage drawnPage(QString::fromStdString(dir_ / "drawn.pgm"));
  const QImage printedPage(QString::fromStdString(dir_ / "printed.pgm"));
  ASSERT_FALSE(drawnPage.isNull());
  ASSERT_EQ(drawnPage.size(), printedPage.size());
  // The queue's fonts split and join words a little differently (a glyph
  // with no letter is left out): each printed word shares an edge with a
  // drawn word on its line, nearly all of them both.
  size_t both = 0;
  double worst = 0;
  for (const Word& p : printed) {
    SCOPED_TRACE(std::to_string(p.xMin) + "," + std::to_string(p.yMin));
    const Word *start = nullptr, *end = nullptr;
    // The nearest on the lines its (taller) box covers.
    for (const Word& e : expected) {
      if (e.yMin >= p.yMax || e.yMax <= p.yMin) continue;
      if (std::abs(e.xMin - p.xMin) <= kTolerance &&
          (!start || std::abs(e.xMin - p.xMin) < std::abs(start->xMin - p.xMin)))
        start = &e;
      if (std::abs(e.xMax - p.xMax) <= kTolerance &&
          (!end || std::abs(e.xMax - p.xMax) < std::abs(end->xMax - p.xMax)))
        end = &e;
    }
    ASSERT_TRUE(start || end) << "a printed word where none was drawn";
    both += start && end;
    const Word& drawnWord = start ? *start : *end;
    worst = std::max(worst, start ? std::abs(start->xMin - p.xMin) : std::abs(end->xMax - p.xMax));
    // Its ink rows, where the drawn word's are.
    const auto want = InkRows(drawnPage, kDpi, drawnWord.xMin, drawnWord.yMin - kTolerance,
                              drawnWord.xMax, drawnWord.yMax + kTolerance);
    const auto got = InkRows(printedPage, kDpi, drawnWord.xMin, drawnWord.yMin - kTolerance,
                             drawnWord.xMax, drawnWord.yMax + kTolerance);
    ASSERT_GE(want.first, 0);
    EXPECT_NEAR(got.first, want.first, kTolerance);
    EXPECT_NEAR(got.second, want.second, kTolerance);
    worst = std::max({worst, std::abs(got.first - want.first), std::abs(got.second - want.second)});
  }
  EXPECT_GT(printed.size(), expected.size() * 3 / 4);
  EXPECT_GT(both, printed.size() * 9 / 10);
  std::printf("printed words: %zu (%zu of them at both ends) of %zu drawn; farthest %.3f mm\n",
              printed.size(), both, expected.size(), worst * 25.4 / 72);
  std::filesystem::remove(pdf);
}

// rtm render refuses what it cannot write before it lays anything out (exit
// 2 for a wrong option, 1 for a file that cannot be read or drawn), with a
// message naming the file.
TEST(RtmRender, RefusesWhatItCannotReadOrWrite) {
  testutil::TempDir dir;
  // Named as outputs are: a slip of the hand away from being written over.
  const std::string form = dir / "form.pdf", data = dir / "data.png", deep = dir / "deep.json",
                    huge = dir / "huge.rtm";
  testutil::WriteFile(form, "object TppReport\nend\n");
  testutil::WriteFile(data, R"({"fields":[],"records":[]})");
  testutil::WriteFile(deep, R"({"fields":[],"records":[)" + std::string(100000, '[') +
                                std::string(100000, ']') + "]}");
  testutil::WriteFile(huge, "object TppReport\n  PrinterSetup.mmPaperWidth = 4000000\n"
                            "  PrinterSetup.mmPaperHeight = 4000000\nend\n");
  // A page of the set a link to what is read.
  std::filesystem::create_symlink(form, dir / "linked-1.png");
  std::filesystem::create_symlink(data, dir / "linked-1.svg");
  const struct {
    std::string args;
    int code;
    std::string message;  // the first line of standard error
  } cases[] = {
      {"'" + form + "' --output=x.png --dpi=2400", 2, "rtm: --dpi takes a whole number from 10 to 1200"},
      {"'" + form + "' --output='" + form + "'", 2, "rtm: --output names the template " + form},
      {"'" + form + "' --data='" + data + "' --output='" + data + "'", 2,
       "rtm: --output names the data file " + data},
      {"'" + form + "' --data='" + deep + "' --output='" + dir / "x.pdf'", 1,
       "rtm: " + deep + ": values nested deeper than 64 levels (at byte 86)"},
      {"'" + form + "' --output='" + dir / "linked.png'", 1,
       "rtm: Cannot write " + dir / "linked-1.png" + ": the job reads that file"},
      {"'" + form + "' --data='" + data + "' --output='" + dir / "linked.svg'", 1,
       "rtm: Cannot write " + dir / "linked-1.svg" + ": the job reads that file"},
      // A device that takes nothing: the PostScript writer says nothing of it.
      {"'" + form + "' --device=ps --output=/dev/full", 1,
       "rtm: Cannot write /dev/full: No space left on device"},
      {"'" + huge + "' --output='" + dir / "huge.png'", 1,
       "rtm: Cannot write " + dir / "huge-1.png" + ": the page of 4000 x 4000 mm at 150 dpi is "
       "more than the 150 million pixels a picture page may have; --dpi=77 or lower draws it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string err = dir / "err.txt";
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY '" RTM_EXE "' render " + c.args +
                            " >/dev/null 2>'" + err + "'";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), c.code);
    const std::string text = testutil::ReadFile(err);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.message);
  }
  EXPECT_EQ(testutil::ReadFile(form), "object TppReport\nend\n");
  EXPECT_EQ(testutil::ReadFile(data), R"({"fields":[],"records":[]})");
  EXPECT_FALSE(std::filesystem::exists(dir / "huge-1.png"));
}

// A file written to standard output holds the document alone: what rtm
// says it wrote goes to standard error then, whichever device writes it.
TEST(RtmRender, OutputToStandardOutputHoldsOnlyTheDocument) {
  testutil::TempDir dir;
  WriteFile(dir / "s.rtm", "object TppReport\n  object ppDetailBand1: TppDetailBand\n    mmHeight = 30000\n"
                           "    object l: TppLabel\n      Caption = 'Mzda'\n      mmWidth = 60000\n"
                           "      mmHeight = 6000\n    end\n  end\nend\n");
  const struct {
    const char* device;
    std::string end;  // how the document ends
  } cases[] = {{"html", "</html>\n"}, {"rtf", "}\n"}, {"pdf", "%%EOF\n"}, {"ps", "%%EOF\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    const std::string out = dir / "out", err = dir / "err";
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY '" RTM_EXE "' render '" + (dir / "s.rtm") +
                            "' --device=" + c.device + " --output=/dev/stdout >'" + out + "' 2>'" + err + "'";
    ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << testutil::ReadFile(err);
    const std::string written = testutil::ReadFile(out);
    ASSERT_GE(written.size(), c.end.size());
    EXPECT_EQ(written.substr(written.size() - c.end.size()), c.end);
    EXPECT_NE(testutil::ReadFile(err).find("/dev/stdout: 1 pages\n"), std::string::npos) << testutil::ReadFile(err);
  }
}

// The date and time variables print the moment of the print, fixed by
// SOURCE_DATE_EPOCH (read as UTC) for output that renders alike every time.
TEST(RtmRender, PrintDateFromSourceDateEpoch) {
  testutil::TempDir dir;
  std::string tmpl = "object TppReport\n  object ppDetailBand1: TppDetailBand\n    mmHeight = 30000\n";
  int top = 0;
  for (const char* type : {"vtPrintDateTime", "vtDate", "vtTime"}) {
    tmpl += std::string("    object v") + std::to_string(top) + ": TppSystemVariable\n      VarType = " +
            type + "\n      mmTop = " + std::to_string(top) +
            "\n      mmWidth = 60000\n      mmHeight = 6000\n    end\n";
    top += 8000;
  }
  tmpl += "  end\nend\n";
  WriteFile(dir / "d.rtm", tmpl);
  const std::string pdf = dir / "d.pdf";
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SOURCE_DATE_EPOCH=1700000000 '" RTM_EXE
                          "' render '" + (dir / "d.rtm") + "' --output='" + pdf + "' >/dev/null 2>&1";
  ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
  const std::string text = PdfText(pdf);
  auto count = [&text](const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("14.11.2023 22:13:20"), 1) << text;  // the print date-time
  EXPECT_EQ(count("14.11.2023"), 2) << text;           // and the date
  EXPECT_EQ(count("22:13:20"), 2) << text;             // and the time
  const std::string bad = "env -u DISPLAY SOURCE_DATE_EPOCH=soon '" RTM_EXE "' render '" +
                          (dir / "d.rtm") + "' --output='" + pdf + "' 2>&1";
  EXPECT_NE(testutil::Shell(bad).find("SOURCE_DATE_EPOCH='soon'"), std::string::npos);
}

// --locale sets the separators, date formats, month and day names and the
// page-set captions of a foreign template; without it the environment's
// locale, and C keeps tiskform's Czech settings.
TEST(RtmRender, LocaleSetsSeparatorsDatesAndCaptions) {
  testutil::TempDir dir;
  WriteFile(dir / "l.rtm", R"(object TppReport
  DataPipelineName = 'p'
  object ppDetailBand1: TppDetailBand
    mmHeight = 50000
    object n: TppDBText
      DataField = 'X'
      DataPipelineName = 'p'
      DisplayFormat = '#,0.00'
      mmWidth = 60000
      mmHeight = 6000
    end
    object d: TppSystemVariable
      VarType = vtDate
      DisplayFormat = 'dddd d mmmm yyyy'
      mmTop = 8000
      mmWidth = 120000
      mmHeight = 6000
    end
    object s: TppSystemVariable
      VarType = vtDate
      mmTop = 16000
      mmWidth = 60000
      mmHeight = 6000
    end
    object p1: TppSystemVariable
      VarType = vtPageSetDesc
      mmTop = 24000
      mmWidth = 60000
      mmHeight = 6000
    end
  end
end
)");
  WriteFile(dir / "l.json", R"({"fields": [{"name": "X", "type": "float"}], "records": [{"X": 1234.5}]})");
  struct Case {
    const char* env;
    const char* option;
    std::vector<std::string> expected;
  } cases[] = {
      {"LANG=C.UTF-8", "", {"1 234,50", "úterý 14 listopad 2023", "14.11.2023", "Strana 1 z 1"}},
      {"LANG=C.UTF-8", "--locale=en_US.UTF-8",
       {"1,234.50", "Tuesday 14 November 2023", "11/14/23", "Page 1 of 1"}},
      {"LANG=pt_BR.UTF-8", "", {"1.234,50", "terça-feira 14 novembro 2023", "14/11/2023", "Página 1 de 1"}},
      {"LANG=pt_BR.UTF-8", "--locale=cs_CZ", {"1 234,50", "Strana 1 z 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.env) + " " + c.option);
    const std::string pdf = dir / "l.pdf";
    const std::string cmd = "env -u DISPLAY -u LC_ALL -u LC_TIME SOURCE_DATE_EPOCH=1700000000 " +
                            std::string(c.env) + " '" RTM_EXE "' render '" + (dir / "l.rtm") +
                            "' --data='" + (dir / "l.json") + "' " + c.option + " --output='" +
                            pdf + "' >/dev/null 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
    const std::string text = PdfText(pdf);
    for (const std::string& e : c.expected) EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
  }
  const std::string bad = "env -u DISPLAY '" RTM_EXE "' render '" + (dir / "l.rtm") +
                          "' --locale=xx_YY --output='" + (dir / "l.pdf") + "' 2>&1; echo \"exit $?\"";
  const std::string said = testutil::Shell(bad);
  EXPECT_NE(said.find("unknown locale xx_YY"), std::string::npos) << said;
  EXPECT_NE(said.find("exit 2"), std::string::npos) << said;
}

// Every report definition of the corpus renders to PDF with no data; what the
// engine skips is listed, never an error.
TEST(RtmRender, EveryCorpusReportRendersToPdf) {
  if (!std::filesystem::is_directory(TEMPLATE_CORPUS_DIR))
    GTEST_SKIP() << "no corpus at " << TEMPLATE_CORPUS_DIR;
  testutil::TempDir dir;
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(TEMPLATE_CORPUS_DIR)) {
    if (e.path().extension() != ".txt") continue;
    SCOPED_TRACE(e.path().filename().string());
    ++files;
    const std::string pdf = dir / (e.path().stem().string() + ".pdf");
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY '" RTM_EXE "' render '" +
                            e.path().string() + "' --output='" + pdf + "' >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
    EXPECT_NE(PdfInfo(pdf, "Pages"), "");
  }
  EXPECT_EQ(files, 25);
}

}  // namespace
