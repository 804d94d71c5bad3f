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

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <filesystem>
#include <string>

#include "output_job.h"
#include "engine/paint/devices.h"
#include "engine/paint/font_map.h"
#include "engine/paint/gui_session.h"
#include "engine/paint/qt_text_measurer.h"

namespace {

constexpr int kPages = 2000;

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
  const engine::Document doc = benchform::FormDocument(pages);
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
  benchjob::RunOutputJob(state, "paint_bench", mode, kOut, pages);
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
  if (const std::optional<int> code = benchjob::RunChildIfAsked(argc, argv, Child)) return *code;
  engine::GuiSession session;  // for the measurer; the jobs run in their own processes
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
