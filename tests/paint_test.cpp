// The paint path and the devices: what a hand-made page looks like as PDF
// text, as PNG pixels and on a CUPS queue, and how the faces are chosen and
// measured.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/paint/dashes.h"
#include "engine/paint/devices.h"
#include "engine/paint/font_face.h"
#include "engine/paint/font_map.h"
#include "engine/paint/gui_session.h"
#include "engine/paint/print_pages.h"
#include "engine/paint/qt_text_measurer.h"
#include "platform/errors.h"
#include "test_util.h"

// fontconfig keeps a cache for the life of the process and never frees it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace {

using engine::Document;
using engine::FontSpec;
using engine::ImageItem;
using engine::LineItem;
using engine::Page;
using engine::Rect;
using engine::ShapeItem;
using engine::TextRun;
namespace fs = std::filesystem;

constexpr int32_t kA4Width = 210000, kA4Height = 297000;
constexpr engine::Color kRed = 0x0000FF;  // $00BBGGRR

void EnsureApp() {
  static engine::GuiSession* session = new engine::GuiSession;
  (void)session;
}

// Runs first, before any test has made the application object.
TEST(PaintWithoutApplication, FontsAskForIt) {
  if (QGuiApplication::instance()) GTEST_SKIP() << "the application object exists already";
  engine::QtTextMeasurer measurer;
  EXPECT_THROW(measurer.Advance(FontSpec{}, "Kč"), platform::Exception);
}

class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApp(); }
  testutil::TempDir dir_;
};

std::string PdfText(const std::string& path) {
  return testutil::Shell("pdftotext -enc UTF-8 '" + path + "' -");
}

TextRun Text(Document& doc, int32_t x, int32_t baseline, std::string text, FontSpec font = {}) {
  TextRun run;
  run.x = x;
  run.baseline = baseline;
  run.text = std::move(text);
  run.font = doc.FontIndex(font);
  return run;
}

ShapeItem FilledBox(Rect box, engine::Color fill) {
  ShapeItem shape;
  shape.box = box;
  shape.filled = true;
  shape.fill = fill;
  shape.outlined = false;
  return shape;
}

// An A4 payslip fragment: Czech labels, a filled box, a frame and a rule.
Document PayslipDoc() {
  Document doc;
  doc.title = "Výplatní lístek";
  Page page;
  page.width = kA4Width;
  page.height = kA4Height;
  page.pageNo = 1;
  FontSpec bold;
  bold.bold = true;
  bold.pointSize = 12;
  page.items.push_back(Text(doc, 20000, 30000, "Příjmení: Žluťoučký kůň", bold));
  page.items.push_back(Text(doc, 20000, 40000, "Čistá mzda 12 345,00 Kč"));
  ShapeItem frame;
  frame.box = {15000, 20000, 180000, 30000};
  frame.outlineWidth = 300;
  page.items.push_back(frame);
  page.items.push_back(
      LineItem{15000, 60000, 195000, 60000, engine::kBlack, 0, engine::PenStyle::kDash});
  page.items.push_back(FilledBox({20000, 70000, 50000, 10000}, kRed));
  doc.pages.push_back(page);
  return doc;
}

QImage Load(const std::string& path) {
  QImage image(QString::fromStdString(path));
  return image.convertToFormat(QImage::Format_RGB32);
}

// The pixel at a point of the page given in µm, at `dpi`.
QRgb PixelAt(const QImage& image, int32_t x, int32_t y, int dpi) {
  return image.pixel(static_cast<int>(x * dpi / 25400.0), static_cast<int>(y * dpi / 25400.0));
}

bool IsRed(QRgb c) {
  return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool IsWhite(QRgb c) {
  return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}

TEST_F(PaintTest, PdfCarriesCzechTextTitleAndPaper) {
  const std::string pdf = dir_ / "vyplatni.pdf";
  engine::WritePdf(PayslipDoc(), pdf);
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Příjmení: Žluťoučký kůň"), std::string::npos) << text;
  EXPECT_NE(text.find("Čistá mzda 12 345,00 Kč"), std::string::npos) << text;
  const std::string info = testutil::Shell("pdfinfo -enc UTF-8 '" + pdf + "'");
  EXPECT_NE(info.find("Title:           Výplatní lístek"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         Tiskform"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  const std::string fonts = testutil::Shell("pdffonts '" + pdf + "'");
  EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationSans   "), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find("Identity-H       no"), std::string::npos) << "every font embedded:\n"
                                                                  << fonts;
}

TEST_F(PaintTest, PdfFollowsEachPagesPaper) {
  Document doc = PayslipDoc();
  Page landscape = doc.pages.front();
  landscape.width = kA4Height;
  landscape.height = kA4Width;
  doc.pages.push_back(landscape);
  Page letter = doc.pages.front();
  letter.width = 215900;
  letter.height = 279401;
  doc.pages.push_back(letter);
  const std::string pdf = dir_ / "papers.pdf";
  engine::WritePdf(doc, pdf);
  const std::string info = testutil::Shell("pdfinfo -f 1 -l 3 '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    1 size:  595 x 842 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  842 x 595 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    3 size:  612 x 792 pts (letter)"), std::string::npos) << info;
}

TEST_F(PaintTest, PngPagesAreNumberedAndShowTheBoxWhereItIs) {
  Document doc = PayslipDoc();
  Page second;
  second.width = kA4Width;
  second.height = kA4Height;
  second.items.push_back(FilledBox({100000, 200000, 40000, 40000}, kRed));
  doc.pages.push_back(second);
  const int dpi = 100;
  const auto written = engine::WritePng(doc, dir_ / "form.png", dpi);
  ASSERT_EQ(written, (std::vector<std::string>{dir_ / "form-1.png", dir_ / "form-2.png"}));
  EXPECT_FALSE(fs::exists(dir_ / "form.png"));

  const QImage first = Load(written[0]);
  EXPECT_EQ(first.size(), QSize(827, 1169));              // A4 at 100 dpi
  EXPECT_TRUE(IsRed(PixelAt(first, 45000, 75000, dpi)));  // the box's middle
  EXPECT_TRUE(IsRed(PixelAt(first, 20500, 70500, dpi)));  // just inside its corners
  EXPECT_TRUE(IsRed(PixelAt(first, 69500, 79500, dpi)));
  EXPECT_TRUE(IsWhite(PixelAt(first, 19000, 75000, dpi)));  // just outside
  EXPECT_TRUE(IsWhite(PixelAt(first, 71000, 75000, dpi)));
  EXPECT_TRUE(IsWhite(PixelAt(first, 45000, 69000, dpi)));
  EXPECT_TRUE(IsWhite(PixelAt(first, 45000, 81000, dpi)));

  const QImage page2 = Load(written[1]);
  EXPECT_TRUE(IsRed(PixelAt(page2, 120000, 220000, dpi)));
  EXPECT_TRUE(IsWhite(PixelAt(page2, 45000, 75000, dpi)));
}

TEST_F(PaintTest, PngNames) {
  Document doc = PayslipDoc();
  const struct {
    const char* given;
    const char* first;
  } cases[] = {{"out.png", "out-1.png"},
               {"OUT.PNG", "OUT-1.png"},
               {"out", "out-1.png"},
               {"out.pdf", "out.pdf-1.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(engine::WritePng(doc, dir_ / c.given, 20), std::vector<std::string>{dir_ / c.first});
    EXPECT_TRUE(fs::exists(dir_ / c.first));
  }
  EXPECT_THROW(engine::WritePng(doc, dir_ / "x.png", 0), platform::ERangeError);
}

// Files beyond `bytes` cannot grow while this lives: writes fail with EFBIG
// like on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_;
};

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(PaintTest, FailedPdfWriteLeavesNoFileAndKeepsTheOldOne) {
  const Document doc = PayslipDoc();
  try {
    engine::WritePdf(doc, dir_ / "missing/folder/out.pdf");
    ADD_FAILURE() << "no error";
  } catch (const platform::EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find(dir_ / "missing/folder/out.pdf"), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(Listing(dir_.path()).empty());

  testutil::WriteFile(dir_ / "out.pdf", "the old file");
  {
    FileSizeLimit limit(2000);  // the PDF is larger than that
    EXPECT_THROW(engine::WritePdf(doc, dir_ / "out.pdf"), platform::EWriteError);
  }
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"out.pdf"});
  EXPECT_EQ(testutil::ReadFile(dir_ / "out.pdf"), "the old file");
}

TEST_F(PaintTest, FailedPngWriteTakesBackTheEarlierPages) {
  Document doc;
  Page blank;
  blank.width = kA4Width;
  blank.height = kA4Height;
  doc.pages.push_back(blank);
  doc.pages.push_back(PayslipDoc().pages.front());
  doc.fonts = PayslipDoc().fonts;
  const auto sizes = engine::WritePng(doc, dir_ / "probe.png", 50);
  const auto small = fs::file_size(sizes[0]), large = fs::file_size(sizes[1]);
  ASSERT_LT(small, large);
  {
    FileSizeLimit limit((small + large) / 2);
    EXPECT_THROW(engine::WritePng(doc, dir_ / "out.png", 50), platform::EWriteError);
  }
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{"probe-1.png", "probe-2.png"}));
}

TEST_F(PaintTest, PngPageSetsAreWholeAndReplaceTheOlderSet) {
  Document three = PayslipDoc();
  three.pages.push_back(three.pages.front());
  three.pages.push_back(three.pages.front());
  engine::WritePng(three, dir_ / "out.png", 20);
  testutil::WriteFile(dir_ / "out-9.png", "not of the set");
  // A shorter run: its pages, and none of the longer run's after them.
  Document one;
  one.pages.push_back(Page{kA4Width, kA4Height, 1, {}});
  EXPECT_EQ(engine::WritePng(one, dir_ / "out.png", 20), std::vector<std::string>{dir_ / "out-1.png"});
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{"out-1.png", "out-9.png"}));
  const std::string blank = testutil::ReadFile(dir_ / "out-1.png");

  // A run that fails on its third page leaves the older set as it was.
  three.pages[2].items.push_back(FilledBox({0, 0, kA4Width, kA4Height}, kRed));
  const auto sizes = engine::WritePng(three, dir_ / "probe.png", 20);
  {
    FileSizeLimit limit(fs::file_size(sizes[2]) - 1);
    EXPECT_THROW(engine::WritePng(three, dir_ / "out.png", 20), platform::EWriteError);
  }
  EXPECT_EQ(testutil::ReadFile(dir_ / "out-1.png"), blank);
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{"out-1.png", "out-9.png", "probe-1.png",
                                                            "probe-2.png", "probe-3.png"}));
}

TEST_F(PaintTest, PngPagesGoToFilesOnly) {
  const Document doc = PayslipDoc();
  ASSERT_EQ(::mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir_ / "x-1.png").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder-1.png");
  const std::string notFile = ": a device or FIFO cannot hold a set of pages";
  for (const auto& [given, said] : {std::pair<std::string, std::string>{"/dev/full", "/dev/full" + notFile},
                                    {dir_ / "pipe.png", dir_ / "pipe.png" + notFile},
                                    {dir_ / "x.png", dir_ / "x-1.png" + notFile},
                                    {dir_ / "folder.png", dir_ / "folder-1.png: Is a directory"}}) {
    SCOPED_TRACE(given);
    try {
      engine::WritePng(doc, given, 20);
      ADD_FAILURE() << "no error";
    } catch (const platform::EFCreateError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot create file " + said);
    }
  }
  EXPECT_FALSE(fs::exists("/dev/full-1.png"));
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{"folder-1.png", "pipe.png", "x-1.png"}));
}

TEST_F(PaintTest, PngPagesHaveABoundedNumberOfPixels) {
  // A 4 m square sheet at 150 dpi would take 2 GB of memory to draw.
  Document doc;
  doc.pages.push_back(Page{4'000'000, 4'000'000, 1, {}});
  try {
    engine::WritePng(doc, dir_ / "big.png", 150);
    ADD_FAILURE() << "no error";
  } catch (const platform::ERangeError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot write " + dir_ / "big-1.png" +
                  ": the page of 4000 x 4000 mm at 150 dpi is more than the 150 million pixels a "
                  "picture page may have; --dpi=77 or lower draws it");
  }
  EXPECT_TRUE(Listing(dir_.path()).empty());
  EXPECT_EQ(engine::WritePng(doc, dir_ / "big.png", 10).size(), 1u);
}

TEST_F(PaintTest, FontMapping) {
  const struct {
    const char* templateName;
    const char* family;
  } cases[] = {
      {"Arial", "Liberation Sans"},
      {"ARIAL", "Liberation Sans"},
      {"Arial CE", "Liberation Sans"},
      {"Arial Cyr", "Liberation Sans"},
      {"Arial Narrow", "Liberation Sans"},
      {"Helvetica", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},
      {"Tahoma", "Liberation Sans"},
      {"Verdana", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"TIMES NEW ROMAN", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      {"Courier", "Liberation Mono"},
      {"Draft 17cpi", "Liberation Mono"},
      {"Sans Serif 15cpi", "Liberation Mono"},
      {"DejaVu Serif", "DejaVu Serif"},
      {"Nazanin", "DejaVu Sans"},
      {"", "DejaVu Sans"},
      {"Arial Black", "Liberation Sans"},
      {"Arial Rounded MT Bold", "Liberation Sans"},
      {"Segoe UI Semibold", "Liberation Sans"},
      {"Times New Roman Bold CE", "Liberation Serif"},
      {"Arial Narrow Light", "Liberation Sans"},
      {"宋体", "WenQuanYi Zen Hei"},
      {"SimSun", "WenQuanYi Zen Hei"},
      {"ＭＳ ゴシック", "WenQuanYi Zen Hei"},
      {"Batang", "WenQuanYi Zen Hei"},
  };
  EnsureApp();
  engine::QtTextMeasurer measurer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateName);
    EXPECT_EQ(engine::MappedFontFamily(c.templateName), c.family);
    FontSpec spec;
    spec.name = c.templateName;
    EXPECT_EQ(measurer.FamilyOf(spec).toStdString(), c.family);  // the face really loaded
  }
}

// A weight in the face's name prints in the bold cut, as wide as the bold.
TEST_F(PaintTest, WeightsInTheNamePrintBold) {
  const struct {
    const char* templateName;
    bool bold;
  } cases[] = {
      {"Arial Black", true},     {"Arial Rounded MT Bold", true}, {"Segoe UI Semibold", true},
      {"Franklin Gothic Demi", true}, {"Arial Heavy CE", true}, {"Arial", false},
      {"Arial Narrow", false},   {"Segoe UI Light", false},       {"Bold", false},
  };
  engine::QtTextMeasurer measurer;
  FontSpec bold;
  bold.bold = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateName);
    EXPECT_EQ(engine::NameImpliesBold(c.templateName), c.bold);
  }
  FontSpec black;
  black.name = "Arial Black";
  EXPECT_EQ(measurer.Advance(black, "Mzda 100"), measurer.Advance(bold, "Mzda 100"));
}

TEST_F(PaintTest, MeasuresLikeArial) {
  engine::QtTextMeasurer measurer;
  FontSpec arial;  // Arial 10 pt
  EXPECT_GT(measurer.Advance(arial, "WWW"), measurer.Advance(arial, "iii"));
  // Arial's advances in its 2048-unit em: W 1933, i 455, space 569; Liberation Sans keeps them.
  const double em = 10 * 25400.0 / 72;
  EXPECT_NEAR(measurer.Advance(arial, "W"), 1933 * em / 2048, 0.5);
  EXPECT_NEAR(measurer.Advance(arial, "i i"), (455 + 569 + 455) * em / 2048, 0.5);
  EXPECT_NEAR(measurer.Advance(arial, "Žluťoučký kůň"),
              measurer.Advance(arial, "Žluťoučký") + measurer.Advance(arial, " kůň"), 0.01);
  // Composed or not, the same letters.
  EXPECT_NEAR(measurer.Advance(arial, "kůň"), measurer.Advance(arial, "ku\u030An\u030C"), 0.01);
  FontSpec large = arial;
  large.pointSize = 20;
  EXPECT_NEAR(measurer.Advance(large, "Kč"), 2 * measurer.Advance(arial, "Kč"), 0.5);
  for (const double points : {1.0, 300.0, 1000.0}) {  // FreeType refuses sizes past 65535 px
    SCOPED_TRACE(points);
    FontSpec sized = arial;
    sized.pointSize = points;
    EXPECT_NEAR(measurer.Advance(sized, "W"), 1933 * em / 2048 * points / 10, 0.5 * points / 10);
    EXPECT_NEAR(measurer.Metrics(sized).ascent, 1854 * em / 2048 * points / 10, points / 10);
    EXPECT_NEAR(measurer.Metrics(sized).lineSpacing, 2288 * em / 2048 * points / 10, points / 10);
  }
  FontSpec bold = arial;
  bold.bold = true;
  EXPECT_GT(measurer.Advance(bold, "mzda"), measurer.Advance(arial, "mzda"));
  const engine::FontMetrics metrics = measurer.Metrics(arial);
  EXPECT_NEAR(metrics.ascent, 1854 * em / 2048, 1);
  EXPECT_NEAR(metrics.descent, 434 * em / 2048, 1);
  EXPECT_DOUBLE_EQ(metrics.lineSpacing,
                   metrics.ascent + metrics.descent);  // as Windows stepped lines
  EXPECT_EQ(measurer.Advance(arial, ""), 0);
  EXPECT_GT(measurer.Advance(arial, "\xFF\xC3"), 0);  // malformed bytes print as replacement marks
}

// The right edge of the ink in the row band [top, bottom) µm, in µm.
double InkRight(const QImage& image, int32_t top, int32_t bottom, int dpi) {
  const int y0 = static_cast<int>(top * dpi / 25400.0),
            y1 = static_cast<int>(bottom * dpi / 25400.0);
  int right = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = image.width() - 1; x > right; --x)
      if (qGray(image.pixel(x, y)) < 128) right = x;
  return (right + 1) * 25400.0 / dpi;
}

TEST_F(PaintTest, PrintsAsWideAsMeasuredJustifiedAndClipped) {
  engine::QtTextMeasurer measurer;
  FontSpec font;
  font.pointSize = 14;
  Document doc;
  Page page;
  page.width = kA4Width;
  page.height = 160000;
  // 'H' has small side bearings, so its ink ends close to the advance.
  const std::string line = "HHH HHH HHH";
  page.items.push_back(Text(doc, 10000, 20000, line, font));
  TextRun justified = Text(doc, 10000, 40000, line, font);
  justified.justifyWidth = 150000;
  page.items.push_back(justified);
  TextRun clipped = Text(doc, 10000, 60000, line, font);
  clipped.clip = {5000, 50000, 30000, 20000};
  page.items.push_back(clipped);
  FontSpec huge = font;  // beyond the largest size faces are loaded at
  huge.pointSize = 120;
  page.items.push_back(Text(doc, 10000, 140000, "HH", huge));
  doc.pages.push_back(page);
  const int dpi = 300;
  const QImage image = Load(engine::WritePng(doc, dir_ / "text.png", dpi).front());

  const double width = measurer.Advance(font, line);
  const double px = 25400.0 / dpi;
  EXPECT_NEAR(InkRight(image, 10000, 21000, dpi), 10000 + width, 400 + px);
  EXPECT_NEAR(InkRight(image, 30000, 41000, dpi), 10000 + 150000, 400 + px);
  EXPECT_NEAR(InkRight(image, 50000, 61000, dpi), 35000, px);
  EXPECT_NEAR(InkRight(image, 100000, 141000, dpi), 10000 + measurer.Advance(huge, "HH"),
              3500 + px);
}

// Dark pixels (gray < 128) in pixel row `y` from x0 to x1, and the runs they form.
struct RowInk {
  int dark = 0, runs = 0;
};
RowInk InkInRow(const QImage& image, int y, int x0, int x1) {
  RowInk ink;
  bool previous = false;
  for (int x = x0; x < x1; ++x) {
    const bool dark = qGray(image.pixel(x, y)) < 128;
    ink.dark += dark;
    ink.runs += dark && !previous;
    previous = dark;
  }
  return ink;
}

TEST_F(PaintTest, DashesAreCutInMillimetres) {
  const struct {
    engine::PenStyle style;
    int runs;  // over 100 mm
  } cases[] = {{engine::PenStyle::kSolid, 1},
               {engine::PenStyle::kDash, 100},     // 0.76 on, 0.25 off
               {engine::PenStyle::kDot, 385},      // 0.13, 0.13
               {engine::PenStyle::kDashDot, 198},  // 0.38, 0.25, 0.13, 0.25
               {engine::PenStyle::kDashDotDot, 291}};
  for (const int32_t width : {0, 200}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.style));
      SCOPED_TRACE(width);
      Document doc;
      Page page;
      page.width = 110000;
      page.height = 10000;
      page.items.push_back(LineItem{5000, 5000, 105000, 5000, engine::kBlack, width, c.style});
      doc.pages.push_back(page);
      const int dpi = 600;
      const QImage image = Load(engine::WritePng(doc, dir_ / "dash.png", dpi).front());
      const RowInk ink = InkInRow(image, static_cast<int>(5000 * dpi / 25400.0), 0, image.width());
      EXPECT_NEAR(ink.runs, c.runs, c.runs / 20.0);
    }
  }
}

// The dashes' start and end points along x, in order.
std::vector<std::pair<double, double>> DashSpans(const QPainterPath& path) {
  std::vector<std::pair<double, double>> spans;
  for (int i = 0; i + 1 < path.elementCount(); ++i)
    if (path.elementAt(i).isMoveTo() && path.elementAt(i + 1).isLineTo())
      spans.emplace_back(path.elementAt(i).x, path.elementAt(i + 1).x);
  return spans;
}

TEST(DashPath, CutToWhatShowsThePatternRunsOn) {
  // A dashed line 20 m long across a page 110 mm wide: only the page's
  // dashes, each where the uncut line has it.
  QPainterPath line(QPointF(-10'000'000, 5000));
  line.lineTo(10'000'000, 5000);
  const QRectF page(0, 0, 110000, 10000);
  const auto cut = DashSpans(engine::DashPath(line, engine::PenStyle::kDash, 0, page));
  std::vector<std::pair<double, double>> expected;
  for (const auto& [from, to] : DashSpans(engine::DashPath(line, engine::PenStyle::kDash, 0)))
    if (to > 0 && from < 110000) expected.emplace_back(std::max(from, 0.0), std::min(to, 110000.0));
  ASSERT_EQ(cut.size(), expected.size());
  EXPECT_NEAR(static_cast<double>(cut.size()), 110000 / 1010.0, 2);
  for (size_t i = 0; i < cut.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(cut[i].first, expected[i].first, 0.01);
    EXPECT_NEAR(cut[i].second, expected[i].second, 0.01);
  }
  // A solid outline comes back whole inside, cut to the page outside it.
  EXPECT_EQ(engine::DashPath(line, engine::PenStyle::kSolid, 0, QRectF(-2e7, -1, 4e7, 2e4)), line);
  const QPainterPath solid = engine::DashPath(line, engine::PenStyle::kSolid, 0, page);
  EXPECT_EQ(solid.boundingRect(), QRectF(0, 5000, 110000, 0));

  // However many dashes an outline would hold, at most kMostDashes are cut;
  // the rest is drawn solid.
  QPainterPath far(QPointF(0, 0));
  far.lineTo(1e9, 0);
  const QPainterPath dots = engine::DashPath(far, engine::PenStyle::kDot, 0);
  EXPECT_LE(DashSpans(dots).size(), engine::kMostDashes + 1u);
  EXPECT_GE(DashSpans(dots).size(), engine::kMostDashes + 0u);
  EXPECT_EQ(dots.boundingRect().right(), 1e9);
}

TEST_F(PaintTest, ShapesFarBeyondThePageAreCutToIt) {
  // A filled ellipse 10 m across with a dotted outline, centred on an A4
  // page, and a dashed line 20 m long: the page shows the fill and the
  // line's dashes, and neither file carries what lies beyond the paper.
  Document doc;
  Page page;
  page.width = kA4Width;
  page.height = kA4Height;
  ShapeItem ellipse = FilledBox({105000 - 5'000'000, 148500 - 5'000'000, 10'000'000, 10'000'000}, kRed);
  ellipse.kind = engine::ShapeKind::kEllipse;
  ellipse.outlined = true;
  ellipse.outlineStyle = engine::PenStyle::kDot;
  page.items.push_back(ellipse);
  doc.pages.push_back(page);
  Page lined;
  lined.width = 110000;
  lined.height = 10000;
  lined.items.push_back(
      LineItem{-10'000'000, 5000, 10'000'000, 5000, engine::kBlack, 0, engine::PenStyle::kDash});
  doc.pages.push_back(lined);

  engine::WritePdf(doc, dir_ / "far.pdf");
  EXPECT_LT(fs::file_size(dir_ / "far.pdf"), 50000u);
  const int dpi = 300;
  const auto written = engine::WritePng(doc, dir_ / "far.png", dpi);
  ASSERT_EQ(written.size(), 2u);
  const QImage first = Load(written[0]);
  for (const auto& [x, y] : {std::pair{1000, 1000}, {105000, 148500}, {209000, 296000}})
    EXPECT_TRUE(IsRed(PixelAt(first, x, y, dpi))) << x << "," << y;
  const QImage second = Load(written[1]);
  const RowInk ink = InkInRow(second, static_cast<int>(5000 * dpi / 25400.0), 0, second.width());
  EXPECT_NEAR(ink.runs, 109, 5);
}

TEST_F(PaintTest, UnderlineAndStrikeOutSpanTheText) {
  FontSpec plain;
  plain.pointSize = 20;
  FontSpec underlined = plain, struck = plain;
  underlined.underline = true;
  struck.strikeOut = true;
  Document doc;
  Page page;
  page.width = 100000;
  page.height = 60000;
  page.items.push_back(Text(doc, 10000, 15000, "mmmm", plain));
  page.items.push_back(Text(doc, 10000, 30000, "mmmm", underlined));
  page.items.push_back(Text(doc, 10000, 45000, "mmmm", struck));
  doc.pages.push_back(page);
  const int dpi = 300;
  const QImage image = Load(engine::WritePng(doc, dir_ / "decorated.png", dpi).front());
  engine::QtTextMeasurer measurer;
  const double width = measurer.Advance(plain, "mmmm");
  const auto px = [&](double um) { return static_cast<int>(std::lround(um * dpi / 25400.0)); };
  const int x0 = px(10000), x1 = px(10000 + width);
  const double em = 20 * 25400.0 / 72;
  // Is there a row between `from` and `to` µm below the baseline inked from
  // the text's start to its end?
  const auto bar = [&](int32_t baseline, double from, double to) {
    for (int y = px(baseline + from); y <= px(baseline + to); ++y) {
      const RowInk ink = InkInRow(image, y, x0, x1);
      if (ink.runs == 1 && ink.dark >= (x1 - x0) * 9 / 10) return true;
    }
    return false;
  };
  EXPECT_FALSE(bar(15000, 0.02 * em, 0.2 * em));    // nothing under plain text
  EXPECT_TRUE(bar(30000, 0.02 * em, 0.2 * em));     // the underline
  EXPECT_FALSE(bar(15000, -0.45 * em, -0.1 * em));  // the m's stems stand apart
  EXPECT_TRUE(bar(45000, -0.45 * em, -0.1 * em));   // the strike-out joins them
}

// A 1×1 GIF whose one pixel is red.
const char kRedGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
    ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";

std::string Encode(const char* format) {
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, format);
  return bytes.toStdString();
}

TEST_F(PaintTest, ImagesOfEveryFormatTheTemplatesHold) {
  const struct {
    const char* format;
    std::string bytes;
  } cases[] = {{"BMP", Encode("BMP")},
               {"JPEG", Encode("JPEG")},
               {"PNG", Encode("PNG")},
               {"GIF", std::string(kRedGif, sizeof kRedGif - 1)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    ASSERT_FALSE(c.bytes.empty());
    Document doc;
    doc.images.push_back(std::make_shared<const std::string>(c.bytes));
    Page page;
    page.width = 50000;
    page.height = 50000;
    ImageItem item;
    item.box = {10000, 10000, 20000, 20000};
    page.items.push_back(item);
    doc.pages.push_back(page);
    const QImage image = Load(engine::WritePng(doc, dir_ / "image.png", 100).front());
    EXPECT_TRUE(IsRed(PixelAt(image, 20000, 20000, 100)));
    EXPECT_TRUE(IsWhite(PixelAt(image, 5000, 20000, 100)));
  }
}

// Liberation Sans has no Arabic: the letters come from DejaVu Sans, joined.
TEST_F(PaintTest, ScriptsTheFaceLacksComeFromAnotherFace) {
  engine::QtTextMeasurer measurer;
  const FontSpec arial;
  const std::string arabic = "\u0645\u0631\u062D\u0628\u0627";  // marhaba
  const double width = measurer.Advance(arial, arabic);
  EXPECT_GT(width, 0);
  EXPECT_NEAR(measurer.Advance(arial, "Kč " + arabic), measurer.Advance(arial, "Kč ") + width, 300);

  Document doc;
  Page page;
  page.width = kA4Width;
  page.height = 50000;
  page.items.push_back(Text(doc, 20000, 20000, "Kč " + arabic, arial));
  doc.pages.push_back(page);
  const std::string pdf = dir_ / "arabic.pdf";
  engine::WritePdf(doc, pdf);
  const std::string fonts = testutil::Shell("pdffonts '" + pdf + "'");
  EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
  EXPECT_NE(PdfText(pdf).find("Kč"), std::string::npos);
}

// A word of 20,000 Hebrew letters is 70 m wide at 10 pt: more than Qt's
// fixed point holds in µm. It used to measure a fraction of that, so that it
// fit one line and lost the rest.
TEST_F(PaintTest, LongShapedTextsAreMeasuredAndShapedWhole) {
  engine::FontFace face{FontSpec{}};
  const std::string pair = "\u05E9\u05DC";  // shin, lamed
  std::string word;
  for (int i = 0; i < 10000; ++i) word += pair;
  const double pairWidth = face.Advance(pair);
  ASSERT_GT(pairWidth, 1000);
  EXPECT_NEAR(face.Advance(word), 10000 * pairWidth, 0.01 * 10000 * pairWidth);
  const engine::FontFace::Shaped* shaped = face.ShapedText(word);
  ASSERT_NE(shaped, nullptr);
  qsizetype glyphs = 0;
  for (const QGlyphRun& run : shaped->runs) glyphs += run.glyphIndexes().size();
  EXPECT_EQ(glyphs, 20000);
}

// Chinese, Japanese and Korean print from the CJK face whatever face the
// template names, and the PDF's text reads back as printed: common
// ideographs (厂 人 工) share their glyph with a Kangxi radical in some
// faces, and would copy out as the radical.
TEST_F(PaintTest, CjkPrintsAndReadsBackFromThePdf) {
  const struct {
    const char* font;
    const char* text;
  } cases[] = {
      {"Arial", "本厂编号: 人工 12"},
      {"宋体", "客户代码: 投产人员"},
      {"MS Gothic", "ひらがな カタカナ"},
      {"Batang", "한국어 급여"},
      {"Times New Roman", "臺灣 Mzda"},
  };
  engine::QtTextMeasurer measurer;
  Document doc;
  Page page;
  page.width = kA4Width;
  page.height = 100000;
  int32_t baseline = 10000;
  for (const auto& c : cases) {
    FontSpec spec;
    spec.name = c.font;
    EXPECT_EQ(measurer.MissingCharacter(spec, c.text), 0u) << c.font;
    EXPECT_GT(measurer.Advance(spec, c.text), measurer.Advance(spec, "12")) << c.font;
    page.items.push_back(Text(doc, 20000, baseline, c.text, spec));
    baseline += 10000;
  }
  doc.pages.push_back(page);
  const std::string pdf = dir_ / "cjk.pdf";
  engine::WritePdf(doc, pdf);
  const std::string text = PdfText(pdf);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
  EXPECT_NE(testutil::Shell("pdffonts '" + pdf + "'").find("WenQuanYi"), std::string::npos);
}

int DarkPixels(const QImage& image, QRect area) {
  int dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) dark += qGray(image.pixel(x, y)) < 128;
  return dark;
}

// The CJK face has no bold cut: bold text prints each glyph twice, a little
// apart, darker on paper and once in the PDF's text.
TEST_F(PaintTest, BoldWithoutABoldCutPrintsBold) {
  Document doc;
  Page page;
  page.width = kA4Width;
  page.height = 40000;
  FontSpec regular;
  regular.name = "宋体";
  regular.pointSize = 14;
  FontSpec bold = regular;
  bold.bold = true;
  page.items.push_back(Text(doc, 10000, 10000, "本厂编号 Sheet", regular));
  page.items.push_back(Text(doc, 10000, 30000, "本厂编号 Sheet", bold));
  doc.pages.push_back(page);
  const std::string pdf = dir_ / "bold.pdf";
  engine::WritePdf(doc, pdf);
  const std::string text = PdfText(pdf);
  const size_t first = text.find("本厂编号 Sheet");
  ASSERT_NE(first, std::string::npos) << text;
  const size_t second = text.find("本厂编号 Sheet", first + 1);
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_EQ(text.find("本厂编号 Sheet", second + 1), std::string::npos) << text;

  const auto png = engine::WritePng(doc, dir_ / "bold.png", 100);
  const QImage image = Load(png.at(0));
  const int px = 100 * 6000 / 25400;  // rows of 6 mm over each baseline
  const int thin = DarkPixels(image, QRect(0, 10000 * 100 / 25400 - px, image.width(), px));
  const int thick = DarkPixels(image, QRect(0, 30000 * 100 / 25400 - px, image.width(), px));
  EXPECT_GT(thin, 0);
  EXPECT_GT(thick, thin * 5 / 4);
}

// A turned text prints turned about its pivot, anticlockwise, on the PNG and
// in the PDF (whose text still reads).
TEST_F(PaintTest, TurnedTextsTurnAboutTheirPivot) {
  const struct {
    int angle;
    int dx, dy;  // where the ink lies from the pivot: -1, 0 or +1 in x and y
  } cases[] = {{0, 1, 0}, {90, 0, -1}, {180, -1, 0}, {270, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    Document doc;
    Page page;
    page.width = page.height = 100000;
    FontSpec big;
    big.pointSize = 20;
    TextRun run = Text(doc, 50000, 50000, "MMMMMMMM", big);
    run.angle = static_cast<int16_t>(c.angle);
    run.pivotX = 50000;
    run.pivotY = 50000;
    page.items.push_back(run);
    doc.pages.push_back(page);
    const std::string stem = dir_ / ("turned" + std::to_string(c.angle));
    const QImage image = Load(engine::WritePng(doc, stem + ".png", 50).at(0));
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    const QPoint pivot(image.width() / 2, image.height() / 2);
    const QPoint centre = ink.center() - pivot;
    const bool along = c.dx != 0;
    EXPECT_GT(along ? ink.width() : ink.height(), 3 * (along ? ink.height() : ink.width()));
    EXPECT_GT(centre.x() * c.dx + centre.y() * c.dy, 10);
    engine::WritePdf(doc, stem + ".pdf");
    EXPECT_NE(PdfText(stem + ".pdf").find("MMMMMMMM"), std::string::npos);
  }
}

// A character no installed face has is named, once the face is known.
TEST_F(PaintTest, CharactersNoFaceHasAreFound) {
  if (!testutil::Shell("fc-list ':charset=13000' family").empty())
    GTEST_SKIP() << "a face with Egyptian hieroglyphs is installed";
  engine::QtTextMeasurer measurer;
  const FontSpec arial;
  EXPECT_EQ(measurer.MissingCharacter(arial, "Kč 本 ا"), 0u);
  EXPECT_EQ(measurer.MissingCharacter(arial, "a\u200Db"), 0u);  // a joiner prints nothing
  EXPECT_EQ(measurer.MissingCharacter(arial, "Kč \U00013000 x"), 0x13000u);
}

TEST_F(PaintTest, AnImageOnEveryPageIsStoredOnce) {
  QImage noise(200, 200, QImage::Format_RGB32);  // incompressible: tens of KB in the PDF
  uint32_t seed = 1;
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  noise.save(&buffer, "PNG");
  const auto pdfSize = [&](int pages) {
    Document doc;
    doc.images.push_back(std::make_shared<const std::string>(bytes.toStdString()));
    for (int i = 0; i < pages; ++i) {
      Page page;
      page.width = kA4Width;
      page.height = kA4Height;
      ImageItem item;
      item.box = {10000, 10000, 50000, 50000};
      page.items.push_back(item);
      doc.pages.push_back(page);
    }
    const std::string pdf = dir_ / ("image" + std::to_string(pages) + ".pdf");
    engine::WritePdf(doc, pdf);
    return fs::file_size(pdf);
  };
  const auto one = pdfSize(1);
  EXPECT_GT(one, 30000u);
  EXPECT_LT(pdfSize(20), one + 20 * 2000);
}

TEST(PageRanges, ReadsRangesAndRefusesWhatIsNoPage) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<int> pages;  // 0-based
  } cases[] = {
      {"1-3, 5", true, {0, 1, 2, 4}},
      {" 4 ", true, {3}},
      {"5-", true, {4, 5}},
      {"2-2,1", true, {1, 0}},
      {"3-1", false, {}},
      {"0", false, {}},
      {"7", false, {}},
      {"1,,2", false, {}},
      {"x", false, {}},
      {"", false, {}},
      {"-2", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::PageSelection pages = {99};
    EXPECT_EQ(engine::ParsePageRanges(c.text, 6, pages), c.ok);
    EXPECT_EQ(pages, c.ok ? c.pages : std::vector<int>{99});  // untouched when refused
  }
}

// Three pages "Strana 1" to "Strana 3" printed to a PDF file through a
// QPrinter, as the preview's print dialog prints: the pages asked for, the
// copies in order; a page a few µm off A4 (a template measured in inches)
// goes out as A4, which printers know by name.
TEST_F(PaintTest, PrintPagesSelectionCopiesAndPaper) {
  Document doc;
  for (int i = 1; i <= 3; ++i) {
    Page page;
    page.width = 210058;  // 8.27 in
    page.height = 296926;  // 11.69 in
    page.items.push_back(Text(doc, 20000, 30000, "Strana " + std::to_string(i)));
    doc.pages.push_back(page);
  }
  struct Case {
    const char* name;
    engine::PageSelection pages;
    int copies;
    bool collate;
    std::string order;  // page numbers in print order
  } cases[] = {
      {"all", {}, 1, false, "123"},
      {"selection", {1, 2}, 1, false, "23"},
      {"outside the document", {2, 7, -1}, 1, false, "3"},
      {"copies collated", {0, 1}, 2, true, "1212"},
      {"copies uncollated", {0, 1}, 2, false, "1122"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ / (std::string(c.name) + ".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setCollateCopies(c.collate);
    engine::PrintPages(doc, printer, c.pages, c.copies);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    const std::string text = testutil::Shell("pdftotext '" + path + "' - 2>/dev/null");
    std::string order;
    for (size_t at = text.find("Strana "); at != std::string::npos; at = text.find("Strana ", at + 1))
      order += text[at + 7];
    EXPECT_EQ(order, c.order) << text;
  }
}

TEST_F(PaintTest, UnknownPrinterIsNamed) {
  try {
    engine::PrintDocument(PayslipDoc(), "NoSuchPrinter");
    ADD_FAILURE() << "no error";
  } catch (const platform::EFCreateError& e) {
    if (std::string(e.what()).rfind("Cannot reach the print server ", 0) == 0)
      GTEST_SKIP() << "no print server to ask: " << e.what();
    EXPECT_STREQ(e.what(), "Printer NoSuchPrinter not found");
  }
}

// Pixels inked in `a` (gray < 128) with no ink (gray < 192) in `b` a pixel away or nearer.
long StrayInk(const QImage& a, const QImage& b) {
  long strays = 0;
  long inked = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (qGray(a.pixel(x, y)) >= 128) continue;
      ++inked;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx)
          near = b.valid(x + dx, y + dy) && qGray(b.pixel(x + dx, y + dy)) < 192;
      strays += !near;
    }
  EXPECT_GT(inked, 500);
  return strays;
}

std::string TestQueue() {
  const char* queue = std::getenv("TISKFORM_TEST_PRINTER");
  return queue ? queue : "TiskformPDF";
}

bool QueueExists(const std::string& name) {
  return testutil::Shell("lpstat -p '" + name + "' 2>/dev/null").find("printer " + name + " ") !=
         std::string::npos;
}

TEST_F(PaintTest, CupsRefusalIsAnError) {
  const std::string printer = TestQueue() + "Rejecting";
  if (!QueueExists(printer)) GTEST_SKIP() << "no CUPS queue " << printer;
  try {
    engine::PrintDocument(PayslipDoc(), printer);
    ADD_FAILURE() << "no error";
  } catch (const platform::EWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot print to printer " + printer + ": Destination \"" +
                                         printer + "\" is not accepting jobs.");
  }
}

// Needs a CUPS queue that writes PDF files (scripts/cups-pdf-queue.sh sets one
// up). The queue's files go through PostScript, which keeps the page but not
// the text's Unicode: the test compares the printed page with the PNG
// device's picture of it.
TEST_F(PaintTest, PrintsThroughCups) {
  const std::string printer = TestQueue();
  const char* outDir = std::getenv("TISKFORM_TEST_PRINTER_OUT");
  const std::string out = outDir ? outDir : "/var/spool/cups-pdf/tiskform";
  if (!QueueExists(printer)) GTEST_SKIP() << "no CUPS queue " << printer;

  Document doc = PayslipDoc();
  doc.title = "tiskform-cups-test-" + std::to_string(::getpid());  // cups-pdf names the file by it
  std::error_code ec;
  const auto before = fs::exists(out, ec) ? Listing(out) : std::vector<std::string>{};
  engine::PrintDocument(doc, printer);

  std::string pdf;
  for (int i = 0; i < 600 && pdf.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!fs::exists(out, ec)) continue;
    for (const std::string& name : Listing(out))
      if (name.find(doc.title) != std::string::npos &&
          std::find(before.begin(), before.end(), name) == before.end())
        pdf = out + "/" + name;
  }
  ASSERT_FALSE(pdf.empty()) << "the queue wrote no PDF into " << out;
  std::string info;
  for (int i = 0; i < 50 && info.find("Pages:") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // still being written
    info = testutil::Shell("pdfinfo '" + pdf + "' 2>/dev/null");
  }
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;

  const int dpi = 100;
  testutil::Shell("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + pdf + "' '" +
        (dir_ / "printed") + "'");
  const QImage printed = Load(dir_ / "printed.png");
  const QImage expected = Load(engine::WritePng(doc, dir_ / "expected.png", dpi).front());
  ASSERT_LE(std::abs(printed.width() - expected.width()), 1);  // rounded up or down
  ASSERT_LE(std::abs(printed.height() - expected.height()), 1);
  EXPECT_TRUE(IsRed(PixelAt(printed, 45000, 75000, dpi)));
  // Edges are smoothed a little differently: ink must stand within a pixel
  // of ink in the other picture, both ways.
  const long strays = StrayInk(expected, printed) + StrayInk(printed, expected);
  EXPECT_LT(strays, 20);
  fs::remove(pdf, ec);
}

}  // namespace
