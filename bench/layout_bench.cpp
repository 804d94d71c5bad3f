// The layout alone (no painting): a payslip-like job of 2,000 records, one
// detail band of 40 labels and 40 field values each, two payslips a page.
#include <benchmark/benchmark.h>

#include "engine/layout/layout.h"

namespace {

using namespace engine;

class FixedMeasurer : public TextMeasurer {
 public:
  // Metrics and widths scale linearly with the point size.
  FontMetrics Metrics(const FontSpec& f) override { return {300 * f.pointSize, 100 * f.pointSize, 400 * f.pointSize}; }
  double Advance(const FontSpec& f, std::string_view text) override {
    // Width counts bytes, not characters: "Položka 0" is 10 bytes in UTF-8, so at 9 points it
    // measures 10 × 55 × 9 = 4950.
    return static_cast<double>(text.size()) * 55 * f.pointSize;
  }
};

class Payslips : public RecordSource {
 public:
  // Even fields are text and odd ones currency, matching the formats the report gives their
  // values.
  explicit Payslips(int count) : count_(count) {
    for (int i = 0; i < 40; ++i)
      fields_.push_back({"F" + std::to_string(i), i % 2 ? FieldKind::kCurrency : FieldKind::kText});
  }
  const std::vector<FieldInfo>& Fields() const override { return fields_; }
  int RecordCount() const override { return count_; }
  bool First() override { return (at_ = 0) < count_; }
  bool Next() override { return ++at_ < count_; }
  bool Eof() const override { return at_ >= count_; }
  // Odd fields give 12345.67 plus record and field index (record 2, field 3: 12350.67); even ones
  // a text naming both.
  FieldValue Value(int i) const override {
    if (i % 2) return 12345.67 + at_ + i;
    return "Hodnota " + std::to_string(at_) + " pole " + std::to_string(i);
  }

 private:
  int count_, at_ = 0;
  std::vector<FieldInfo> fields_;
};

Report PayslipReport() {
  Report r;
  r.dataPipelineName = "ppDBPipeline1";
  r.printerSetup.paperWidth = 210000;
  r.printerSetup.paperHeight = 297000;
  Band detail;
  detail.kind = BandKind::kDetail;
  // Two bands of 140000 fit the paper height of 297000 but three would not.
  detail.height = 140000;
  for (int i = 0; i < 40; ++i) {
    Component label;
    label.kind = ComponentKind::kLabel;
    label.caption = "Položka " + std::to_string(i);
    // Two columns of 20 rows 6500 apart: item 39 sits at left 100000, top 123500, and ends at
    // 128000, inside the band.
    label.left = (i % 2) * 100000;
    label.top = (i / 2) * 6500;
    label.width = 40000;
    label.height = 4500;
    label.autoSize = true;
    detail.components.push_back(label);
    // The value starts as a copy of its label, then moves 45000 right and reads field F i, so each
    // label has its value beside it.
    Component value = label;
    value.kind = ComponentKind::kDBText;
    value.dataField = "F" + std::to_string(i);
    value.left += 45000;
    value.autoSize = false;
    value.alignment = HAlign::kRight;
    value.displayFormat = i % 2 ? "#,0.00" : "";
    value.border.visible = value.border.bottom = true;
    detail.components.push_back(value);
  }
  r.bands.push_back(detail);
  return r;
}

void BM_LayOutPayslips(benchmark::State& state) {
  const Report report = PayslipReport();
  FixedMeasurer measurer;
  size_t pages = 0;
  for (auto _ : state) {
    // A fresh source per iteration starts each layout from record 0 with the same 2,000 records.
    Payslips source(2000);
    const Document doc = LayOutReport(report, &source, measurer, LayoutOptions{});
    pages += doc.pages.size();
    benchmark::DoNotOptimize(doc.pages.data());
  }
  // kIsRate divides the pages of all iterations by the total time, giving pages per second.
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayOutPayslips)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
