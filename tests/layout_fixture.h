// Fixed-metric text measurement and an in-memory record source for the
// layout tests, and helpers that build report models in C++.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/layout/band_store.h"
#include "engine/layout/record_source.h"
#include "engine/model/page.h"
#include "engine/model/template_reader.h"

namespace layout_test {

// Every character is 1000 µm wide at 10 pt (scaled with the size); a line
// is 4000 µm high with an ascent of 3000. No face has the Egyptian
// hieroglyph U+13000.
class FixedMeasurer : public engine::TextMeasurer {
 public:
  engine::FontMetrics Metrics(const engine::FontSpec& f) override {
    const double s = f.pointSize / 10;
    return {3000 * s, 1000 * s, 4000 * s};
  }
  double Advance(const engine::FontSpec& f, std::string_view text) override {
    size_t chars = 0;
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    return static_cast<double>(chars) * 1000 * f.pointSize / 10;
  }
  char32_t MissingCharacter(const engine::FontSpec&, std::string_view text) override {
    return text.find("\xF0\x93\x80\x80") != std::string_view::npos ? 0x13000 : 0;
  }
};

class TableSource : public engine::RecordSource {
 public:
  TableSource(std::vector<engine::FieldInfo> fields, std::vector<std::vector<engine::FieldValue>> rows)
      : fields_(std::move(fields)), rows_(std::move(rows)) {}
  const std::vector<engine::FieldInfo>& Fields() const override { return fields_; }
  int RecordCount() const override { return static_cast<int>(rows_.size()); }
  bool First() override {
    at_ = 0;
    return !rows_.empty();
  }
  bool Next() override {
    if (at_ < rows_.size()) ++at_;
    return at_ < rows_.size();
  }
  bool Eof() const override { return at_ >= rows_.size(); }
  engine::FieldValue Value(int i) const override { return rows_[at_][static_cast<size_t>(i)]; }

 private:
  std::vector<engine::FieldInfo> fields_;
  std::vector<std::vector<engine::FieldValue>> rows_;
  size_t at_ = 0;
};

inline engine::Component Text(engine::ComponentKind kind, int32_t left, int32_t top, int32_t width,
                              int32_t height = 4000) {
  engine::Component c;
  c.kind = kind;
  c.left = left, c.top = top, c.width = width, c.height = height;
  c.transparent = true;
  return c;
}

inline engine::Component Label(const std::string& caption, int32_t left = 0, int32_t top = 0,
                               int32_t width = 50000) {
  engine::Component c = Text(engine::ComponentKind::kLabel, left, top, width);
  c.caption = caption;
  return c;
}

inline engine::Component DBText(const std::string& field, int32_t left = 0, int32_t top = 0,
                                int32_t width = 50000) {
  engine::Component c = Text(engine::ComponentKind::kDBText, left, top, width);
  c.dataField = field;
  return c;
}

inline engine::Component Calc(const std::string& field, engine::CalcType type,
                              const std::string& resetGroup, int32_t left = 0) {
  engine::Component c = Text(engine::ComponentKind::kDBCalc, left, 0, 30000);
  c.dataField = field;
  c.calcType = type;
  c.resetGroup = resetGroup;
  return c;
}

inline engine::Component SysVar(engine::SystemVarType type, int32_t left = 0) {
  engine::Component c = Text(engine::ComponentKind::kSystemVariable, left, 0, 40000);
  c.varType = type;
  return c;
}

inline engine::Component SubReport(std::shared_ptr<engine::Report> child, int32_t left, int32_t top,
                                   int32_t width, int32_t height = 4000) {
  engine::Component c;
  c.kind = engine::ComponentKind::kSubReport;
  c.left = left, c.top = top, c.width = width, c.height = height;
  c.subReport = std::move(child);
  return c;
}

inline engine::Band MakeBand(engine::BandKind kind, int32_t height,
                             std::vector<engine::Component> components = {}) {
  engine::Band b;
  b.kind = kind;
  b.height = height;
  b.components = std::move(components);
  return b;
}

// 100 mm square paper with 10 mm margins: the printable area is y 10000..90000.
// It prints the records of the pipeline "Data".
inline engine::Report SmallPaperReport() {
  engine::Report r;
  r.dataPipelineName = "Data";
  r.printerSetup.paperWidth = 100000;
  r.printerSetup.paperHeight = 100000;
  r.printerSetup.marginLeft = r.printerSetup.marginTop = 10000;
  r.printerSetup.marginRight = r.printerSetup.marginBottom = 10000;
  r.printerSetup.documentName = "Test";
  return r;
}

struct Found {
  int page = -1;
  int32_t x = 0, baseline = 0;
};

// Every text run of a page, in painting order.
inline std::vector<engine::TextRun> Runs(const engine::Page& page) {
  std::vector<engine::TextRun> out;
  for (const engine::PageItem& item : page.items)
    if (const auto* t = std::get_if<engine::TextRun>(&item)) out.push_back(*t);
  return out;
}

inline std::vector<std::string> Texts(const engine::Page& page) {
  std::vector<std::string> out;
  for (const engine::TextRun& r : Runs(page)) out.push_back(r.text);
  return out;
}

// The first run with exactly that text, from page `fromPage` on.
inline Found Find(const engine::Document& doc, const std::string& text, int fromPage = 0) {
  for (size_t p = static_cast<size_t>(fromPage); p < doc.pages.size(); ++p)
    for (const engine::TextRun& r : Runs(doc.pages[p]))
      if (r.text == text) return {static_cast<int>(p), r.x, r.baseline};
  return {};
}

// The pages' display lists and numbers as bytes, to compare two layouts
// item by item.
inline std::string PageBytes(const std::vector<engine::Page>& pages) {
  std::string out;
  for (const engine::Page& page : pages) {
    engine::PreparedBand band;
    band.height = page.pageNo;
    band.pieces.emplace_back().items = page.items;
    engine::EncodeBand(band, out);
    out += std::to_string(page.width) + "x" + std::to_string(page.height) + ";";
  }
  return out;
}

// Keeps the pages a layout hands on as it makes them.
struct CollectingSink : engine::PageSink {
  int announced = -1;      // the count Begin was told
  bool begunWhole = false;  // Begin saw pages in the document, or came after a page
  std::vector<engine::Page> pages;
  void Begin(const engine::Document& doc, int pageCount) override {
    begunWhole = !doc.pages.empty() || !pages.empty();
    announced = pageCount;
  }
  void TakePage(const engine::Document&, engine::Page&& page) override { pages.push_back(std::move(page)); }
};

}  // namespace layout_test
