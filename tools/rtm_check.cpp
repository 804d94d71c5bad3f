/*
 * Implements `rtm check`: loads each named template with the engine's template reader and reports
 * whether it was read. In text mode it prints OK and a note count, and --verbose adds a tree of
 * the report built by PrintReport and PrintComponents. With --json it instead collects one object
 * per file, holding the notes and the model, and prints the whole array at the end. A template
 * error on one file is reported, and the loop goes on to the next file.
 */
#include <nlohmann/json.hpp>

#include "engine/model/template_reader.h"
#include "platform/command_line.h"
#include "tools/model_json.h"
#include "tools/rtm_tool.h"

namespace rtm {
namespace {

using nlohmann::ordered_json;

// Prints one line per component, indented by depth, and recurses into the children two spaces
// deeper. A component with a subreport gets only a "child report" marker here; PrintReport prints
// the subreport's own bands, and only for a band's direct components.
void PrintComponents(const std::vector<engine::Component>& components, int indent,
                     std::ostream& out) {
  for (const engine::Component& c : components) {
    out << std::string(static_cast<size_t>(indent), ' ') << c.className;
    if (!c.name.empty()) out << " " << c.name;
    out << " at " << c.left << "," << c.top << " size " << c.width << "x" << c.height;
    // The caption is shown for labels only.
    if (!c.caption.empty() && c.kind == engine::ComponentKind::kLabel)
      out << " '" << c.caption << "'";
    if (!c.dataField.empty()) out << " field " << c.dataField;
    if (!c.visible) out << " (hidden)";
    out << "\n";
    PrintComponents(c.children, indent + 2, out);
    if (c.subReport) {
      out << std::string(static_cast<size_t>(indent + 2), ' ') << "child report\n";
    }
  }
}

// Writes the paper, the data pipeline, then each band with its components and subreports, and last
// the groups; each subreport recurses four spaces deeper.
void PrintReport(const engine::Report& r, int indent, std::ostream& out) {
  const std::string pad(static_cast<size_t>(indent), ' ');
  const engine::PrinterSetup& ps = r.printerSetup;
  out << pad << "paper: " << ps.paperName << " (" << ps.paperSize << "), " << ps.paperWidth
      << " x " << ps.paperHeight << " um, "
      << (ps.orientation == engine::Orientation::kLandscape ? "landscape" : "portrait")
      << "; margins left " << ps.marginLeft << ", top " << ps.marginTop << ", right "
      << ps.marginRight << ", bottom " << ps.marginBottom << "\n";
  out << pad << "data: " << (r.dataPipelineName.empty() ? "-" : r.dataPipelineName)
      << (r.twoPass ? "; two passes" : "") << "; columns " << r.columns << "\n";
  for (const engine::Band& b : r.bands) {
    out << pad << "band " << BandKindName(b.kind);
    if (!b.name.empty()) out << " " << b.name;
    // b.group indexes r.groups; a negative value means the band belongs to no group.
    if (b.group >= 0) out << " (group " << r.groups[static_cast<size_t>(b.group)].name << ")";
    out << ": height " << b.height << (b.dynamicHeight ? " dynamic" : "")
        << (b.visible ? "" : " hidden") << ", " << b.components.size() << " components\n";
    PrintComponents(b.components, indent + 2, out);
    for (const engine::Component& c : b.components)
      if (c.subReport) {
        out << pad << "  subreport " << c.name << ":\n";
        PrintReport(*c.subReport, indent + 4, out);
      }
  }
  for (const engine::Group& g : r.groups)
    out << pad << "group " << g.name << ": breaks on " << g.breakName
        << (g.keepTogether ? ", keep together" : "") << (g.newPage ? ", new page" : "") << "\n";
}

}  // namespace

int Check(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // Any item whose option is neither of these ids is taken as a template path.
  enum { kVerbose = 1, kJson };
  std::vector<platform::CommandLineItem> items;
  std::string error;
  if (!platform::ReadCommandLine(argc, argv, {{"verbose", false, kVerbose, 'v'}, {"json", false, kJson}},
                                 platform::OptionPlacement::kAnywhere, items, error)) {
    err << "rtm check: " << error << "\n";
    return kExitUsage;
  }
  bool verbose = false, json = false;
  std::vector<std::string> files;
  for (const platform::CommandLineItem& item : items) {
    if (item.option == kVerbose)
      verbose = true;
    else if (item.option == kJson)
      json = true;
    else
      files.push_back(item.text);
  }
  if (files.empty()) {
    err << "rtm check: no template given\n";
    return kExitUsage;
  }
  // Any failed file turns this false, which makes the exit code kExitError; the remaining files
  // are still checked.
  bool allRead = true;
  ordered_json results = ordered_json::array();
  for (const std::string& file : files) {
    try {
      const engine::Template t = engine::LoadTemplateFile(file);
      if (json) {
        results.push_back({{"file", file},
                           {"ok", true},
                           {"notes", NotesToJson(t.notes)},
                           {"report", ReportToJson(t.report)}});
        // In JSON mode nothing else is written for the file, so --verbose has no effect there.
        continue;
      }
      out << file << ": OK";
      if (!t.notes.empty()) out << " (" << t.notes.size() << " notes)";
      out << "\n";
      if (verbose) {
        PrintReport(t.report, 2, out);
        for (const engine::Note& n : t.notes) out << "  note: " << file << ":" << n.line << ": " << n.text << "\n";
      }
    } catch (const engine::TemplateError& e) {
      // In JSON mode the error is not printed at once; its line, column and message are stored
      // with the file's entry.
      allRead = false;
      if (json)
        results.push_back({{"file", file},
                           {"ok", false},
                           {"error",
                            {{"line", e.line()}, {"column", e.column()}, {"message", e.message()}}}});
      else
        err << e.what() << "\n";
    }
  }
  // The array is printed once, after every file, indented by two spaces, so failed files appear in
  // it next to the ones that were read.
  if (json) out << results.dump(2) << "\n";
  return allRead ? kExitOk : kExitError;
}

}  // namespace rtm
