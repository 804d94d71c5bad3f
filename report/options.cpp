/*
 * Turns the command line and two environment variables into Options. ParseOptions takes the items
 * in the order given and checks the numeric and engine values as it meets them. Unless help or
 * version was asked, it then settles the device from TISKFORM_DEVICE, then the output's extension,
 * then "screen". Last, it checks that the device is known and that a file device has a file to
 * write to. KnownDevice and DeviceOfOutput serve that last step.
 */
#include "report/options.h"

#include <cstdlib>

#include "engine/paint/devices.h"
#include "engine/paint/export_devices.h"
#include "platform/ascii.h"
#include "platform/command_line.h"
#include "platform/regional.h"

namespace report {
namespace {

bool KnownDevice(const std::string& d) {
  // Export devices are looked up through the engine, and any other name fails.
  return d == "screen" || d == "printer" || IsDataDevice(d) || engine::FindExportDevice(d);
}

// The device the output's extension names: a file device or a data export.
std::string DeviceOfOutput(const std::string& output) {
  // An extension the engine knows wins. Otherwise "report.CSV" gives "csv", compared without
  // regard to case. A name without a dot gives empty.
  if (const engine::ExportDevice* d = engine::DeviceForPath(output)) return std::string(d->name);
  for (const char* data : {"json", "csv"})
    if (const size_t dot = output.rfind('.');
        dot != std::string::npos && platform::SameAscii(std::string_view(output).substr(dot + 1), data))
      return data;
  return {};
}

}  // namespace

bool IsDataDevice(const std::string& d) {
  return d == "json" || d == "csv";
}

bool ParseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
  // The ids start at 1; an item whose option is none of them ends up in positional.
  enum {
    kHelp = 1, kVersion, kDpi, kDevice, kOutput, kPrinter, kQuality, kPdfa, kSheetPerPage, kPdfEngine,
    kOutline
  };
  static const std::vector<platform::CommandLineOption> kOptions = {
      {"help", false, kHelp},       {"version", false, kVersion}, {"dpi", true, kDpi},
      {"device", true, kDevice},    {"output", true, kOutput},    {"printer", true, kPrinter},
      {"quality", true, kQuality},  {"pdfa", false, kPdfa},
      {"sheet-per-page", false, kSheetPerPage}, {"pdf-engine", true, kPdfEngine},
      {"outline", false, kOutline}};
  std::vector<platform::CommandLineItem> items;
  if (!platform::ReadCommandLine(argc, argv, kOptions, platform::OptionPlacement::kBeforeWords,
                                 items, error))
    return false;
  for (const platform::CommandLineItem& item : items) {
    switch (item.option) {
      case kHelp:
        o.help = true;
        break;
      case kVersion:
        o.version = true;
        break;
      case kDpi: {
        const auto value = platform::TryStrToInt64(item.text);
        // The check is made on the 64-bit value before narrowing to int, so a huge number is
        // rejected rather than cut short.
        if (!value || *value < engine::kMinPngDpi || *value > engine::kMaxPngDpi) {
          error = "--dpi takes a whole number from " + std::to_string(engine::kMinPngDpi) +
                  " to " + std::to_string(engine::kMaxPngDpi) + ", not " + item.text;
          return false;
        }
        o.dpi = static_cast<int>(*value);
        break;
      }
      case kQuality: {
        const auto value = platform::TryStrToInt64(item.text);
        if (!value || *value < 1 || *value > 100) {
          error = "--quality takes a whole number from 1 to 100, not " + item.text;
          return false;
        }
        o.quality = static_cast<int>(*value);
        break;
      }
      case kPdfa:
        o.pdfa = true;
        break;
      case kSheetPerPage:
        o.sheetPerPage = true;
        break;
      case kOutline:
        o.outline = true;
        break;
      case kPdfEngine:
        if (item.text != "direct" && item.text != "qt") {
          error = "--pdf-engine takes direct or qt, not " + item.text;
          return false;
        }
        // A repeated option overwrites the earlier one; the last given wins.
        o.qtPdf = item.text == "qt";
        break;
      case kDevice:
        o.device = item.text;
        break;
      case kOutput:
        o.output = item.text;
        break;
      case kPrinter:
        o.printer = item.text;
        break;
      default:
        o.positional.push_back(item.text);
    }
  }
  // Help and version skip the device checks, so "--help --device=bogus" still succeeds.
  if (o.help || o.version) return true;
  if (o.device.empty())
    if (const char* env = std::getenv("TISKFORM_DEVICE")) o.device = env;
  if (o.output.empty())
    if (const char* env = std::getenv("TISKFORM_OUTPUT")) o.output = env;
  // The output's extension is used only when neither option nor environment named a device:
  // --output=out.csv gives device "csv".
  if (o.device.empty()) o.device = DeviceOfOutput(o.output);
  // With no device and an output that names none, the run goes to the screen.
  if (o.device.empty()) o.device = "screen";
  if (!KnownDevice(o.device)) {
    error = "unknown device " + o.device + " (screen, printer, " + engine::ExportDeviceNames() +
            ", json, csv)";
    return false;
  }
  // Replaces the name as given with the name the engine stores for the device, which later
  // comparisons then see.
  if (const engine::ExportDevice* d = engine::FindExportDevice(o.device)) o.device = d->name;
  // File devices cannot write to standard output; only json and csv take "-" or an empty output as
  // standard output.
  if (engine::FindExportDevice(o.device) && (o.output.empty() || o.output == "-")) {
    error = "the " + o.device + " device writes a file: give it with --output=PATH";
    return false;
  }
  return true;
}

}  // namespace report
