// Inputs of a few kilobytes to a few megabytes that once cost gigabytes or
// minutes: each job runs in a child process, so that its peak memory is its
// own (the "maxRssMB" counter). None may pass 1 GB or 10 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "child_job.h"
#include "engine/layout/json_record_source.h"
#include "engine/layout/layout.h"
#include "engine/layout/text_layout.h"

namespace {

using namespace engine;

// Measures as a face without shaping does: character by character.
class CharMeasurer : public TextMeasurer {
 public:
  // Every font gets the same fixed metrics, whatever its size, weight or style.
  FontMetrics Metrics(const FontSpec&) override { return {3000, 1000, 4000}; }
  double Advance(const FontSpec&, std::string_view text) override {
    double w = 0;
    // A byte adds 1000 unless it is a UTF-8 continuation byte (10xxxxxx), so each character counts
    // once: "č" is 0xC4 0x8D and measures 1000, not 2000.
    for (unsigned char c : text) w += (c & 0xC0) != 0x80 ? 1000 : 0;
    return w;
  }
};

// One numeric field N = 1, 2, 3, ... without holding the records.
class Counter : public RecordSource {
 public:
  explicit Counter(int count) : count_(count), fields_{{"N", FieldKind::kInteger}} {}
  const std::vector<FieldInfo>& Fields() const override { return fields_; }
  int RecordCount() const override { return count_; }
  // First rewinds the cursor; First and Next return false once it reaches count_, the same test
  // Eof makes, so a count of 0 yields no record at all.
  bool First() override { return (at_ = 0) < count_; }
  bool Next() override { return ++at_ < count_; }
  bool Eof() const override { return at_ >= count_; }
  // The field index is ignored: the value is the cursor plus one, so record 0 gives N = 1.
  FieldValue Value(int) const override { return int64_t{at_ + 1}; }

 private:
  int count_, at_ = 0;
  std::vector<FieldInfo> fields_;
};

// Every text component of these jobs is 4000 high and transparent; only kind, position and width
// vary.
Component TextComponent(ComponentKind kind, int32_t left, int32_t top, int32_t width) {
  Component c;
  c.kind = kind;
  c.left = left, c.top = top, c.width = width, c.height = 4000;
  c.transparent = true;
  return c;
}

Band MakeBand(BandKind kind, int32_t height, std::vector<Component> components) {
  Band b;
  b.kind = kind;
  b.height = height;
  b.components = std::move(components);
  return b;
}

Report A4() {
  Report r;
  r.printerSetup.paperWidth = 210000;
  r.printerSetup.paperHeight = 297000;
  r.printerSetup.marginLeft = r.printerSetup.marginTop = 10000;
  r.printerSetup.marginRight = r.printerSetup.marginBottom = 10000;
  r.dataPipelineName = "plData";
  return r;
}

// ru_maxrss comes in kilobytes, so 2048 KB reports as 2 MB; the CPU time of the figures is not
// reported here.
void Figures(benchmark::State& state, const benchjob::JobFigures& figures) {
  state.counters["maxRssMB"] = static_cast<double>(figures.maxRssKb) / 1024;
}

// 10,000 declared fields and 5,000 records without a value: a 360 KB file.
void BM_JsonManyFieldsNoValues(benchmark::State& state) {
  // The text is built in memory: 10,000 field declarations F0 to F9999 of type text, then 5,000
  // empty records, so no record carries any value.
  std::string text = R"({"fields":[)";
  for (int i = 0; i < 10000; ++i)
    text += (i ? "," : "") + std::string(R"({"name":"F)") + std::to_string(i) + R"(","type":"text"})";
  text += R"(],"records":[)";
  for (int i = 0; i < 5000; ++i) text += i ? ",{}" : "{}";
  text += "]}";
  // The process id keeps concurrent runs apart; the temporary stream is destroyed at the end of
  // the statement, so the file is complete before the first fork.
  const std::string path = "/tmp/hostile_bench_" + std::to_string(::getpid()) + ".json";
  std::ofstream(path, std::ios::binary) << text;
  Report report = A4();
  Component value = TextComponent(ComponentKind::kDBText, 0, 0, 50000);
  // The last declared field, which no record supplies.
  value.dataField = "F9999";
  report.bands.push_back(MakeBand(BandKind::kDetail, 5000, {value}));
  // The child exits 0 only when the layout produced at least one page; any other exit makes
  // RunChildJobs skip the benchmark with an error.
  Figures(state, benchjob::RunChildJobs(state, [&] {
           JsonRecordSource source = JsonRecordSource::FromFile(path);
           CharMeasurer measurer;
           const Document doc = LayOutReport(report, &source, measurer, LayoutOptions{});
           ::_exit(doc.pages.empty() ? 1 : 0);
         }));
  // Removed only after every iteration, since each child reads it.
  std::remove(path.c_str());
}
BENCHMARK(BM_JsonManyFieldsNoValues)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A data file of 100 MB: 200,000 records of ten fields, texts of 80 bytes.
void BM_JsonLargeFile(benchmark::State& state) {
  const std::string path = "/tmp/hostile_bench_large_" + std::to_string(::getpid()) + ".json";
  {
    // The stream lives in its own block so it is flushed and closed before any child reads the
    // file.
    std::ofstream out(path, std::ios::binary);
    out << R"({"fields":[)";
    for (int f = 0; f < 10; ++f)
      out << (f ? "," : "") << R"({"name":"F)" << f << R"(","type":")" << (f % 2 ? "float" : "text") << R"("})";
    out << R"(],"records":[)";
    const std::string text(80, 'a');
    for (int r = 0; r < 200000; ++r) {
      out << (r ? ",{" : "{");
      for (int f = 0; f < 10; ++f) {
        out << (f ? "," : "") << "\"F" << f << "\":";
        // Odd fields are floats of r * 0.5 + f, so record 3 gives field 1 the value 2.5; even
        // fields all hold the same 80-byte text.
        if (f % 2)
          out << r * 0.5 + f;
        else
          out << '"' << text << '"';
      }
      out << "}";
    }
    out << "]}";
  }
  Figures(state, benchjob::RunChildJobs(state, [&] {
            // Only reading is measured, with no layout; the child succeeds when all 200,000
            // records were counted.
            JsonRecordSource source = JsonRecordSource::FromFile(path);
            ::_exit(source.RecordCount() == 200000 ? 0 : 1);
          }));
  std::remove(path.c_str());
}
BENCHMARK(BM_JsonLargeFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// `calcs` totals (200, or none to compare) in the page footer over `records` records.
void BM_PageFooterTotals(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const int calcs = static_cast<int>(state.range(1));
  Report report = A4();
  Component value = TextComponent(ComponentKind::kDBText, 0, 0, 50000);
  value.dataField = "N";
  report.bands.push_back(MakeBand(BandKind::kDetail, 5000, {value}));
  std::vector<Component> totals;
  for (int i = 0; i < calcs; ++i) {
    // Ten totals a row, 19000 apart, rows 1000 apart: total 37 sits at left 133000, top 3000; the
    // last row of 200 totals starts at top 19000 and ends at 23000, inside the 25000-high footer.
    Component total = TextComponent(ComponentKind::kDBCalc, (i % 10) * 19000, (i / 10) * 1000, 18000);
    total.dataField = "N";
    // Odd totals sum N, even ones take its maximum.
    total.calcType = i % 2 ? CalcType::kSum : CalcType::kMax;
    totals.push_back(total);
  }
  report.bands.push_back(MakeBand(BandKind::kFooter, 25000, totals));
  Figures(state, benchjob::RunChildJobs(state, [&] {
           // Counter never holds the records, so the peak memory is that of the layout alone.
           Counter source(records);
           CharMeasurer measurer;
           const Document doc = LayOutReport(report, &source, measurer, LayoutOptions{});
           ::_exit(doc.pages.empty() ? 1 : 0);
         }));
}
// The run without totals is the baseline for what 200 totals add over a million records.
BENCHMARK(BM_PageFooterTotals)->Args({1000000, 0})->Args({1000000, 200})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// 10,000 labels in one band, each ShiftRelativeTo the one before it.
void BM_ShiftChain(benchmark::State& state) {
  Report report = A4();
  std::vector<Component> chain;
  for (int i = 0; i < 10000; ++i) {
    Component label = TextComponent(ComponentKind::kLabel, 0, 0, 10000);
    label.caption = "x";
    label.name = "L" + std::to_string(i);
    // Each label after the first names the one before it, making one chain of 9,999 links through
    // the band.
    if (i > 0) label.shiftRelativeTo = "L" + std::to_string(i - 1);
    chain.push_back(label);
  }
  Band title = MakeBand(BandKind::kTitle, 5000, chain);
  title.dynamicHeight = true;
  report.bands.push_back(title);
  Figures(state, benchjob::RunChildJobs(state, [&] {
           CharMeasurer measurer;
           // No record source: the title band is laid out without data.
           const Document doc = LayOutReport(report, nullptr, measurer, LayoutOptions{});
           ::_exit(doc.pages.empty() ? 1 : 0);
         }));
}
BENCHMARK(BM_ShiftChain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A word of 100,000 letters broken between characters into lines of 180.
void BM_LongWordCharacterWrap(benchmark::State& state) {
  const std::string word(100000, 'x');
  Figures(state, benchjob::RunChildJobs(state, [&] {
           CharMeasurer measurer;
           // At 1000 per character, 180000 holds 180 characters a line: 555 full lines cover
           // 99,900 letters and the last 100 make the 556th.
           const auto lines = BreakLines(word, FontSpec{}, 180000, WrapMode::kCharacter, measurer);
           ::_exit(lines.size() == 556 ? 0 : 1);
         }));
}
BENCHMARK(BM_LongWordCharacterWrap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
