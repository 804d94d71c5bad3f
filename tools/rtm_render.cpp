#include "tools/rtm_render.h"

#include <charconv>
#include <exception>

#include "engine/devices.h"
#include "engine/gui_session.h"
#include "engine/json_record_source.h"
#include "engine/layout.h"
#include "engine/object_tree.h"
#include "engine/qt_text_measurer.h"
#include "engine/report_model.h"
#include "platform/command_line.h"
#include "platform/errors.h"
#include "platform/win1250.h"
#include "tools/render_data.h"
#include "tools/rtm_tool.h"

namespace rtm {
namespace {

bool EndsWith(const std::string& s, const std::string& suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = s[s.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

int Render(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  enum { kData = 1, kLink, kOutput, kDpi };
  std::vector<platform::CommandLineItem> items;
  std::string error;
  if (!platform::ReadCommandLine(argc, argv,
                                 {{"data", true, kData},
                                  {"link", true, kLink},
                                  {"output", true, kOutput},
                                  {"dpi", true, kDpi}},
                                 platform::OptionPlacement::kAnywhere, items, error)) {
    err << "rtm render: " << error << "\n";
    return kExitUsage;
  }
  std::string templatePath, output;
  std::vector<DataOption> data;
  std::vector<LinkOption> links;
  int dpi = 150;
  for (const platform::CommandLineItem& item : items) {
    const std::string& v = item.text;
    if (item.option == kData) {
      data.push_back(ParseDataOption(v));
    } else if (item.option == kLink) {
      LinkOption link;
      if (!ParseLinkOption(v, link, error)) {
        err << "rtm: " << error << "\n";
        return kExitUsage;
      }
      links.push_back(std::move(link));
    } else if (item.option == kOutput) {
      output = v;
    } else if (item.option == kDpi) {
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), dpi);
      if (ec != std::errc() || end != v.data() + v.size() || dpi < engine::kMinPngDpi ||
          dpi > engine::kMaxPngDpi) {
        err << "rtm: --dpi takes a whole number from " << engine::kMinPngDpi << " to "
            << engine::kMaxPngDpi << "\n";
        return kExitUsage;
      }
    } else if (templatePath.empty()) {
      templatePath = v;
    } else {
      err << "rtm: render takes one template\n";
      return kExitUsage;
    }
  }
  const bool pdf = EndsWith(output, ".pdf"), png = EndsWith(output, ".png");
  if (templatePath.empty() || (!pdf && !png)) {
    err << "rtm: render needs a template and --output=OUT.pdf or OUT.png\n";
    return kExitUsage;
  }
  try {
    const engine::Template tmpl = engine::LoadTemplateFile(templatePath);
    const RenderData records(data, links);
    const engine::GuiSession session;
    engine::QtTextMeasurer measurer;
    std::vector<engine::Note> notes = tmpl.notes;
    engine::LayoutOptions options;
    options.notes = &notes;
    const engine::Document doc = engine::LayOutReport(tmpl.report, records.Pipelines(), measurer, options);
    for (const engine::Note& n : notes)
      err << templatePath << ":" << n.line << ": skipped: " << n.text << "\n";
    if (pdf) {
      engine::WritePdf(doc, output);
      out << output << ": " << doc.pages.size() << " pages\n";
    } else {
      for (const std::string& written : engine::WritePng(doc, output, dpi)) out << written << "\n";
    }
    return kExitOk;
  } catch (const platform::Exception& e) {
    err << "rtm: " << platform::Win1250ToUtf8(e.what()) << "\n";
  } catch (const std::exception& e) {
    err << "rtm: " << e.what() << "\n";
  }
  return kExitError;
}

}  // namespace rtm
