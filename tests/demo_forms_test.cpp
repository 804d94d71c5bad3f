// The demo templates of examples/RB: each reads without a note, is A4, and
// prints only fields that the memory dataset of its report code has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/model/template_reader.h"
#include "forms/datasets.h"
#include "report/code_rules.h"

namespace {

// Lowers ASCII letters byte by byte. The cast to unsigned char matters for bytes of multibyte
// UTF-8 characters, which are negative as char and undefined input for std::tolower.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Walks the component tree depth first, taking a component's own field before its children's.
// Empty field names are skipped and repeated ones are kept.
void CollectFields(const std::vector<engine::Component>& components, std::vector<std::string>& out) {
  for (const engine::Component& c : components) {
    if (!c.dataField.empty()) out.push_back(c.dataField);
    CollectFields(c.children, out);
  }
}

// Only files whose extension is exactly ".RTM" count. Sorting gives a fixed order, since the order
// of directory iteration is unspecified.
std::vector<std::filesystem::path> DemoTemplates() {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(DEMO_FORMS_DIR))
    if (e.path().extension() == ".RTM") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DemoForms, EveryTemplateFitsTheDatasetOfItsCode) {
  const auto files = DemoTemplates();
  ASSERT_FALSE(files.empty());
  std::set<std::string> datasets;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    // The run appends "_" + year and "_" + variant to the code.
    const std::string stem = path.stem().string();
    // The code is the stem up to the first '_', so "ABC_x_y" yields "ABC". A stem without '_' is
    // used whole, because find returns npos and substr then keeps everything.
    const std::string code = stem.substr(0, stem.find('_'));
    const report::FormChoice choice = report::ChooseForm(code);
    ASSERT_NE(choice.dataset, nullptr) << "no form for the code " << code;
    const forms::DatasetLayout* dataset = forms::FindDatasetLayout(choice.dataset);
    ASSERT_NE(dataset, nullptr);
    // Collects the distinct dataset names across all templates; they are counted once the loop
    // ends.
    datasets.insert(dataset->name);

    const engine::Template t = engine::LoadTemplateFile(path.string());
    // Any note the reader leaves counts as a failure and is reported with its line.
    for (const engine::Note& n : t.notes) ADD_FAILURE() << "line " << n.line << ": " << n.text;
    const engine::Report& r = t.report;
    EXPECT_EQ(r.printerSetup.paperSize, 9);
    EXPECT_EQ(r.printerSetup.paperWidth, 210000);
    EXPECT_EQ(r.printerSetup.paperHeight, 297000);
    EXPECT_EQ(r.dataPipelineName, "ppDBPipeline1");

    std::set<std::string> names;
    // Both sides are lowered, so a used field matches a dataset field whatever the case of either.
    for (const forms::FieldDef& f : dataset->fields) names.insert(Lower(f.name));
    std::vector<std::string> used;
    for (const engine::Band& b : r.bands) CollectFields(b.components, used);
    EXPECT_FALSE(used.empty());
    for (const std::string& f : used)
      EXPECT_TRUE(names.count(Lower(f))) << f << " is not a field of " << dataset->name;
    for (const engine::Group& g : r.groups)
      EXPECT_TRUE(names.count(Lower(g.breakName))) << "group breaks on " << g.breakName;
  }
  // One form at least for each of the ten memory datasets.
  EXPECT_EQ(datasets.size(), 10u);
}

}  // namespace
