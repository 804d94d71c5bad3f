// Every report block of the template corpus lays out with no data: read,
// built into a model and laid out without an exception.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/layout/layout.h"
#include "engine/model/object_tree.h"
#include "engine/model/template_reader.h"
#include "layout_fixture.h"

namespace {

using namespace engine;

void CollectFields(const std::vector<Component>& list, std::map<std::string, FieldKind>& out) {
  for (const Component& c : list) {
    if (!c.dataField.empty()) {
      FieldKind kind = FieldKind::kText;
      const std::string& f = c.displayFormat;
      if (c.kind == ComponentKind::kDBCalc || f.find('0') != std::string::npos || f.find('#') != std::string::npos)
        kind = FieldKind::kFloat;
      else if (f.find("yy") != std::string::npos || f.find("dd") != std::string::npos)
        kind = FieldKind::kDate;
      out.emplace(c.dataField, kind);
    }
    CollectFields(c.children, out);
    if (c.subReport)
      for (const Band& b : c.subReport->bands) CollectFields(b.components, out);
  }
}

// Forty records over every field the report names: texts that change every
// fifth record (so that groups break), numbers and dates.
layout_test::TableSource SyntheticData(const Report& r) {
  std::map<std::string, FieldKind> kinds;
  for (const Band& b : r.bands) CollectFields(b.components, kinds);
  for (const Group& g : r.groups) kinds.emplace(g.breakName, FieldKind::kText);
  std::vector<FieldInfo> fields;
  for (const auto& [name, kind] : kinds) fields.push_back({name, kind});
  std::vector<std::vector<FieldValue>> rows;
  for (int i = 0; i < 40; ++i) {
    std::vector<FieldValue> row;
    for (const FieldInfo& f : fields) {
      if (f.kind == FieldKind::kFloat)
        row.emplace_back(std::in_place_type<double>, 1234.5 * i - 7000);
      else if (f.kind == FieldKind::kDate)
        row.emplace_back(std::in_place_type<DateTime>, DateTime{45000.0 + i});
      else
        row.emplace_back(std::in_place_type<std::string>,
                         f.name + " " + std::to_string(i / 5) +
                             (i % 7 == 0 ? " s dlouhým textem, který se zalomí" : ""));
    }
    rows.push_back(std::move(row));
  }
  return layout_test::TableSource(std::move(fields), std::move(rows));
}

TEST(LayoutCorpus, EveryReportLaysOutWithData) {
  const std::filesystem::path dir = TEMPLATE_CORPUS_DIR;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    try {
      const Template t = BuildReport(ParseObjectText(text.str(), entry.path().string()));
      layout_test::TableSource data = SyntheticData(t.report);
      layout_test::FixedMeasurer measurer;
      const Document doc = LayOutReport(t.report, &data, measurer, LayoutOptions{});
      EXPECT_GE(doc.pages.size(), 1u);
      std::cout << entry.path().filename().string() << ": " << data.Fields().size() << " fields, "
                << doc.pages.size() << " page(s)\n";
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(LayoutCorpus, EveryReportLaysOutWithNoData) {
  const std::filesystem::path dir = TEMPLATE_CORPUS_DIR;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ++files;
    try {
      const engine::Object root = engine::ParseObjectText(text.str(), entry.path().string());
      const engine::Template t = engine::BuildReport(root);
      std::vector<engine::Note> notes;
      engine::LayoutOptions options;
      options.notes = &notes;
      layout_test::FixedMeasurer measurer;
      const engine::Document doc = engine::LayOutReport(t.report, nullptr, measurer, options);
      EXPECT_GE(doc.pages.size(), 1u);
      size_t items = 0;
      for (const engine::Page& p : doc.pages) items += p.items.size();
      std::cout << entry.path().filename().string() << ": " << doc.pages.size() << " page(s), "
                << items << " items, " << notes.size() << " notes\n";
      for (const engine::Note& n : notes) std::cout << "  " << n.line << ": " << n.text << "\n";
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
