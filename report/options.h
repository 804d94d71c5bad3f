// The tiskform program's options: what the command line and the environment
// ask of a run.
#pragma once

#include <string>
#include <vector>

namespace report {

struct Options {
  std::string device;  // screen, printer, json, csv or an export device (engine/paint/export_devices.h)
  std::string output;  // "-" or empty: standard output for json and csv
  int dpi = 150;        // the picture devices
  int quality = 85;     // jpeg
  bool pdfa = false;    // pdf: PDF/A-2b (PDF/A-1b through Qt)
  bool qtPdf = false;   // pdf: through Qt's PDF writer instead of our own
  bool outline = false;  // pdf: bookmarks of the groups whatever the template says
  bool sheetPerPage = false;  // xlsx
  std::string printer;  // printer: empty for the default printer
  bool help = false, version = false;
  std::vector<std::string> positional;  // UTF-8, as given
};

// Parses GNU-style options before the positional arguments; TISKFORM_DEVICE
// and TISKFORM_OUTPUT stand in for absent options. False with `error` set on
// a bad option.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// json and csv: the devices that write the loaded data instead of printing.
bool IsDataDevice(const std::string& device);

}  // namespace report
