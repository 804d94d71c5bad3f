/*
 * Implements `rtm render`: reads the options, picks an export device, sets the regional settings,
 * loads the template and records, lays the report out and writes it through ExportJob. All options
 * are read before any file is opened, so a usage error ends the run with kExitUsage first. The
 * layout runs inside a callback that ExportJob calls with the device's page sink, which
 * PageCounter wraps to count the pages passing through. Notes the engine adds during layout are
 * printed on err, even when an exception ends the run.
 */
#include "tools/rtm_render.h"

#include <charconv>
#include <exception>
#include <stdexcept>

#include "engine/layout/json_record_source.h"
#include "engine/layout/layout.h"
#include "engine/model/object_tree.h"
#include "engine/model/template_reader.h"
#include "engine/paint/devices.h"
#include "engine/paint/export_devices.h"
#include "engine/paint/export_job.h"
#include "engine/paint/gui_session.h"
#include "engine/paint/qt_text_measurer.h"
#include "platform/atomic_file.h"
#include "platform/command_line.h"
#include "platform/errors.h"
#include "platform/print_time.h"
#include "platform/regional.h"
#include "platform/win1250.h"
#include "tools/render_data.h"
#include "tools/render_locale.h"
#include "tools/rtm_tool.h"

namespace rtm {
namespace {

// Counts the pages on their way to the device that writes them.
struct PageCounter : engine::PageSink {
  // Must be set before Begin; Render sets it in the layout callback just before the layout starts.
  engine::PageSink* next = nullptr;
  int pages = 0;
  void Begin(const engine::Document& doc, int pageCount) override {
    // Reset on each Begin, so the count covers only the latest layout.
    pages = 0;
    next->Begin(doc, pageCount);
  }
  void TakePage(const engine::Document& doc, engine::Page&& page) override {
    ++pages;
    next->TakePage(doc, std::move(page));
  }
};

}  // namespace

int Render(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  enum {
    kData = 1, kLink, kOutput, kDpi, kDevice, kQuality, kPdfa, kSheetPerPage, kLocale, kPdfEngine,
    kOutline
  };
  std::vector<platform::CommandLineItem> items;
  std::string error;
  if (!platform::ReadCommandLine(argc, argv,
                                 {{"data", true, kData},
                                  {"link", true, kLink},
                                  {"output", true, kOutput},
                                  {"dpi", true, kDpi},
                                  {"device", true, kDevice},
                                  {"quality", true, kQuality},
                                  {"pdfa", false, kPdfa},
                                  {"sheet-per-page", false, kSheetPerPage},
                                  {"locale", true, kLocale},
                                  {"pdf-engine", true, kPdfEngine},
                                  {"outline", false, kOutline}},
                                 platform::OptionPlacement::kAnywhere, items, error)) {
    err << "rtm render: " << error << "\n";
    return kExitUsage;
  }
  std::string templatePath, output, deviceName, localeName = EnvironmentLocaleName();
  bool localeGiven = false;
  std::vector<DataOption> data;
  std::vector<LinkOption> links;
  engine::ExportOptions exportOptions;
  // Accepts only a whole decimal number that fills the text and lies in [low, high]: for
  // --quality, "80" passes, while "80%", "" and "0" fail.
  auto number = [](const std::string& v, int low, int high, int& value) {
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    return ec == std::errc() && end == v.data() + v.size() && value >= low && value <= high;
  };
  for (const platform::CommandLineItem& item : items) {
    const std::string& v = item.text;
    if (item.option == kData) {
      // The value is only split here; RenderData reads the file after all options are known.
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
      if (!number(v, engine::kMinPngDpi, engine::kMaxPngDpi, exportOptions.dpi)) {
        err << "rtm: --dpi takes a whole number from " << engine::kMinPngDpi << " to "
            << engine::kMaxPngDpi << "\n";
        return kExitUsage;
      }
    } else if (item.option == kQuality) {
      if (!number(v, 1, 100, exportOptions.jpegQuality)) {
        err << "rtm: --quality takes a whole number from 1 to 100\n";
        return kExitUsage;
      }
    } else if (item.option == kDevice) {
      deviceName = v;
    } else if (item.option == kPdfa) {
      exportOptions.pdfa = true;
    } else if (item.option == kOutline) {
      exportOptions.outline = true;
    } else if (item.option == kPdfEngine) {
      if (v != "direct" && v != "qt") {
        err << "rtm: --pdf-engine takes direct or qt\n";
        return kExitUsage;
      }
      exportOptions.qtPdf = v == "qt";
    } else if (item.option == kLocale) {
      localeName = v;
      localeGiven = true;
    } else if (item.option == kSheetPerPage) {
      exportOptions.sheetPerPage = true;
    } else if (templatePath.empty()) {
      templatePath = v;
    } else {
      err << "rtm: render takes one template\n";
      return kExitUsage;
    }
  }
  // An explicit --device takes precedence over the extension; without one, the output's extension
  // decides and may give null.
  const engine::ExportDevice* device =
      deviceName.empty() ? engine::DeviceForPath(output) : engine::FindExportDevice(deviceName);
  // Only an unknown device given by name gets this message; a missing or unknown extension falls
  // to the next check.
  if (!deviceName.empty() && !device) {
    err << "rtm: unknown device " << deviceName << " (" << engine::ExportDeviceNames() << ")\n";
    return kExitUsage;
  }
  if (templatePath.empty() || output.empty() || !device) {
    err << "rtm: render needs a template and --output=FILE, with --device=NAME or an extension "
           "that names one ("
        << engine::ExportDeviceNames() << ")\n";
    return kExitUsage;
  }
  // Writing over what is read would destroy it for a picture of it.
  std::vector<std::pair<std::string, const char*>> inputs{{templatePath, "template"}};
  // Each data path is checked as well, and each input joins exportOptions.reads once it is known
  // not to be the output.
  for (const DataOption& d : data) inputs.emplace_back(d.path, "data file");
  for (const auto& [input, what] : inputs) {
    if (platform::SameFile(output, input)) {
      err << "rtm: --output names the " << what << " " << input << "\n";
      return kExitUsage;
    }
    exportOptions.reads.push_back(input);
  }
  // What was written is said where it does not end up inside the output.
  std::ostream& said = platform::SameFile(output, "/dev/stdout") ? err : out;
  // A locale the environment names that no language is known for keeps
  // tiskform's settings; one given on the command line is an error.
  try {
    // The settings are set before the template is loaded and laid out.
    platform::SetRegional(RegionalSettingsForLocale(localeName));
  } catch (const std::invalid_argument& e) {
    if (localeGiven) {
      err << "rtm: --locale: " << e.what() << "\n";
      return kExitUsage;
    }
    platform::SetRegional(platform::RegionalSettings::FromEnvironment());
  }
  std::vector<engine::Note> notes;
  // Prints each note with the template path and clears the list, so the notes are printed once,
  // whether the run ends normally or by an exception.
  auto tellNotes = [&] {
    for (const engine::Note& n : notes)
      err << templatePath << ":" << n.line << ": skipped: " << n.text << "\n";
    notes.clear();
  };
  try {
    const engine::Template tmpl = engine::LoadTemplateFile(templatePath);
    // Loads every data file and ties the links; its exceptions reach the catch blocks below, which
    // print the notes first.
    const RenderData records(data, links);
    const engine::GuiSession session;
    engine::QtTextMeasurer measurer;
    engine::LayoutOptions options;
    options.notes = &notes;
    options.printDateTime = platform::PrintDateTime();
    int pages = 0;
    PageCounter counter;
    const std::vector<std::string> written = engine::ExportJob(
        *device,
        [&](engine::PageSink* sink) {
          // Each call starts again from the template's own notes, so a repeated layout does not
          // list its notes twice.
          notes = tmpl.notes;
          counter.next = sink;
          // With a sink, the pages stream through the counter as they are laid out; without one,
          // they stay in doc and the count comes from doc.pages.
          options.pages = sink ? &counter : nullptr;
          engine::Document doc = engine::LayOutReport(tmpl.report, records.Pipelines(), measurer, options);
          pages = sink ? counter.pages : static_cast<int>(doc.pages.size());
          return doc;
        },
        output, exportOptions);
    tellNotes();
    // Per-page devices list each file ExportJob reports as written; other devices give the output
    // path and the page count.
    if (device->perPage) {
      for (const std::string& name : written) said << name << "\n";
    } else {
      said << output << ": " << pages << " pages\n";
    }
    return kExitOk;
  } catch (const platform::Exception& e) {
    tellNotes();
    // The messages of platform exceptions are converted from Windows-1250 to UTF-8 before they are
    // printed.
    err << "rtm: " << platform::Win1250ToUtf8(e.what()) << "\n";
  } catch (const std::exception& e) {
    tellNotes();
    err << "rtm: " << e.what() << "\n";
  }
  // Reached only after one of the catch blocks.
  return kExitError;
}

}  // namespace rtm
