// Every report block of the template corpus lays out with no data: read,
// built into a model and laid out without an exception.
#include <gtest/gtest.h>

#include <algorithm>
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

// Walks a component list depth first, also into each component's children and into every band of
// its subreport, and records each named data field with a kind guessed from the component: a
// DBCalc, or a display format holding '0' or '#', makes a float; a format holding "yy" or "dd"
// makes a date; anything else is text. Because emplace keeps the first entry, a field named by
// several components keeps the kind of the first one visited.
void CollectFields(const std::vector<Component>& list, std::map<std::string, FieldKind>& out) {
  for (const Component& c : list) {
    if (!c.dataField.empty()) {
      FieldKind kind = FieldKind::kText;
      const std::string& f = c.displayFormat;
      // The numeric test runs first, so a format holding both a digit placeholder and "dd" counts
      // as a float, not a date.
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

// `count` records over every field the report names: texts that change every
// fifth record (so that groups break), numbers and dates.
layout_test::TableSource SyntheticData(const Report& r, int count = 40) {
  // std::map sorts by name, so the columns come out in name order and two calls for the same
  // report give the same field list.
  std::map<std::string, FieldKind> kinds;
  for (const Band& b : r.bands) CollectFields(b.components, kinds);
  // A group's break field gets a text column even when no component prints it, so the group has a
  // value to break on; a field already seen keeps its kind.
  for (const Group& g : r.groups) kinds.emplace(g.breakName, FieldKind::kText);
  std::vector<FieldInfo> fields;
  for (const auto& [name, kind] : kinds) fields.push_back({name, kind});
  std::vector<std::vector<FieldValue>> rows;
  // For record i: a float is 1234.5 × i − 7000 (i = 0 gives −7000, i = 6 gives 407, so both signs
  // occur); a date advances by one each record; a text is the field name and i / 5, so records 0
  // to 4 share one value and groups break every fifth record; records 0, 7, 14 and so on also get
  // a long phrase that forces wrapping.
  for (int i = 0; i < count; ++i) {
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
    // Each row holds its values in the same order as `fields`, which is how the source's Value(i)
    // finds column i.
    rows.push_back(std::move(row));
  }
  return layout_test::TableSource(std::move(fields), std::move(rows));
}

// The corpus's templates in name order; none when there is no corpus.
std::vector<std::filesystem::path> CorpusTemplates() {
  std::vector<std::filesystem::path> out;
  // TEMPLATE_CORPUS_DIR is a macro supplied by the build; when it names no directory the list
  // stays empty and each test skips.
  const std::filesystem::path dir = TEMPLATE_CORPUS_DIR;
  if (!std::filesystem::is_directory(dir)) return out;
  // Only ".txt" files count; directory iteration has no set order, so the sort gives a stable name
  // order for the run and its trace output.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".txt") out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

Template ReadTemplate(const std::filesystem::path& path) {
  // Opened in binary so the bytes reach the parser as stored, without newline translation; the
  // path goes along with the text to ParseObjectText.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Parse and build errors are exceptions that reach the caller: the two tests below catch them
  // per template, the streaming test does not.
  return BuildReport(ParseObjectText(text.str(), path.string()));
}

// A long job's bands go through the scratch file and its pages to a sink as
// they are made: page for page and item for item what the layout kept in
// memory makes, reprinted headers, split bands and page totals included.
TEST(LayoutCorpus, BandsReadBackAndPagesHandedOnAsMadePrintTheSame) {
  const std::vector<std::filesystem::path> templates = CorpusTemplates();
  if (templates.empty()) GTEST_SKIP() << "no corpus at " << TEMPLATE_CORPUS_DIR;
  size_t spilledPages = 0;
  for (const std::filesystem::path& path : templates) {
    SCOPED_TRACE(path.filename().string());
    const Template t = ReadTemplate(path);
    layout_test::FixedMeasurer measurer;
    // The same records are generated twice because a layout moves the source's cursor through
    // them; SyntheticData is deterministic, so both layouts see identical data.
    layout_test::TableSource data = SyntheticData(t.report, 400);
    const Document whole = LayOutReport(t.report, &data, measurer, LayoutOptions{});
    layout_test::TableSource again = SyntheticData(t.report, 400);
    layout_test::CollectingSink sink;
    LayoutOptions options;
    // A band memory of zero sends every prepared band through the scratch file, and a sink in
    // `pages` takes each page as it is made instead of the document.
    options.bandMemory = 0;
    options.pages = &sink;
    const Document streamed = LayOutReport(t.report, &again, measurer, options);
    // The streamed document keeps no pages, Begin ran before any page with an empty document, its
    // announced count matches what arrived, and the encoded pages equal those of the whole layout.
    EXPECT_TRUE(streamed.pages.empty());
    EXPECT_FALSE(sink.begunWhole);
    EXPECT_EQ(sink.announced, static_cast<int>(sink.pages.size()));
    EXPECT_EQ(layout_test::PageBytes(sink.pages), layout_test::PageBytes(whole.pages));
    EXPECT_EQ(streamed.fonts, whole.fonts);
    EXPECT_EQ(streamed.outline.size(), whole.outline.size());
    spilledPages += sink.pages.size();
  }
  // Summed over the corpus, so the comparison is known to have covered real multi-page output.
  EXPECT_GT(spilledPages, 100u);
}

TEST(LayoutCorpus, EveryReportLaysOutWithData) {
  const std::vector<std::filesystem::path> templates = CorpusTemplates();
  if (templates.empty()) GTEST_SKIP() << "no corpus at " << TEMPLATE_CORPUS_DIR;
  for (const std::filesystem::path& path : templates) {
    SCOPED_TRACE(path.filename().string());
    // Each template is tried on its own: an exception is recorded as a failure for that file and
    // the loop goes on with the next.
    try {
      const Template t = ReadTemplate(path);
      layout_test::TableSource data = SyntheticData(t.report);
      layout_test::FixedMeasurer measurer;
      const Document doc = LayOutReport(t.report, &data, measurer, LayoutOptions{});
      EXPECT_GE(doc.pages.size(), 1u);
      std::cout << path.filename().string() << ": " << data.Fields().size() << " fields, "
                << doc.pages.size() << " page(s)\n";
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(LayoutCorpus, EveryReportLaysOutWithNoData) {
  const std::vector<std::filesystem::path> templates = CorpusTemplates();
  if (templates.empty()) GTEST_SKIP() << "no corpus at " << TEMPLATE_CORPUS_DIR;
  for (const std::filesystem::path& path : templates) {
    SCOPED_TRACE(path.filename().string());
    try {
      const engine::Template t = ReadTemplate(path);
      std::vector<engine::Note> notes;
      engine::LayoutOptions options;
      options.notes = &notes;
      layout_test::FixedMeasurer measurer;
      // A null source lays the report out without records; the notes collect what the layout could
      // not print, each with the template line it came from.
      const engine::Document doc = engine::LayOutReport(t.report, nullptr, measurer, options);
      EXPECT_GE(doc.pages.size(), 1u);
      size_t items = 0;
      for (const engine::Page& p : doc.pages) items += p.items.size();
      std::cout << path.filename().string() << ": " << doc.pages.size() << " page(s), "
                << items << " items, " << notes.size() << " notes\n";
      for (const engine::Note& n : notes) std::cout << "  " << n.line << ": " << n.text << "\n";
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

}  // namespace
