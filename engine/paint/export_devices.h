// The file devices a laid-out document can be written to, by name or by the
// output's extension: the one list that tiskform, `rtm render` and the
// preview's Export menu offer. Each device writes its file (or its files, one
// per page) whole or not at all.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/page.h"

namespace engine {

class ExportSink;  // engine/paint/devices.h

struct ExportOptions {
  int dpi = 150;           // the raster devices
  int jpegQuality = 85;    // 1 to 100
  bool pdfa = false;       // pdf: PDF/A-2b (PDF/A-1b through Qt)
  bool qtPdf = false;      // pdf: through the Qt paint path instead of our own writer
  bool outline = false;    // pdf: bookmarks of the groups whatever the template says
  bool sheetPerPage = false;  // xlsx: a sheet per page instead of one per report
  // The files the job reads: ExportJob refuses a page file that is one of
  // them (a link to it) before it writes any page.
  std::vector<std::string> reads;
};

struct ExportDevice {
  std::string_view name;       // --device=
  std::string_view extensions;  // without the dot, space-separated; the first is the usual one
  std::string_view title;      // the Export menu's entry (Czech)
  std::string_view filter;     // the file dialog's filter (Czech)
  bool perPage;                // one file per page: OUT.ext becomes OUT-1.ext, …
};

// In the order the menu shows them.
const std::vector<ExportDevice>& ExportDevices();

// Null when there is no device of that name (ASCII case-insensitive).
const ExportDevice* FindExportDevice(std::string_view name);

// The device the output's extension names; null when none does.
const ExportDevice* DeviceForPath(std::string_view path);

// The file of page `pageNo` (from 1) that a per-page device writes for `path`.
std::string PageFileName(const ExportDevice& device, const std::string& path, size_t pageNo);

// "pdf, png, jpeg, …", for messages that name the valid devices.
std::string ExportDeviceNames();

// Writes `doc` with `device`; returns the files written. Throws
// platform::Exception subclasses naming the file and the problem.
std::vector<std::string> Export(const ExportDevice& device, const Document& doc,
                                const std::string& path, const ExportOptions& options = {});

// The device's sink, which writes the file as the pages come and writes what
// Export writes of the whole document; null for a device that takes the whole
// document (the spreadsheets, and pdf through Qt's writer). Throws as Export.
std::unique_ptr<ExportSink> StartExport(const ExportDevice& device, const std::string& path,
                                        const ExportOptions& options = {});

}  // namespace engine
