// Every report block of the template corpus lays out with no data: read,
// built into a model and laid out without an exception.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/layout.h"
#include "engine/object_tree.h"
#include "engine/report_model.h"
#include "layout_fixture.h"

namespace {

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
