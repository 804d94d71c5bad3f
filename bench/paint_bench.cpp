// PDF output of a form-like page (80 Czech texts in regular and bold, 6
// rectangles, 14 lines; page number and amounts change from page to page):
// 2,000 pages through the paint path and WritePdf, beside a plain QPdfWriter
// + QPainter::drawText loop of the same content; a one-page job from process
// start to finished file. Each run is a fresh process: pages per second and
// the process's peak memory.
//
// Twenty pages of large pictures show what the decoded pictures cost.
//
// `paint_bench --child=ours|plain|png|pictures OUT PAGES` runs one job on its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "child_job.h"
#include "engine/devices.h"
#include "engine/font_map.h"
#include "engine/gui_session.h"
#include "engine/qt_text_measurer.h"

namespace {

constexpr int kPages = 2000;

const char* const kLabels[] = {"Příjmení",
                               "Jméno",
                               "Osobní číslo",
                               "Rodné číslo",
                               "Středisko",
                               "Pracovní zařazení",
                               "Tarifní třída",
                               "Odpracované dny",
                               "Odpracované hodiny",
                               "Základní mzda",
                               "Příplatek za noc",
                               "Příplatek za sobotu",
                               "Přesčasy",
                               "Prémie",
                               "Náhrada mzdy",
                               "Hrubá mzda",
                               "Sociální pojištění",
                               "Zdravotní pojištění",
                               "Záloha na daň",
                               "Sleva na poplatníka",
                               "Daňové zvýhodnění",
                               "Čistá mzda",
                               "Srážky celkem",
                               "Stravenky",
                               "K výplatě",
                               "Číslo účtu",
                               "Kód banky",
                               "Variabilní symbol",
                               "Dovolená zůstatek",
                               "Nemocenská",
                               "Úrazové pojištění",
                               "Penzijní připojištění",
                               "Životní pojištění",
                               "Exekuce",
                               "Odbory",
                               "Půjčka",
                               "Zálohy",
                               "Doplatek",
                               "Přeplatek",
                               "Vyúčtování"};
static_assert(std::size(kLabels) == 40);

std::string Amount(long hundredths) {
  std::string digits = std::to_string(hundredths / 100);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  char cents[8];
  std::snprintf(cents, sizeof cents, ",%02ld Kč", hundredths % 100);
  return grouped + cents;
}

engine::Document FormDocument(int pages) {
  engine::Document doc;
  doc.title = "Výplatní lístky";
  engine::FontSpec label, value, heading, small;
  label.pointSize = 8;
  value.pointSize = 9;
  value.bold = true;
  heading.pointSize = 14;
  heading.bold = true;
  small.pointSize = 7;
  const int fLabel = doc.FontIndex(label), fValue = doc.FontIndex(value),
            fHeading = doc.FontIndex(heading), fSmall = doc.FontIndex(small);
  doc.pages.reserve(static_cast<size_t>(pages));
  for (int p = 0; p < pages; ++p) {
    engine::Page page;
    page.width = 210000;
    page.height = 297000;
    page.pageNo = p + 1;
    page.items.reserve(100);
    auto text = [&](int32_t x, int32_t y, std::string s, int font) {
      engine::TextRun run;
      run.x = x;
      run.baseline = y;
      run.text = std::move(s);
      run.font = font;
      page.items.emplace_back(std::move(run));
    };
    auto box = [&](int32_t x, int32_t y, int32_t w, int32_t h, bool filled) {
      engine::ShapeItem shape;
      shape.box = {x, y, w, h};
      shape.filled = filled;
      shape.fill = 0xE0E0E0;
      shape.outlineWidth = 200;
      page.items.emplace_back(shape);
    };
    box(15000, 15000, 180000, 20000, true);
    box(15000, 40000, 88000, 205000, false);
    box(107000, 40000, 88000, 205000, false);
    box(15000, 250000, 180000, 15000, false);
    box(15000, 270000, 85000, 12000, false);
    box(110000, 270000, 85000, 12000, false);
    text(20000, 28000, "Výplatní lístek za měsíc listopad 2026", fHeading);
    text(150000, 28000, "Strana " + std::to_string(p + 1) + " z " + std::to_string(pages), fLabel);
    for (int i = 0; i < 38; ++i) {
      const int32_t column = i < 19 ? 18000 : 110000;
      const int32_t y = 50000 + (i % 19) * 10000;
      text(column, y, kLabels[i], fLabel);
      text(column + 50000, y, Amount(100000L + p * 1733L + i * 98765L), fValue);
    }
    text(18000, 260000, kLabels[38], fLabel);
    text(60000, 260000, Amount(2300000L + p * 17L), fValue);
    text(18000, 278000, kLabels[39], fSmall);
    engine::FontSpec underlined = small;
    underlined.underline = true;
    text(60000, 278000, "podtrženo", doc.FontIndex(underlined));
    text(113000, 278000, "Žluťoučký kůň úpěl ďábelské ódy", fSmall);
    for (int i = 0; i < 14; ++i) {  // rules under the first rows, left and right
      const int32_t y = 52500 + (i / 2) * 10000, x = i % 2 ? 110000 : 18000;
      page.items.emplace_back(engine::LineItem{x, y, x + 82000, y, engine::kBlack, i < 2 ? 300 : 0,
                                               engine::PenStyle::kSolid});
    }
    doc.pages.push_back(std::move(page));
  }
  return doc;
}

// What a report engine without a paint path of its own does: set the font,
// convert the text, drawText, for every item of every page.
void PlainPdf(const engine::Document& doc, const std::string& path) {
  QPdfWriter writer(QString::fromStdString(path));
  writer.setResolution(1200);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setTitle(QString::fromStdString(doc.title));
  QPainter painter(&writer);
  const double scale = 1200 / 25400.0;
  painter.scale(scale, scale);
  std::vector<QFont> fonts;
  for (const engine::FontSpec& spec : doc.fonts)
    fonts.push_back(engine::MappedFont(spec, spec.pointSize * 25400 / 72));
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    if (p > 0) writer.newPage();
    for (const engine::PageItem& item : doc.pages[p].items) {
      if (const auto* text = std::get_if<engine::TextRun>(&item)) {
        painter.setFont(fonts[static_cast<size_t>(text->font)]);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(text->x, text->baseline), QString::fromStdString(text->text));
      } else if (const auto* line = std::get_if<engine::LineItem>(&item)) {
        painter.setPen(QPen(Qt::black, line->width));
        painter.drawLine(QLineF(line->x1, line->y1, line->x2, line->y2));
      } else if (const auto* shape = std::get_if<engine::ShapeItem>(&item)) {
        painter.setPen(QPen(Qt::black, shape->outlineWidth));
        painter.setBrush(shape->filled ? QBrush(QColor(0xE0, 0xE0, 0xE0)) : QBrush());
        painter.drawRect(
            QRectF(shape->box.left, shape->box.top, shape->box.width, shape->box.height));
      }
    }
  }
}

// `pages` pages, each with a picture of its own of 4000 × 4000 pixels (64 MB
// decoded): painted, they may not all stay decoded.
engine::Document PictureDocument(int pages) {
  engine::Document doc;
  for (int i = 0; i < pages; ++i) {
    QImage image(4000, 4000, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(i * 17 % 360, 200, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    doc.images.push_back(std::make_shared<const std::string>(bytes.toStdString()));
    engine::Page page;
    page.width = 210000;
    page.height = 297000;
    engine::ImageItem item;
    item.image = i;
    item.box = {10000, 10000, 190000, 190000};
    page.items.push_back(item);
    doc.pages.push_back(std::move(page));
  }
  return doc;
}

int Child(const std::string& mode, const std::string& out, int pages) {
  engine::GuiSession session;
  if (mode == "pictures") {
    engine::WritePdf(PictureDocument(pages), out);
    return 0;
  }
  const engine::Document doc = FormDocument(pages);
  if (mode == "ours")
    engine::WritePdf(doc, out);
  else if (mode == "plain")
    PlainPdf(doc, out);
  else if (mode == "png")
    engine::WritePng(doc, out);
  else
    return 2;
  return 0;
}

const std::string kOut =
    (std::filesystem::temp_directory_path() / "tiskform-paint-bench.pdf").string();

void RunJob(benchmark::State& state, const char* mode, int pages) {
  const benchjob::JobFigures figures = benchjob::RunChildJobs(state, [&] {
    const std::string count = std::to_string(pages);
    const std::string child = std::string("--child=") + mode;
    ::execl("/proc/self/exe", "paint_bench", child.c_str(), kOut.c_str(), count.c_str(),
            static_cast<char*>(nullptr));
  });
  const double cpu = figures.cpuSeconds;
  const long maxRss = figures.maxRssKb;
  // The machines are shared: pages per second of the job's own CPU time
  // shows what a quiet machine would do.
  state.counters["pages/cpu_s"] = pages * static_cast<double>(state.iterations()) / cpu;
  state.counters["pages/s"] =
      benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = maxRss / 1024.0;
}

void BM_PaintPathPdf(benchmark::State& state) {
  RunJob(state, "ours", kPages);
}
void BM_PlainDrawTextPdf(benchmark::State& state) {
  RunJob(state, "plain", kPages);
}
void BM_OnePagePdf(benchmark::State& state) {
  RunJob(state, "ours", 1);
}
void BM_LargePicturesPdf(benchmark::State& state) {
  RunJob(state, "pictures", 20);
}

// The layout measures every word it places.
void BM_MeasureWords(benchmark::State& state) {
  engine::QtTextMeasurer measurer;
  engine::FontSpec font;
  font.pointSize = 9;
  const std::string_view words[] = {"Příjmení", "Žluťoučký", "kůň", "úpěl",      "ďábelské",
                                    "ódy",      "12 345,00", "Kč",  "Zdravotní", "pojištění"};
  double sum = 0;
  for (auto _ : state)
    for (std::string_view word : words) sum += measurer.Advance(font, word);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(words)));
}

BENCHMARK(BM_MeasureWords);
BENCHMARK(BM_PaintPathPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainDrawTextPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OnePagePdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LargePicturesPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strncmp(argv[1], "--child=", 8) == 0) {
    try {
      return Child(argv[1] + 8, argv[2], std::atoi(argv[3]));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  engine::GuiSession session;  // for the measurer; the jobs run in their own processes
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
