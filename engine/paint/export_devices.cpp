/*
 * Maps the program's export choices onto the device functions. A static table gives each device
 * its name, its space-separated extensions, a menu label, a file-dialog filter and a flag that is
 * true for png, jpeg, bmp and svg. FindExportDevice and DeviceForPath look up entries by name or
 * by file extension. Export writes a whole document through the matching Write function, and
 * StartExport returns a streaming sink or null. The per-page devices take their file extension
 * from the path when it belongs to that device.
 */
#include "engine/paint/export_devices.h"

#include "engine/paint/devices.h"
#include "engine/paint/page_files.h"
#include "platform/ascii.h"
#include "platform/errors.h"

namespace engine {
const std::vector<ExportDevice>& ExportDevices() {
  // Built once on the first call; the pointers returned by the lookups point into this table and
  // stay valid for the rest of the run.
  static const std::vector<ExportDevice> kDevices = {
      {"pdf", "pdf", "Do PDF…", "Dokument PDF (*.pdf)", false},
      {"png", "png", "Do PNG (obrázek každé strany)…", "Obrázek PNG (*.png)", true},
      {"jpeg", "jpg jpeg", "Do JPEG (obrázek každé strany)…", "Obrázek JPEG (*.jpg *.jpeg)", true},
      {"bmp", "bmp", "Do BMP (obrázek každé strany)…", "Obrázek BMP (*.bmp)", true},
      {"tiff", "tif tiff", "Do TIFF (všechny strany v jednom souboru)…",
       "Obrázek TIFF (*.tif *.tiff)", false},
      {"svg", "svg", "Do SVG (kresba každé strany)…", "Kresba SVG (*.svg)", true},
      {"html", "html htm", "Do HTML…", "Webová stránka HTML (*.html *.htm)", false},
      {"xhtml", "xhtml", "Do XHTML…", "Webová stránka XHTML (*.xhtml)", false},
      {"rtf", "rtf", "Do RTF (dokument)…", "Dokument RTF (*.rtf)", false},
      {"xlsx", "xlsx", "Do Excelu (XLSX)…", "Sešit Excel (*.xlsx)", false},
      {"wk1", "wk1", "Do Lotus 1-2-3 (WK1)…", "List Lotus 1-2-3 (*.wk1)", false},
      {"wq1", "wq1", "Do Quattro Pro (WQ1)…", "List Quattro Pro (*.wq1)", false},
      {"ps", "ps", "Do souboru pro tiskárnu (PostScript)…", "PostScript (*.ps)", false},
  };
  return kDevices;
}

const ExportDevice* FindExportDevice(std::string_view name) {
  for (const ExportDevice& d : ExportDevices())
    if (platform::SameAscii(d.name, name)) return &d;
  return nullptr;
}

const ExportDevice* DeviceForPath(std::string_view path) {
  const size_t dot = path.rfind('.');
  // The dot must come after the last '/', so "dir.v2/out" has no extension; only '/' counts as a
  // separator here.
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
    return nullptr;
  const std::string_view ext = path.substr(dot + 1);
  for (const ExportDevice& d : ExportDevices()) {
    std::string_view list = d.extensions;
    while (!list.empty()) {
      // Walks the space-separated list: "tif tiff" yields "tif" and then "tiff"; with no space
      // left, npos takes the rest and the list then becomes empty.
      const size_t space = list.find(' ');
      if (platform::SameAscii(list.substr(0, space), ext)) return &d;
      list = space == std::string_view::npos ? std::string_view() : list.substr(space + 1);
    }
  }
  return nullptr;
}

std::string ExportDeviceNames() {
  std::string names;
  for (const ExportDevice& d : ExportDevices()) {
    // Gives "pdf, png, jpeg, …" in table order.
    if (!names.empty()) names += ", ";
    names += d.name;
  }
  return names;
}

namespace {

// Pages are named with the extension given ("OUT.jpeg" → "OUT-1.jpeg"), else the usual one.
std::string_view PageExtension(const ExportDevice& device, const std::string& path) {
  // Compared by identity with the table entry: "OUT.jpeg" keeps "jpeg" for the jpeg device, while
  // "OUT.png" or "OUT" with that device gets its first extension, "jpg".
  if (DeviceForPath(path) == &device) return std::string_view(path).substr(path.rfind('.') + 1);
  return device.extensions.substr(0, device.extensions.find(' '));
}

bool IsPicture(std::string_view name) {
  return name == "png" || name == "jpeg" || name == "bmp";
}

// The JPEG quality; -1 for the other pictures.
int PictureQuality(std::string_view name, const ExportOptions& options) {
  // Checked for every picture device even though only JPEG uses it, so an out-of-range value fails
  // a PNG or BMP export too.
  if (options.jpegQuality < 1 || options.jpegQuality > 100)
    throw platform::ERangeError("JPEG quality " + std::to_string(options.jpegQuality) +
                                " is outside 1 to 100");
  return name == "jpeg" ? options.jpegQuality : -1;
}

}  // namespace

std::string PageFileName(const ExportDevice& device, const std::string& path, size_t pageNo) {
  return PagePath(path, PageExtension(device, path), pageNo);
}

std::vector<std::string> Export(const ExportDevice& device, const Document& doc,
                                const std::string& path, const ExportOptions& options) {
  const std::string_view name = device.name;
  // Picture and SVG devices return the list of page files written; the single-file devices return
  // just `path`.
  if (IsPicture(name))
    return WritePageImages(doc, path, name, PageExtension(device, path), options.dpi,
                           PictureQuality(name, options));
  if (name == "svg") return WriteSvg(doc, path, PageExtension(device, path));
  if (name == "pdf")
    WritePdf(doc, path, {.pdfa = options.pdfa, .qtEngine = options.qtPdf, .outline = options.outline});
  else if (name == "tiff")
    WriteTiff(doc, path, options.dpi);
  else if (name == "html" || name == "xhtml")
    WriteHtml(doc, path, name == "xhtml");
  else if (name == "rtf")
    WriteRtf(doc, path);
  else if (name == "xlsx")
    WriteXlsx(doc, path, options.sheetPerPage);
  else if (name == "wk1" || name == "wq1")
    WriteLotus(doc, path, name == "wq1");
  else if (name == "ps")
    WritePostScript(doc, path);
  else
    throw platform::Exception("No export device " + std::string(name));
  return {path};
}

std::unique_ptr<ExportSink> StartExport(const ExportDevice& device, const std::string& path,
                                        const ExportOptions& options) {
  const std::string_view name = device.name;
  if (IsPicture(name))
    return StartPageImages(path, name, PageExtension(device, path), options.dpi,
                           PictureQuality(name, options));
  if (name == "svg") return StartSvg(path, PageExtension(device, path));
  // The Qt PDF engine has no sink, so that case falls through to null like the spreadsheets.
  if (name == "pdf" && !options.qtPdf)
    return StartPdf(path, {.pdfa = options.pdfa, .qtEngine = false, .outline = options.outline});
  if (name == "tiff") return StartTiff(path, options.dpi);
  if (name == "html" || name == "xhtml") return StartHtml(path, name == "xhtml");
  if (name == "rtf") return StartRtf(path);
  if (name == "ps") return StartPostScript(path);
  // Null means this device has no sink here; Export writes it from the whole document instead.
  return nullptr;
}

}  // namespace engine
