// The file devices through the real program on the demo payslip job (two
// pages), and their files opened by the programs people open them with:
// headless Chromium for the web pages, poppler for PDF/A, Ghostscript for
// PostScript, an XML parser for SVG and XHTML. A check whose program is not
// installed is skipped (scripts/setup.sh installs them all).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/paint/devices.h"
#include "engine/paint/export_devices.h"
#include "engine/paint/export_job.h"
#include "engine/paint/gui_session.h"
#include "engine/paint/page_raster.h"
#include "platform/errors.h"
#include "test_util.h"

using testutil::ReadFile;
using testutil::Shell;

namespace {

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

int Exit(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Amounts are grouped with no-break spaces (as a browser's HTML serialiser
// writes them, too); read them as plain ones.
std::string PlainSpaces(std::string text) {
  for (const std::string_view nbsp : {"\xC2\xA0", "&nbsp;"})
    for (size_t at; (at = text.find(nbsp)) != std::string::npos;) text.replace(at, nbsp.size(), " ");
  return text;
}

// What the demo's first payslips print: surnames and first names with Czech
// letters, and the net pay.
const char* const kPayslipTexts[] = {"Šedivý", "Jiří", "Žáková", "Markéta", "30 645,00",
                                     "32 811,00"};

// The share of 4×4 blocks whose mean grey differs by more than a quarter of
// the scale: text drawn with another rasteriser moves single pixels, a
// misplaced text or box whole blocks.
double DifferentBlocks(const QImage& a, const QImage& b) {
  const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
  const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
  int blocks = 0, different = 0;
  for (int y = 0; y + 4 <= ga.height(); y += 4)
    for (int x = 0; x + 4 <= ga.width(); x += 4) {
      int sa = 0, sb = 0;
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) {
          sa += ga.constScanLine(y + dy)[x + dx];
          sb += gb.constScanLine(y + dy)[x + dx];
        }
      ++blocks;
      if (std::abs(sa - sb) > 16 * 64) ++different;
    }
  return blocks ? static_cast<double>(different) / blocks : 1;
}

class ExportDevicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testutil::TempDir;
    std::filesystem::create_directories(*dir_ / "home");
    std::filesystem::copy(DEMO_FORMS_DIR, *dir_ / "home/RB", std::filesystem::copy_options::recursive);
    ASSERT_EQ(Exit("'" MAKE_DEMO_DATA_EXE "' '" + dir_->path() + "' >/dev/null"), 0);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // The demo payslips printed with `options`; the exit code, standard error in `err`.
  static int Payslips(const std::string& options, std::string* err = nullptr) {
    const int code = Exit("cd '" + dir_->path() +
                         "' && timeout 120 env -u DISPLAY -u WAYLAND_DISPLAY -u TISKFORM_DEVICE "
                         "-u TISKFORM_OUTPUT LANG=C.UTF-8 TISKFORM_DECIMAL_SEPARATOR=, "
                         "TISKFORM_HOME='" +
                         dir_->path() + "/home' '" TISKFORM_EXE "' " + options +
                         " C1W F data VYPLPAS.DAT SKSOUBOR 2>err");
    if (err) *err = ReadFile(*dir_ / "err");
    return code;
  }

  static std::string Path(const std::string& name) { return *dir_ / name; }

  static testutil::TempDir* dir_;
};

testutil::TempDir* ExportDevicesTest::dir_ = nullptr;

TEST_F(ExportDevicesTest, EveryDeviceWritesTheDemoPayslips) {
  struct Case {
    const char* options;
    std::vector<const char*> files;  // what is there afterwards
    std::string magic;               // how each file begins
  };
  const Case cases[] = {
      {"--device=pdf --output=p.pdf", {"p.pdf"}, "%PDF-"},
      {"--output=p.png --dpi=30", {"p-1.png", "p-2.png"}, "\x89PNG"},
      {"--device=jpeg --output=p.jpeg --dpi=30", {"p-1.jpeg", "p-2.jpeg"}, "\xFF\xD8\xFF"},
      {"--output=p.jpg --dpi=30", {"p-1.jpg", "p-2.jpg"}, "\xFF\xD8\xFF"},
      {"--device=bmp --output=p --dpi=30", {"p-1.bmp", "p-2.bmp"}, "BM"},
      {"--device=TIFF --output=p.tif --dpi=30", {"p.tif"}, "II*"},
      {"--output=p.svg", {"p-1.svg", "p-2.svg"}, "<?xml"},
      {"--output=p.html", {"p.html"}, "<!DOCTYPE html>"},
      {"--output=p.xhtml", {"p.xhtml"}, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
      {"--output=p.ps", {"p.ps"}, "%!PS-Adobe"},
      {"--output=p.rtf", {"p.rtf"}, "{\\rtf1"},
      {"--output=p.xlsx", {"p.xlsx"}, "PK\x03\x04"},
      {"--output=p.wk1", {"p.wk1"}, std::string("\0\0\2\0\6\4", 6)},
      {"--output=p.wq1", {"p.wq1"}, std::string("\0\0\2\0\x20\x51", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    std::string err;
    ASSERT_EQ(Payslips(c.options, &err), 0) << err;
    for (const char* file : c.files) {
      SCOPED_TRACE(file);
      const std::string bytes = ReadFile(Path(file));
      EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic);
    }
    // A third page file would be a page too many; nothing else is left beside them.
    EXPECT_FALSE(std::filesystem::exists(Path("p-3.png")));
  }
  // Every page of the TIFF in the one file, at the resolution asked for.
  QImageReader tiff(QString::fromStdString(Path("p.tif")));
  if (tiff.canRead()) {
    EXPECT_EQ(tiff.imageCount(), 2);
    EXPECT_EQ(tiff.read().size(), QSize(248, 351));  // A4 at 30 dpi
  } else if (Installed("tiffinfo")) {
    EXPECT_EQ(Exit("test \"$(tiffinfo '" + Path("p.tif") + "' | grep -c 'TIFF Directory')\" = 2"), 0);
  }
  // The quality option reaches the encoder.
  ASSERT_EQ(Payslips("--output=q.jpg --quality=5 --dpi=30"), 0);
  EXPECT_LT(std::filesystem::file_size(Path("q-1.jpg")) * 2, std::filesystem::file_size(Path("p-1.jpg")));
  // A sheet for each page on request.
  ASSERT_EQ(Payslips("--output=s.xlsx --sheet-per-page"), 0);
  EXPECT_NE(ReadFile(Path("s.xlsx")).find("xl/worksheets/sheet2.xml"), std::string::npos);
  EXPECT_EQ(ReadFile(Path("p.xlsx")).find("xl/worksheets/sheet2.xml"), std::string::npos);
  // Well-formed XML.
  if (Installed("xmllint"))
    for (const char* file : {"p-1.svg", "p-2.svg", "p.xhtml"}) {
      SCOPED_TRACE(file);
      EXPECT_EQ(Exit("xmllint --noout '" + Path(file) + "'"), 0);
    }
}

// The output's extension chooses the device in both programs, for every
// extension of every device, in any case; a device that is not there is
// refused naming every one that is.
TEST_F(ExportDevicesTest, TheExtensionChoosesTheDevice) {
  const std::string form = Path("one.rtm");
  testutil::WriteFile(form,
                      "object TppReport\n  object ppDetailBand1: TppDetailBand\n    mmHeight = 20000\n"
                      "    object t: TppLabel\n      Caption = 'P'#345#237'jmen'#237\n"
                      "      mmLeft = 10000\n      mmTop = 5000\n      mmWidth = 40000\n"
                      "      mmHeight = 5000\n    end\n  end\nend\n");
  const struct {
    const char* output;
    const char* device;
    const char* written;  // the (first) file written
    std::string magic;
  } cases[] = {
      {"e.pdf", "pdf", "e.pdf", "%PDF-"},
      {"e.png", "png", "e-1.png", "\x89PNG"},
      {"e.jpg", "jpeg", "e-1.jpg", "\xFF\xD8\xFF"},
      {"e.jpeg", "jpeg", "e-1.jpeg", "\xFF\xD8\xFF"},
      {"e.bmp", "bmp", "e-1.bmp", "BM"},
      {"e.tif", "tiff", "e.tif", "II*"},
      {"e.TIFF", "tiff", "e.TIFF", "II*"},
      {"e.svg", "svg", "e-1.svg", "<?xml"},
      {"e.html", "html", "e.html", "<!DOCTYPE html>"},
      {"e.htm", "html", "e.htm", "<!DOCTYPE html>"},
      {"e.xhtml", "xhtml", "e.xhtml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE"},
      {"e.rtf", "rtf", "e.rtf", "{\\rtf1"},
      {"e.xlsx", "xlsx", "e.xlsx", "PK\x03\x04"},
      {"e.wk1", "wk1", "e.wk1", std::string("\0\0\2\0\6\4", 6)},
      {"e.wq1", "wq1", "e.wq1", std::string("\0\0\2\0\x20\x51", 6)},
      {"e.Ps", "ps", "e.Ps", "%!PS-Adobe"},
  };
  // Every extension of every device has its case.
  for (const engine::ExportDevice& device : engine::ExportDevices()) {
    std::string_view list = device.extensions;
    while (!list.empty()) {
      const std::string_view ext = list.substr(0, list.find(' '));
      list.remove_prefix(std::min(list.size(), ext.size() + 1));
      const bool covered = std::any_of(std::begin(cases), std::end(cases), [&](const auto& c) {
        std::string out = c.output;
        std::transform(out.begin(), out.end(), out.begin(), [](char ch) { return std::tolower(ch); });
        return c.device == device.name && out.substr(out.rfind('.') + 1) == ext;
      });
      EXPECT_TRUE(covered) << device.name << " ." << ext;
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    ASSERT_EQ(engine::DeviceForPath(c.output), engine::FindExportDevice(c.device));
    for (const bool rtm : {false, true}) {
      SCOPED_TRACE(rtm ? "rtm render" : "tiskform");
      std::filesystem::remove(Path(c.written));
      std::string err;
      const std::string output = std::string("--output=") + c.output + " --dpi=20";
      const int code = rtm ? Exit("cd '" + dir_->path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY '" RTM_EXE
                                  "' render one.rtm " + output + " >/dev/null 2>err")
                           : Payslips(output, &err);
      if (rtm) err = ReadFile(Path("err"));
      ASSERT_EQ(code, 0) << err;
      EXPECT_EQ(ReadFile(Path(c.written)).substr(0, c.magic.size()), c.magic);
    }
  }
  // A device that is not there names every one that is.
  const std::string rtm = Shell("cd '" + dir_->path() + "' && '" RTM_EXE
                                "' render one.rtm --device=docx --output=e.docx 2>&1");
  std::string tiskform;
  EXPECT_EQ(Payslips("--device=docx --output=e.docx", &tiskform), 2);
  EXPECT_NE(rtm.find("rtm: unknown device docx (" + engine::ExportDeviceNames() + ")\n"),
            std::string::npos)
      << rtm;
  EXPECT_NE(tiskform.find("unknown device docx (screen, printer, " + engine::ExportDeviceNames() +
                          ", json, csv)"),
            std::string::npos)
      << tiskform;
}

TEST_F(ExportDevicesTest, OptionsAndDevicesThatDoNotFit) {
  struct Case {
    const char* options;
    int code;
    const char* message;  // a part of standard error
  };
  const Case cases[] = {
      {"--device=docx --output=p.docx", 2,
       "unknown device docx (screen, printer, pdf, png, jpeg, bmp, tiff, svg, html, xhtml"},
      {"--device=html", 2, "the html device writes a file: give it with --output=PATH"},
      {"--output=p.jpg --quality=0", 2, "--quality takes a whole number from 1 to 100, not 0"},
      {"--output=missing/p.html", 1, "missing/p.html"},
      {"--output=missing/p.tif", 1, "missing/p.tif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    std::string err;
    EXPECT_EQ(Payslips(c.options, &err), c.code);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST_F(ExportDevicesTest, PagesComeWholeOrNotAtAll) {
  // The second page's name is taken by a folder: the first page goes again.
  std::filesystem::create_directories(Path("w-2.svg"));
  std::string err;
  EXPECT_EQ(Payslips("--output=w.svg", &err), 1);
  EXPECT_NE(err.find("w-2.svg"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(Path("w-1.svg")));
}

TEST_F(ExportDevicesTest, PdfaIsArchivable) {
  if (!Installed("pdfinfo") || !Installed("pdffonts")) GTEST_SKIP() << "poppler-utils missing";
  ASSERT_EQ(Payslips("--device=pdf --pdfa --output=a.pdf"), 0);
  const std::string meta = Shell("pdfinfo -meta '" + Path("a.pdf") + "'");
  EXPECT_NE(meta.find("pdfaid:part"), std::string::npos) << meta;
  EXPECT_NE(meta.find("Výplatní pásky"), std::string::npos) << meta;
  // Every font embedded: no line of pdffonts' table says "no" in the emb column.
  const std::string fonts = Shell("pdffonts '" + Path("a.pdf") + "' | tail -n +3");
  ASSERT_FALSE(fonts.empty());
  EXPECT_EQ(Shell("pdffonts '" + Path("a.pdf") + "' | tail -n +3 | awk '$(NF-4) != \"yes\"'"), "")
      << fonts;
  EXPECT_NE(Shell("pdftotext '" + Path("a.pdf") + "' -").find("Šedivý"), std::string::npos);
}

TEST_F(ExportDevicesTest, PostScriptPrintsThePages) {
  if (!Installed("gs")) GTEST_SKIP() << "Ghostscript missing";
  ASSERT_EQ(Payslips("--device=ps --output=t.ps"), 0);
  ASSERT_EQ(Payslips("--output=t.png --dpi=60"), 0);
  // Ghostscript prints it as a printer would: the same two pages.
  ASSERT_EQ(Exit("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r60 "
                 "-dTextAlphaBits=4 -dGraphicsAlphaBits=4 -o '" + Path("gs-%d.png") +
                 "' '" + Path("t.ps") + "' >/dev/null 2>&1"),
            0);
  EXPECT_FALSE(std::filesystem::exists(Path("gs-3.png")));
  for (const char* page : {"1", "2"}) {
    SCOPED_TRACE(page);
    const QImage printed(QString::fromStdString(Path(std::string("gs-") + page + ".png")));
    const QImage painted(QString::fromStdString(Path(std::string("t-") + page + ".png")));
    ASSERT_EQ(printed.size(), painted.size());
    EXPECT_LT(DifferentBlocks(printed, painted), 0.01);
  }
}

TEST_F(ExportDevicesTest, LibreOfficeReadsTheSpreadsheetsAndTheDocument) {
  if (!Installed("soffice")) GTEST_SKIP() << "LibreOffice missing";
  for (const char* file : {"sheet.xlsx", "lotus.wk1", "quattro.wq1", "document.rtf"})
    ASSERT_EQ(Payslips(std::string("--output=") + file), 0) << file;
  // LibreOffice is slow to start: one run for each way of reading.
  const std::string soffice = "cd '" + dir_->path() +
                              "' && timeout 180 soffice --headless --norestore "
                              "-env:UserInstallation=file://" +
                              Path("lo-profile") + " ";
  // CSV of the cells' values, not their display: a number stays a number.
  const std::string csv =
      "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false' ";
  ASSERT_EQ(Exit(soffice + csv + "sheet.xlsx >/dev/null 2>&1"), 0);
  // The worksheets name no code page; the reader is told the Czech DOS one.
  ASSERT_EQ(Exit(soffice + "--infilter=WPS_Lotus_Calc:CP852 " + csv +
                 "lotus.wk1 quattro.wq1 >/dev/null 2>&1"),
            0);
  ASSERT_EQ(Exit(soffice + "--convert-to pdf document.rtf >/dev/null 2>&1"), 0);
  for (const char* file : {"sheet.csv", "lotus.csv", "quattro.csv"}) {
    SCOPED_TRACE(file);
    const std::string cells = ReadFile(Path(file));
    for (const char* name : {"Šedivý", "Jiří", "Žáková", "Markéta", "VÝPLATNÍ PÁSKA"})
      EXPECT_NE(cells.find(name), std::string::npos) << name << "\n" << cells;
    // The net pay, a number cell: its value, unformatted and unquoted.
    for (const char* net : {",30645,", ",32811,", ",-2716,"})
      EXPECT_NE(cells.find(net), std::string::npos) << net << "\n" << cells;
  }
  // The document shows its texts where the page shows them, on two pages.
  const std::string text = PlainSpaces(Shell("pdftotext -layout '" + Path("document.pdf") + "' -"));
  for (const char* expected : kPayslipTexts) EXPECT_NE(text.find(expected), std::string::npos) << expected;
  const std::string info = Shell("pdfinfo '" + Path("document.pdf") + "'");
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 2) << info;
}

// What a Lotus or Quattro worksheet cannot hold is an error naming it, and
// no file is left.
TEST(LotusLimits, WhatDoesNotFitIsAnError) {
  testutil::TempDir dir;
  auto page = [](std::vector<engine::PageItem> items) {
    return engine::Page{600000, 297000, 1, std::move(items)};
  };
  auto text = [](std::string t, int32_t x, int32_t baseline) {
    engine::TextRun r;
    r.text = std::move(t);
    r.x = x;
    r.baseline = baseline;
    return engine::PageItem(r);
  };
  engine::Document wide, longText, tall, fits;
  std::vector<engine::PageItem> columns;
  for (int i = 0; i < 257; ++i) columns.push_back(text("x", 2000 * i, 10000));
  wide.pages.push_back(page(columns));
  longText.pages.push_back(page({text("a", 0, 10000), text(std::string(241, 'z'), 0, 20000)}));
  // 8,192 rows fit; the page break's empty row makes the one too many.
  std::vector<engine::PageItem> rows;
  for (int i = 0; i < 4096; ++i) rows.push_back(text("r", 0, 2000 * i));
  tall.pages = {page(rows), page(rows)};
  fits.pages.push_back(page({text(std::string(240, 'z'), 0, 10000)}));
  const struct {
    const engine::Document* doc;
    const char* message;
  } cases[] = {
      {&wide, "the pages need 257 columns; a Lotus 1-2-3 worksheet holds 256"},
      {&longText, "the text of cell A2 is 241 characters long; a Lotus 1-2-3 worksheet holds 240"},
      {&tall, "the pages need more than 8192 rows; a Lotus 1-2-3 worksheet holds no more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string path = dir / "limit.wk1";
    try {
      engine::WriteLotus(*c.doc, path, false);
      ADD_FAILURE() << "written";
    } catch (const platform::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  engine::WriteLotus(fits, dir / "fits.wq1", true);
  EXPECT_TRUE(std::filesystem::exists(dir / "fits.wq1"));
}

// The lossless picture devices write a page with no colour with one byte a
// pixel and a coloured one whole: either reads back as the very pixels
// painted, the grey levels of the text's edges among them.
TEST(LosslessPictures, ReadBackAsPainted) {
  const engine::GuiSession session;
  testutil::TempDir dir;
  engine::Document doc;
  engine::FontSpec font;
  font.pointSize = 11;
  const int f = doc.FontIndex(font);
  for (const engine::Color ink : {engine::kBlack, engine::Color{0xC00000}}) {
    engine::Page page{60000, 30000, static_cast<int>(doc.pages.size() + 1), {}};
    engine::TextRun run;
    run.x = 3000;
    run.baseline = 12000;
    run.text = "Žluťoučký kůň 12 345,00";
    run.font = f;
    run.color = ink;
    page.items.emplace_back(run);
    engine::ShapeItem box;
    box.box = {2000, 16000, 40000, 8000};
    box.filled = true;
    box.fill = 0xE0E0E0;
    page.items.emplace_back(box);
    page.items.emplace_back(engine::LineItem{2000, 27000, 58000, 28000, engine::kBlack, 0,
                                             engine::PenStyle::kDash});
    doc.pages.push_back(std::move(page));
  }
  constexpr int kDpi = 110;
  std::vector<QImage> painted(doc.pages.size());
  for (size_t i = 0; i < doc.pages.size(); ++i)
    engine::RasterisePage(doc, doc.pages[i], kDpi, painted[i], "probe");
  QImage grey;
  ASSERT_TRUE(engine::GreyPage(painted[0], grey));
  ASSERT_FALSE(engine::GreyPage(painted[1], grey));

  engine::ExportOptions options;
  options.dpi = kDpi;
  for (const char* name : {"png", "bmp", "tiff"}) {
    SCOPED_TRACE(name);
    const engine::ExportDevice* device = engine::FindExportDevice(name);
    ASSERT_NE(device, nullptr);
    const std::vector<std::string> files =
        engine::Export(*device, doc, dir / (std::string("out.") + name), options);
    for (size_t i = 0; i < doc.pages.size(); ++i) {
      SCOPED_TRACE(i);
      QImageReader reader(QString::fromStdString(files.at(device->perPage ? i : 0)));
      if (!device->perPage) {
        ASSERT_TRUE(reader.jumpToImage(static_cast<int>(i)));
      }
      const QImage read = reader.read();
      ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
      EXPECT_EQ(read.isGrayscale(), i == 0);
      EXPECT_TRUE(read.convertToFormat(QImage::Format_RGB32) == painted[i]);
      EXPECT_EQ(read.dotsPerMeterX(), painted[i].dotsPerMeterX());
    }
  }
}

// The pictures are encoded on a second thread while the next page is
// painted: every page reaches the encoder once and in order, and an error of
// either thread reaches the caller (the encoder's, or a page too large to
// paint), with nothing left running.
TEST(PagePipeline, PagesInOrderAndErrorsOfEitherThreadReachTheCaller) {
  const engine::GuiSession session;
  engine::Document doc;
  for (int i = 0; i < 4; ++i) doc.pages.push_back(engine::Page{20000, 20000, i + 1, {}});
  doc.pages[3].width = doc.pages[3].height = 5000000;  // more pixels than a picture page may have
  std::vector<size_t> seen;
  auto nameOf = [](size_t i) { return "page-" + std::to_string(i + 1) + ".png"; };
  {
    engine::PagePipeline pages(100, [&](size_t i, const QImage& page) {
      EXPECT_EQ(page.width(), 79);  // 20 mm at 100 dpi
      seen.push_back(i);
      if (i == 1) throw platform::EWriteError("encoder of page 2");
    });
    EXPECT_NO_THROW(pages.Add(doc, doc.pages[0], nameOf(0)));
    EXPECT_NO_THROW(pages.Add(doc, doc.pages[1], nameOf(1)));
    EXPECT_THROW(pages.Add(doc, doc.pages[2], nameOf(2)), platform::EWriteError);  // page 2's
    try {
      pages.Add(doc, doc.pages[3], nameOf(3));
      ADD_FAILURE() << "page 4 painted";
    } catch (const platform::ERangeError& e) {
      EXPECT_NE(std::string(e.what()).find("page-4.png"), std::string::npos) << e.what();
    }
    EXPECT_NO_THROW(pages.Flush());
  }
  EXPECT_EQ(seen, (std::vector<size_t>{0, 1}));
  // The last page's error comes with Flush.
  seen.clear();
  engine::PagePipeline pages(100, [&](size_t i, const QImage&) {
    seen.push_back(i);
    if (i == 2) throw platform::EWriteError("encoder of page 3");
  });
  for (size_t i = 0; i < 3; ++i) pages.Add(doc, doc.pages[i], nameOf(i));
  EXPECT_THROW(pages.Flush(), platform::EWriteError);
  EXPECT_EQ(seen, (std::vector<size_t>{0, 1, 2}));
}

// Page `n` (from 1) of a small job whose document grows while its pages
// come, as a long job's does: a font, a colour and a picture first used on
// the second page, the third page of another paper.
engine::Page GrowingPage(engine::Document& doc, int n) {
  engine::Page page{n == 3 ? 297000 : 210000, n == 3 ? 210000 : 297000, n, {}};
  engine::FontSpec font;
  font.pointSize = 12;
  if (n >= 2) font.name = "Liberation Serif", font.bold = true;
  engine::TextRun run;
  run.x = 20000;
  run.baseline = 30000;
  run.text = "Strana " + std::to_string(n) + " Žluťoučký kůň <&>";
  run.font = doc.FontIndex(font);
  run.color = n == 2 ? engine::Color{0xC00000} : engine::kBlack;
  page.items.emplace_back(run);
  page.items.emplace_back(engine::LineItem{20000, 40000, 150000, 40000,
                                           n == 3 ? engine::Color{0x0000C0} : engine::kBlack, 300,
                                           n == 3 ? engine::PenStyle::kDash : engine::PenStyle::kSolid});
  if (n == 2) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor(0, 160, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    doc.images.push_back(std::make_shared<const std::string>(png.constData(), static_cast<size_t>(png.size())));
    page.items.emplace_back(engine::ImageItem{{30000, 50000, 20000, 20000},
                                              static_cast<int>(doc.images.size() - 1), {}});
  }
  return page;
}

// A job of `count` pages made by `page(doc, n)` (n from 1): handed to the
// sink as they are made when there is one, else in the document.
engine::LayOutFunction GrowingJob(int count, std::function<engine::Page(engine::Document&, int)> page) {
  return [count, page](engine::PageSink* sink) {
    engine::Document doc;
    doc.title = "Výplatní pásky";
    if (sink) sink->Begin(doc, count);
    for (int n = 1; n <= count; ++n) {
      if (sink)
        sink->TakePage(doc, page(doc, n));
      else
        doc.pages.push_back(page(doc, n));
    }
    return doc;
  };
}

// What a job writes as its pages come is what Export writes of the whole
// document, byte for byte, for every device that streams; a sink dropped
// before Finish (a job that failed or was stopped) leaves no file and the
// older output as it was.
TEST(StreamingDevices, WriteWhatTheWholeDocumentWritesAndNothingWhenDropped) {
  const engine::GuiSession session;
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  const engine::LayOutFunction layOut = GrowingJob(3, GrowingPage);
  const engine::Document whole = layOut(nullptr);
  engine::ExportOptions options;
  options.dpi = 30;
  for (const engine::ExportDevice& device : engine::ExportDevices()) {
    SCOPED_TRACE(device.name);
    testutil::TempDir dir;
    const std::string ext(device.extensions.substr(0, device.extensions.find(' ')));
    if (!engine::StartExport(device, dir / ("probe." + ext), options)) {
      // The spreadsheets' columns are where texts of any page start.
      EXPECT_TRUE(device.name == "xlsx" || device.name == "wk1" || device.name == "wq1");
      continue;
    }
    const std::string wholeDir = dir / "whole", job = dir / "job";
    std::filesystem::create_directories(wholeDir);
    std::filesystem::create_directories(job);
    const std::vector<std::string> expected =
        engine::Export(device, whole, wholeDir + "/out." + ext, options);
    const std::vector<std::string> written = engine::ExportJob(device, layOut, job + "/out." + ext, options);
    ASSERT_EQ(written.size(), device.perPage ? 3u : 1u);
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < written.size(); ++i) {
      SCOPED_TRACE(written[i]);
      EXPECT_EQ(std::filesystem::path(written[i]).filename(), std::filesystem::path(expected[i]).filename());
      const std::string bytes = ReadFile(written[i]);
      EXPECT_FALSE(bytes.empty());
      EXPECT_TRUE(bytes == ReadFile(expected[i]));
    }

    // Dropped after two pages of three: the older output stays whole.
    std::vector<std::string> older;
    for (int n = 1; n <= (device.perPage ? 3 : 1); ++n) {
      older.push_back(job + (device.perPage ? "/old-" + std::to_string(n) + "." + ext : "/old." + ext));
      testutil::WriteFile(older.back(), "older " + std::to_string(n));
    }
    {
      std::unique_ptr<engine::ExportSink> sink = engine::StartExport(device, job + "/old." + ext, options);
      engine::Document doc;
      sink->Begin(doc, 3);
      for (int n = 1; n <= 2; ++n) sink->TakePage(doc, GrowingPage(doc, n));
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(job)) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, written.size() + older.size());
    for (size_t n = 0; n < older.size(); ++n) EXPECT_EQ(ReadFile(older[n]), "older " + std::to_string(n + 1));
  }
  ::unsetenv("SOURCE_DATE_EPOCH");
}

// The devices that keep a job's pages in the temporary folder until the end
// (html and rtf bodies waiting for their head, the PDF a PostScript file is
// made from) write what a whole document writes when TMPDIR names no folder
// or is set empty: the pages wait in memory, or in /tmp.
TEST(StreamingDevices, WriteWhenTheTemporaryFolderIsNoUse) {
  const engine::GuiSession session;
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  const char* tmp = std::getenv("TMPDIR");
  const std::string savedTmp = tmp ? tmp : "";
  testutil::TempDir dir;
  testutil::WriteFile(dir / "a-file", "");
  // Pages of many texts: more than the bodies keep in memory before they wait in the folder.
  const engine::LayOutFunction layOut = GrowingJob(30, [](engine::Document& doc, int n) {
    engine::Page page = GrowingPage(doc, 1 + n % 3);
    engine::TextRun run = std::get<engine::TextRun>(page.items.front());
    for (int line = 0; line < 400; ++line) {
      run.baseline = 5000 + line * 700;
      run.text = std::to_string(line) + " Příliš žluťoučký kůň úpěl ďábelské ódy <&> ";
      page.items.emplace_back(run);
    }
    return page;
  });
  const engine::Document whole = layOut(nullptr);
  const struct {
    std::string tmpdir;
    const char* device;
  } cases[] = {
      {dir / "no-such-folder", "html"}, {dir / "a-file", "html"}, {"", "html"},
      {dir / "no-such-folder", "rtf"},  {dir / "a-file", "rtf"},  {"", "rtf"},
      {"", "ps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " with TMPDIR=" + c.tmpdir);
    const engine::ExportDevice& device = *engine::FindExportDevice(c.device);
    const std::string expected = dir / (std::string("whole.") + c.device);
    const std::string job = dir / (std::string("job.") + c.device);
    if (tmp) ::setenv("TMPDIR", savedTmp.c_str(), 1); else ::unsetenv("TMPDIR");
    engine::Export(device, whole, expected);
    ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
    try {
      EXPECT_EQ(engine::ExportJob(device, layOut, job), std::vector<std::string>{job});
      EXPECT_GT(ReadFile(job).size(), size_t{1} << 20);
      EXPECT_TRUE(ReadFile(job) == ReadFile(expected));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  if (tmp) ::setenv("TMPDIR", savedTmp.c_str(), 1); else ::unsetenv("TMPDIR");
  ::unsetenv("SOURCE_DATE_EPOCH");
}

// Dashed and dotted lines and box outlines reach the document in a form both
// word processors draw dashed: straight ones as a frame's borders (a drawing
// shape's line style is kept solid by LibreOffice), a slanting one as a
// shape's line style.
TEST(RtfDashes, LinesAndBoxesKeepTheirDashes) {
  const engine::GuiSession session;
  testutil::TempDir dir;
  auto line = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2, engine::PenStyle style) {
    return engine::PageItem(engine::LineItem{x1, y1, x2, y2, 0x0000C0 /* red */, 500, style});
  };
  engine::ShapeItem box;
  box.box = {20000, 50000, 40000, 10000};
  box.filled = true;
  box.fill = 0xE0E0E0;
  box.outlineStyle = engine::PenStyle::kDashDot;
  engine::Document doc;
  doc.pages.push_back(engine::Page{210000, 297000, 1,
                                   {line(10000, 20000, 110000, 20000, engine::PenStyle::kDash),
                                    line(10000, 30000, 10000, 40000, engine::PenStyle::kDot),
                                    line(10000, 60000, 50000, 90000, engine::PenStyle::kDashDotDot),
                                    line(10000, 95000, 90000, 95000, engine::PenStyle::kSolid),
                                    box}});
  engine::WriteRtf(doc, dir / "d.rtf");
  const std::string rtf = ReadFile(dir / "d.rtf");
  // Frame of the dashed rule: 10 mm from the left, 20 mm from the top, 100 mm
  // long, in twips; its border 0.5 mm thick in the line's colour (index 1).
  const char* const expected[] = {
      "\\posx567\\posy1134\\absw5669",
      "\\brdrt\\brdrdash\\brdrw28\\brsp0\\brdrcf1",
      "\\brdrl\\brdrdot\\brdrw28",
      "\\box\\brdrdashd\\brdrw",
      "{\\sp{\\sn lineDashing}{\\sv 4}}",
      "\\red192\\green0\\blue0;",
  };
  for (const char* part : expected) EXPECT_NE(rtf.find(part), std::string::npos) << part << "\n" << rtf;
  // The solid rule and the box's ground stay shapes with solid lines.
  EXPECT_EQ(rtf.find("{\\sv 1}}{\\sp{\\sn lineDashing}"), std::string::npos);
  size_t borders = 0;
  for (size_t at = 0; (at = rtf.find("\\brdrw", at)) != std::string::npos; ++at) ++borders;
  EXPECT_EQ(borders, 3u);
}

// Headless Chromium, started as few times as the checks allow: it is slow to start.
class Chromium {
 public:
  explicit Chromium(const std::string& profile) : profile_(profile) {}
  std::string Dom(const std::string& file) const {
    return Shell(Command() + " --dump-dom 'file://" + file + "' 2>/dev/null");
  }
  bool Screenshot(const std::string& file, const std::string& png, QSize size) const {
    return Exit(Command() + " --hide-scrollbars --window-size=" + std::to_string(size.width()) +
               "," + std::to_string(size.height()) + " --screenshot='" + png + "' 'file://" +
               file + "' >/dev/null 2>&1") == 0;
  }

 private:
  std::string Command() const {
    return "timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic "
           "--no-first-run --disable-background-networking --disable-component-update "
           "--disable-sync --user-data-dir='" +
           profile_ + "'";
  }
  std::string profile_;
};

TEST_F(ExportDevicesTest, ChromiumShowsTheWebPagesAsPrinted) {
  if (!Installed("chromium")) GTEST_SKIP() << "chromium missing";
  ASSERT_EQ(Payslips("--output=w.html"), 0);
  ASSERT_EQ(Payslips("--output=w.xhtml"), 0);
  ASSERT_EQ(Payslips("--output=shown.svg"), 0);
  ASSERT_EQ(Payslips("--output=w96.png --dpi=96"), 0);
  const Chromium chromium(Path("chromium-profile"));
  // The XHTML and the SVG go through the browser's XML parser: a fault there
  // shows an error page instead of the text.
  for (const char* file : {"w.html", "w.xhtml", "shown-1.svg"}) {
    SCOPED_TRACE(file);
    const std::string dom = PlainSpaces(chromium.Dom(Path(file)));
    EXPECT_EQ(dom.find("parsererror"), std::string::npos) << dom.substr(0, 2000);
    for (const char* expected : kPayslipTexts)
      EXPECT_NE(dom.find(expected), std::string::npos) << expected;
  }

  const QImage printed(QString::fromStdString(Path("w96-1.png")));
  ASSERT_FALSE(printed.isNull());
  for (const char* file : {"w.html", "shown-1.svg"}) {
    SCOPED_TRACE(file);
    const std::string shot = Path(std::string(file) + ".shot.png");
    ASSERT_TRUE(chromium.Screenshot(Path(file), shot, printed.size()));
    const QImage shown(QString::fromStdString(shot));
    ASSERT_EQ(shown.size(), printed.size());
    EXPECT_LT(DifferentBlocks(shown, printed), 0.01);
    // The comparison sees a misplaced page: the same page shifted by 2 mm.
    EXPECT_GT(DifferentBlocks(shown, printed.copy(0, 8, printed.width(), printed.height())), 0.01);
  }
}

}  // namespace
