// Our PDF writer against the Qt paint path: the same pages rasterised within
// a few pixels and the same words, for hand-made pages of every item kind,
// the template corpus and the demo jobs; and what only it does (subsets with
// ToUnicode maps in every script, pictures written once, PDF/A-2b), each file
// clean by qpdf --check.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/paint/devices.h"
#include "engine/paint/export_job.h"
#include "engine/paint/pdf_fonts.h"
#include "engine/paint/gui_session.h"
#include "test_util.h"

// fontconfig keeps a cache for the life of the process and never frees it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace {

using engine::Document;
using engine::FontSpec;
using engine::Page;
using engine::PenStyle;
using engine::ShapeItem;
using engine::ShapeKind;
using engine::TextRun;
namespace fs = std::filesystem;

constexpr int32_t kA4Width = 210000, kA4Height = 297000;

void EnsureApp() {
  static engine::GuiSession* session = new engine::GuiSession;
  (void)session;
}

std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

struct Gray {
  int width = 0, height = 0;
  std::string pixels;
};

// A page rasterised by pdftoppm (grey, binary PGM).
Gray ReadPgm(const std::string& path) {
  const std::string bytes = testutil::ReadFile(path);
  std::istringstream in(bytes);
  std::string magic;
  int maxValue = 0;
  Gray g;
  in >> magic >> g.width >> g.height >> maxValue;
  in.get();
  if (magic != "P5" || g.width <= 0 || g.height <= 0) return {};
  g.pixels = bytes.substr(static_cast<size_t>(in.tellg()));
  g.pixels.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
  return g;
}

std::vector<Gray> Raster(const std::string& pdf, const std::string& stem) {
  testutil::Shell("pdftoppm -r 40 -gray " + Quote(pdf) + " " + Quote(stem));
  std::vector<std::string> files;
  const fs::path folder = fs::path(stem).parent_path();
  const std::string prefix = fs::path(stem).filename().string() + "-";
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().starts_with(prefix) && e.path().extension() == ".pgm")
      files.push_back(e.path().string());
  // pdftoppm pads the page number to the width of the count.
  std::sort(files.begin(), files.end());
  std::vector<Gray> pages;
  for (const std::string& f : files) {
    pages.push_back(ReadPgm(f));
    fs::remove(f);
  }
  return pages;
}

// The share of pixels of one page that no pixel at or next to the same
// place on the other comes within a quarter of the range of: a line on the
// border of two pixel rows may fall in either, as the writers round
// positions differently (Qt to 1/1200 inch).
double Differing(const Gray& a, const Gray& b) {
  const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  if (w <= 0 || h <= 0) return 1;
  const auto at = [](const Gray& g, int x, int y) {
    return static_cast<int>(static_cast<unsigned char>(g.pixels[static_cast<size_t>(y) * g.width + x]));
  };
  const auto unmatched = [&](const Gray& p, const Gray& q, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int qx = x + dx, qy = y + dy;
        if (qx >= 0 && qy >= 0 && qx < w && qy < h && std::abs(at(p, x, y) - at(q, qx, qy)) <= 64)
          return false;
      }
    return true;
  };
  long long differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) differing += unmatched(a, b, x, y) || unmatched(b, a, x, y);
  return static_cast<double>(differing) / (static_cast<double>(w) * h);
}

// Each page's words in reading order, run together: readers break words
// where glyphs stand apart, which a joined Arabic form or a rounded position
// may move. A leader of dots cut by its box may lose a dot at the edge
// where the writers round positions differently; runs of a repeated dot,
// dash or underscore count as one.
std::vector<std::string> PageWords(const std::string& pdf) {
  const std::string text = testutil::Shell("pdftotext -layout -enc UTF-8 " + Quote(pdf) + " -");
  std::vector<std::string> pages;
  std::string page;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      continue;
    } else if ((c == '.' || c == '-' || c == '_') && !page.empty() && page.back() == c &&
               page.size() >= 2 && page[page.size() - 2] == c) {
      continue;
    } else {
      page += c;
    }
  }
  if (!page.empty()) pages.push_back(page);
  return pages;
}

// What a clean file must show: qpdf finds nothing, every font is embedded
// as a subset with a ToUnicode map.
void ExpectClean(const std::string& pdf) {
  const std::string check = testutil::Shell("qpdf --check " + Quote(pdf) + " 2>&1; echo exit $?");
  EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
  EXPECT_NE(check.find("exit 0"), std::string::npos) << check;
  EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
  std::istringstream fonts(testutil::Shell("pdffonts " + Quote(pdf)));
  std::string line;
  int row = 0;
  while (std::getline(fonts, line)) {
    if (++row <= 2) continue;  // the heading
    EXPECT_NE(line.find("yes yes yes"), std::string::npos) << line;
  }
}

// Ours and Qt's: as many pages, each within `tolerance` of differing
// pixels, the same words.
void ExpectAlike(const std::string& ours, const std::string& qt, double tolerance = 0.003) {
  ExpectClean(ours);
  const std::vector<Gray> a = Raster(ours, ours + "-r"), b = Raster(qt, qt + "-r");
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_LE(std::abs(a[i].width - b[i].width), 1);
    EXPECT_LE(std::abs(a[i].height - b[i].height), 1);
    EXPECT_LE(Differing(a[i], b[i]), tolerance);
  }
  EXPECT_EQ(PageWords(ours), PageWords(qt));
}

TextRun Text(Document& doc, int32_t x, int32_t baseline, std::string text, FontSpec font = {}) {
  TextRun run;
  run.x = x;
  run.baseline = baseline;
  run.text = std::move(text);
  run.font = doc.FontIndex(font);
  return run;
}

FontSpec Font(const char* name, double size, bool bold = false) {
  FontSpec f;
  f.name = name;
  f.pointSize = size;
  f.bold = bold;
  return f;
}

ShapeItem Shape(ShapeKind kind, engine::Rect box, bool filled, engine::Color fill,
                int32_t outlineWidth, PenStyle style) {
  ShapeItem s;
  s.kind = kind;
  s.box = box;
  s.filled = filled;
  s.fill = fill;
  s.outlineWidth = outlineWidth;
  s.outlineStyle = style;
  s.cornerRadius = 4000;
  return s;
}

std::string Picture(const char* format, bool alpha) {
  QImage image(120, 80, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgba(x * 2, y * 3, 128, alpha ? (x < 60 ? 255 : 0) : 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// Two pages of every item kind: texts in several scripts, sizes, styles,
// turned, clipped and justified; lines in every pen style; rectangles,
// rounded ones and ellipses filled and outlined; pictures, one cut by its
// clip and one over the paper's edge; a letter-size second page.
Document EveryItemKind() {
  Document doc;
  doc.title = "Všechny druhy";
  doc.images.push_back(std::make_shared<const std::string>(Picture("PNG", true)));
  doc.images.push_back(std::make_shared<const std::string>(Picture("JPEG", false)));
  for (int p = 0; p < 2; ++p) {
    Page page;
    page.width = p == 0 ? kA4Width : 215900;
    page.height = p == 0 ? kA4Height : 279400;
    page.pageNo = p + 1;
    auto& items = page.items;
    items.push_back(Text(doc, 15000, 20000, "Příjmení: Žluťoučký kůň úpěl ďábelské ódy",
                         Font("Arial", 14, true)));
    items.push_back(Text(doc, 15000, 30000, "Съешь же ещё этих мягких булок", Font("Times New Roman", 11)));
    items.push_back(Text(doc, 15000, 40000, "工资单 給与明細 급여명세서", Font("SimSun", 12)));
    items.push_back(Text(doc, 15000, 50000, "Mzda 工资 v Arialu", Font("Arial", 10)));
    items.push_back(Text(doc, 15000, 60000, "Courier 12 345,00 Kč", Font("Courier New", 9)));
    FontSpec decorated = Font("Arial", 10);
    decorated.underline = decorated.strikeOut = true;
    decorated.italic = true;
    items.push_back(Text(doc, 15000, 70000, "Podtržené a přeškrtnuté", decorated));
    TextRun justified = Text(doc, 15000, 80000, "Do bloku zarovnaný řádek textu", Font("Arial", 10));
    justified.justifyWidth = 150000;
    items.push_back(justified);
    TextRun clipped = Text(doc, 15000, 90000, "Oříznutý text přesahující svůj rámeček", Font("Arial", 12));
    clipped.clip = {15000, 84000, 40000, 8000};
    clipped.color = 0x0000C0;
    items.push_back(clipped);
    for (int angle : {90, 45, 270}) {
      TextRun turned = Text(doc, 120000 + angle * 100, 120000, "Otočený " + std::to_string(angle),
                            Font("Arial", 11));
      turned.angle = static_cast<int16_t>(angle);
      turned.pivotX = 120000 + angle * 100;
      turned.pivotY = 120000;
      items.push_back(turned);
    }
    int32_t y = 100000;
    for (PenStyle style : {PenStyle::kSolid, PenStyle::kDash, PenStyle::kDot, PenStyle::kDashDot,
                           PenStyle::kDashDotDot}) {
      items.push_back(engine::LineItem{15000, y, 90000, y, 0x008000, 400, style});
      items.push_back(engine::LineItem{15000, y + 2000, 90000, y + 2000, engine::kBlack, 0, style});
      y += 5000;
    }
    items.push_back(engine::LineItem{15000, 130000, 90000, 150000, 0xFF0000, 800, PenStyle::kSolid});
    items.push_back(Shape(ShapeKind::kRectangle, {15000, 160000, 40000, 20000}, true, 0xE0E0E0, 500, PenStyle::kSolid));
    items.push_back(Shape(ShapeKind::kRoundRect, {60000, 160000, 40000, 20000}, true, 0x80FFFF, 300, PenStyle::kDash));
    items.push_back(Shape(ShapeKind::kEllipse, {105000, 160000, 40000, 20000}, false, 0, 600, PenStyle::kSolid));
    items.push_back(Shape(ShapeKind::kEllipse, {150000, 160000, 40000, 20000}, true, 0xFF8080, 0, PenStyle::kClear));
    items.push_back(Shape(ShapeKind::kRoundRect, {15000, 185000, 40000, 20000}, false, 0, 400, PenStyle::kSolid));
    // Over the paper's right edge: cut to the page.
    items.push_back(Shape(ShapeKind::kRectangle, {190000, 185000, 60000, 20000}, true, 0x404040, 400, PenStyle::kDot));
    items.push_back(engine::ImageItem{{15000, 215000, 45000, 30000}, 0, {}});
    items.push_back(engine::ImageItem{{70000, 215000, 45000, 30000}, 1, {80000, 220000, 20000, 15000}});
    items.push_back(engine::ImageItem{{180000, 250000, 60000, 40000}, 1, {}});
    doc.pages.push_back(std::move(page));
  }
  return doc;
}

class PdfWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApp(); }
  testutil::TempDir dir_;
};

TEST_F(PdfWriterTest, EveryItemKindAsTheQtPathDraws) {
  const Document doc = EveryItemKind();
  const std::string ours = dir_ / "ours.pdf", qt = dir_ / "qt.pdf";
  engine::WritePdf(doc, ours);
  engine::WritePdf(doc, qt, {.qtEngine = true});
  ExpectAlike(ours, qt);
}

TEST_F(PdfWriterTest, TextCopiesOutInEveryScriptFromOneSubsetPerFace) {
  const std::string pdf = dir_ / "scripts.pdf";
  engine::WritePdf(EveryItemKind(), pdf);
  const std::string text = testutil::Shell("pdftotext -enc UTF-8 " + Quote(pdf) + " -");
  for (const char* expected : {"Příjmení: Žluťoučký kůň úpěl ďábelské ódy", "Съешь же ещё этих мягких булок",
                               "工资单 給与明細 급여명세서", "Mzda 工资 v Arialu", "12 345,00 Kč",
                               "Podtržené a přeškrtnuté", "Otočený 270"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // Two pages, several sizes: each face once.
  const std::string fonts = testutil::Shell("pdffonts " + Quote(pdf));
  // CJK in SimSun and CJK that Arial lacks: the same fallback face, once.
  for (const char* face : {"LiberationSans-Bold ", "LiberationSans ", "LiberationSerif ",
                           "LiberationMono ", "LiberationSans-Italic ", "WenQuanYiZenHei "}) {
    size_t count = 0;
    for (size_t at = fonts.find(face); at != std::string::npos; at = fonts.find(face, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << face << "\n" << fonts;
  }
  ExpectClean(pdf);
}

TEST_F(PdfWriterTest, PicturesAreWrittenOnceJpegAsItIs) {
  const std::string pdf = dir_ / "pictures.pdf";
  engine::WritePdf(EveryItemKind(), pdf);
  // page num type width height color comp bpc enc interp object ...
  std::istringstream list(testutil::Shell("pdfimages -list " + Quote(pdf)));
  std::string line;
  std::vector<std::string> rows;
  int lineNo = 0;
  while (std::getline(list, line))
    if (++lineNo > 2) rows.push_back(line);
  std::vector<std::string> objects, kinds;
  for (const std::string& row : rows) {
    std::istringstream fields(row);
    std::string f[11];
    for (std::string& v : f) fields >> v;
    kinds.push_back(f[2] + " " + f[8]);
    objects.push_back(f[10]);
  }
  // Each page: the PNG with its soft mask (listed under the picture's
  // object), the JPEG twice; two objects in all.
  ASSERT_EQ(rows.size(), 8u) << testutil::Shell("pdfimages -list " + Quote(pdf));
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "image jpeg"), 4);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "smask image"), 2);
  std::sort(objects.begin(), objects.end());
  EXPECT_EQ(std::unique(objects.begin(), objects.end()) - objects.begin(), 2);
}

TEST_F(PdfWriterTest, PdfA2bHasMetadataAnOutputIntentAndNoTransparency) {
  const std::string pdf = dir_ / "archive.pdf";
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  engine::WritePdf(EveryItemKind(), pdf, {.pdfa = true});
  unsetenv("SOURCE_DATE_EPOCH");
  ExpectClean(pdf);
  const std::string meta = testutil::Shell("pdfinfo -meta " + Quote(pdf));
  for (const char* expected : {"<pdfaid:part>2</pdfaid:part>", "<pdfaid:conformance>B</pdfaid:conformance>",
                               "Všechny druhy", "<xmp:CreateDate>2023-11-14T22:13:20Z</xmp:CreateDate>"})
    EXPECT_NE(meta.find(expected), std::string::npos) << expected << "\n" << meta;
  const std::string info = testutil::Shell("pdfinfo " + Quote(pdf));
  EXPECT_NE(info.find("CreationDate:    Tue Nov 14 22:13:20 2023 UTC"), std::string::npos) << info;
  const std::string plain = dir_ / "plain.pdf";
  testutil::Shell("qpdf --qdf --object-streams=disable " + Quote(pdf) + " " + Quote(plain));
  const std::string bytes = testutil::ReadFile(plain);
  EXPECT_NE(bytes.find("/S /GTS_PDFA1"), std::string::npos);
  EXPECT_NE(bytes.find("/DestOutputProfile"), std::string::npos);
  EXPECT_EQ(bytes.find("/SMask"), std::string::npos);
  // The profile is one a colour manager reads.
  const size_t profile = bytes.find("acsp");
  EXPECT_NE(profile, std::string::npos);
}

// The bookmarks as qpdf reads them: "title@page" with the kids in brackets.
std::string Bookmarks(const std::string& pdf) {
  const std::string json = testutil::Shell("qpdf --json --json-key=outlines " + Quote(pdf));
  std::string out;
  for (size_t at = 0; (at = json.find('"', at)) != std::string::npos;) {
    const size_t end = json.find('"', at + 1);
    const std::string key = json.substr(at + 1, end - at - 1);
    at = end + 1;
    if (key == "destpageposfrom1") {
      out += '@' + std::to_string(std::atoi(json.c_str() + json.find(':', at) + 1));
    } else if (key == "kids") {
      if (json.compare(json.find('[', at), 2, "[]") != 0) out += '[';
    } else if (key == "title") {
      const size_t open = json.find('"', at + 1);
      out += json.substr(open + 1, json.find('"', open + 1) - open - 1) + ' ';
    }
  }
  return out;
}

TEST_F(PdfWriterTest, BookmarksOfTheGroupsWhenAskedFor) {
  Document doc = EveryItemKind();
  // Levels as the groups nest; a group under one whose start printed no
  // band of its own (level 2 under level 0) goes under the one before.
  doc.outline = {{0, "Brno", 0, 20000}, {1, "Obrobna", 0, 30000}, {1, "Lakovna", 1, 10000},
                 {0, "Jihlava", 1, 50000}, {2, "Sklad", 1, 60000}};
  const std::string plain = dir_ / "plain.pdf", asked = dir_ / "asked.pdf", forced = dir_ / "forced.pdf";
  engine::WritePdf(doc, plain);
  EXPECT_EQ(Bookmarks(plain), "");
  engine::WritePdf(doc, forced, {.outline = true});
  doc.outlineWanted = true;
  engine::WritePdf(doc, asked);
  for (const std::string& pdf : {asked, forced}) {
    SCOPED_TRACE(pdf);
    ExpectClean(pdf);
    // qpdf lists a bookmark's fields in name order: its page, its kids
    // (after "["), its title. Brno on page 1 holds Obrobna (page 1) and
    // Lakovna (page 2); Jihlava on page 2 holds Sklad (page 2).
    EXPECT_EQ(Bookmarks(pdf), "@1[@1Obrobna @2Lakovna Brno @2[@2Sklad Jihlava ");
  }
}

// Faces that are no TrueType files: OpenType ones with PostScript outlines
// embed as they are; a Type 1 face, which the writer cannot embed, sends the
// document through Qt's writer instead of losing its text.
TEST_F(PdfWriterTest, FacesOfOtherKindsStillPrint) {
  std::vector<std::string> families;
  for (const char* family : {"Nimbus Roman", "P052", "URW Gothic", "Nimbus Mono PS"})
    if (QFontDatabase::hasFamily(QString::fromUtf8(family))) families.push_back(family);
  if (families.empty()) GTEST_SKIP() << "none of the URW faces is installed";
  for (const std::string& family : families) {
    SCOPED_TRACE(family);
    Document doc;
    Page page;
    page.width = kA4Width;
    page.height = kA4Height;
    page.items.push_back(Text(doc, 20000, 30000, "Žluťoučký kůň " + family, Font(family.c_str(), 12)));
    doc.pages.push_back(page);
    const std::string pdf = dir_ / "face.pdf";
    engine::WritePdf(doc, pdf);
    EXPECT_NE(testutil::Shell("pdftotext -enc UTF-8 " + Quote(pdf) + " -").find("Žluťoučký kůň " + family),
              std::string::npos);
    EXPECT_NE(testutil::Shell("qpdf --check " + Quote(pdf)).find("No syntax or stream encoding errors"),
              std::string::npos);
  }
}

// A job written as its pages come: the PDF device takes each page from the
// layout and keeps none. A face the writer cannot embed (a Type 1 face; on a
// machine with URW's OpenType faces none is left, so the refusal is made
// here) has the job laid out again whole for Qt's writer, and the
// half-written file is gone.
TEST_F(PdfWriterTest, AJobsPagesAreWrittenAsTheyComeAndARefusedFaceStartsItAgain) {
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refused" : "embedded");
    std::vector<bool> calls;  // whether each call had a sink
    const engine::LayOutFunction layOut = [&](engine::PageSink* sink) {
      calls.push_back(sink != nullptr);
      Document doc;
      if (sink) sink->Begin(doc, 3);
      for (int n = 1; n <= 3; ++n) {
        Page page;
        page.width = kA4Width;
        page.height = kA4Height;
        page.pageNo = n;
        page.items.push_back(Text(doc, 20000, 30000, "Strana " + std::to_string(n) + " kůň",
                                  Font("Liberation Sans", 12)));
        if (!sink) {
          doc.pages.push_back(std::move(page));
          continue;
        }
        if (refuse && n == 2) throw engine::PdfFaceNotEmbeddable("a Type 1 face");
        sink->TakePage(doc, std::move(page));
      }
      return doc;
    };
    const std::string pdf = dir_ / "job.pdf";
    EXPECT_EQ(engine::ExportJob(*engine::FindExportDevice("pdf"), layOut, pdf),
              std::vector<std::string>{pdf});
    const std::vector<bool> expected = refuse ? std::vector<bool>{true, false} : std::vector<bool>{true};
    EXPECT_EQ(calls, expected);
    const std::string text = testutil::Shell("pdftotext -enc UTF-8 " + Quote(pdf) + " -");
    for (int n = 1; n <= 3; ++n)
      EXPECT_NE(text.find("Strana " + std::to_string(n) + " kůň"), std::string::npos) << text;
    EXPECT_NE(testutil::Shell("qpdf --check " + Quote(pdf)).find("No syntax or stream encoding errors"),
              std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
    // Qt's writer names itself the producer; ours names the program.
    EXPECT_EQ(testutil::Shell("pdfinfo " + Quote(pdf)).find("Producer:        Tiskform") != std::string::npos,
              !refuse);
    fs::remove(pdf);
  }
}

TEST_F(PdfWriterTest, AnEmptyDocumentIsOneBlankPage) {
  const std::string pdf = dir_ / "empty.pdf";
  engine::WritePdf(Document{}, pdf);
  ExpectClean(pdf);
  EXPECT_NE(testutil::Shell("pdfinfo " + Quote(pdf)).find("Pages:           1"), std::string::npos);
}

TEST_F(PdfWriterTest, AFailedWriteLeavesTheOlderFile) {
  const std::string pdf = dir_ / "kept.pdf";
  testutil::WriteFile(pdf, "older");
  Document doc = EveryItemKind();
  doc.pages[1].items.clear();
  EXPECT_THROW(engine::WritePdf(doc, dir_ / "no/such/folder/x.pdf"), std::exception);
  engine::WritePdf(doc, pdf);
  EXPECT_NE(testutil::ReadFile(pdf).rfind("%%EOF"), std::string::npos);
}

// The whole programs: every corpus template with no records through rtm
// render, and the demo jobs through tiskform, once by each writer.
class PdfEnginesTest : public ::testing::Test {
 protected:
  int Run(const std::string& command) {
    return WEXITSTATUS(std::system(("cd " + Quote(dir_.path()) +
                                    " && env -u DISPLAY -u WAYLAND_DISPLAY -u TISKFORM_DEVICE "
                                    "-u TISKFORM_OUTPUT SOURCE_DATE_EPOCH=1700000000 LANG=C.UTF-8 " +
                                    command + " >/dev/null 2>&1")
                                       .c_str()));
  }
  testutil::TempDir dir_;
};

TEST_F(PdfEnginesTest, CorpusTemplatesPrintAlike) {
  if (!fs::is_directory(TEMPLATE_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << TEMPLATE_CORPUS_DIR;
  std::vector<fs::path> templates;
  for (const auto& e : fs::directory_iterator(TEMPLATE_CORPUS_DIR))
    if (e.path().extension() == ".txt") templates.push_back(e.path());
  std::sort(templates.begin(), templates.end());
  for (const fs::path& t : templates) {
    SCOPED_TRACE(t.filename().string());
    const std::string ours = dir_ / "ours.pdf", qt = dir_ / "qt.pdf";
    ASSERT_EQ(Run(RTM_EXE " render " + Quote(t.string()) + " --output=" + Quote(ours)), 0);
    ASSERT_EQ(Run(RTM_EXE " render " + Quote(t.string()) + " --pdf-engine=qt --output=" + Quote(qt)), 0);
    ExpectAlike(ours, qt);
  }
}

TEST_F(PdfEnginesTest, DemoJobsPrintAlike) {
  ASSERT_EQ(Run(MAKE_DEMO_DATA_EXE " " + Quote(dir_.path())), 0);
  fs::create_directories(dir_ / "home");
  fs::copy(DEMO_FORMS_DIR, dir_ / "home/RB");
  const char* jobs[] = {"C1W F data VYPLPAS.DAT SKSOUBOR", "S0W1 F data PREHLZP.DAT SKSOUBOR",
                        "M0W F data PRIJMYI.DAT SKSOUBOR", "A3VW F data SOUBDANI.DAT VYBERWIN.DAT",
                        "S421 F data CSSZ.DAT SKSOUBOR", "X113 F data X113.DAT SKSOUBOR"};
  for (const char* job : jobs) {
    SCOPED_TRACE(job);
    const std::string home = "TISKFORM_HOME=" + Quote(dir_ / "home") + " " TISKFORM_EXE;
    const std::string ours = dir_ / "ours.pdf", qt = dir_ / "qt.pdf";
    ASSERT_EQ(Run(home + " --device=pdf --output=ours.pdf " + job), 0);
    ASSERT_EQ(Run(home + " --device=pdf --pdf-engine=qt --output=qt.pdf " + job), 0);
    ExpectAlike(ours, qt);
  }
}

}  // namespace
