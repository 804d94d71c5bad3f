#include "engine/paint/export_devices.h"

#include "engine/paint/devices.h"
#include "platform/ascii.h"
#include "platform/errors.h"

namespace engine {
const std::vector<ExportDevice>& ExportDevices() {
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
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
    return nullptr;
  const std::string_view ext = path.substr(dot + 1);
  for (const ExportDevice& d : ExportDevices()) {
    std::string_view list = d.extensions;
    while (!list.empty()) {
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
    if (!names.empty()) names += ", ";
    names += d.name;
  }
  return names;
}

std::vector<std::string> Export(const ExportDevice& device, const Document& doc,
                                const std::string& path, const ExportOptions& options) {
  const std::string_view name = device.name;
  // Pages are named with the extension given ("OUT.jpeg" → "OUT-1.jpeg"), else the usual one.
  std::string_view ext = device.extensions.substr(0, device.extensions.find(' '));
  if (DeviceForPath(path) == &device) ext = std::string_view(path).substr(path.rfind('.') + 1);
  if (name == "png" || name == "jpeg" || name == "bmp") {
    if (options.jpegQuality < 1 || options.jpegQuality > 100)
      throw platform::ERangeError("JPEG quality " + std::to_string(options.jpegQuality) +
                                  " is outside 1 to 100");
    return WritePageImages(doc, path, name, ext, options.dpi,
                           name == "jpeg" ? options.jpegQuality : -1);
  }
  if (name == "svg") return WriteSvg(doc, path, ext);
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

}  // namespace engine
