// The SVG device: one drawing per page (engine/paint/svg_drawing.h), "OUT.svg"
// → "OUT-1.svg", "OUT-2.svg", …, in µm of the paper and sized in millimetres;
// its texts real, selectable text.
#include "engine/paint/devices.h"
#include "engine/paint/page_files.h"
#include "engine/paint/batch_heap.h"
#include "engine/paint/svg_drawing.h"

namespace engine {

std::vector<std::string> WriteSvg(const Document& doc, const std::string& path,
                                  std::string_view extension) {
  KeepHeapForBatch(doc.pages.size());
  SvgDrawing drawing(doc);
  std::string styles;
  drawing.AppendStyles(styles);
  std::string out;
  return WritePageFiles(doc.pages.size(), path, extension, [&](size_t i, const std::string&) {
    const Page& page = doc.pages[i];
    out.clear();
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    out += Millimetres(page.width) + "\" height=\"" + Millimetres(page.height) +
           "\" viewBox=\"0 0 " + std::to_string(page.width) + " " + std::to_string(page.height) +
           "\">\n<title>";
    AppendXmlText(out, doc.title);
    out += "</title>\n<desc>Tiskform, strana " + std::to_string(i + 1) + "</desc>\n<style>\n";
    out += styles;
    out += "</style>\n<defs>\n";
    drawing.AppendPictures(out, &page);
    out += "</defs>\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    drawing.AppendItems(out, page);
    out += "</svg>\n";
    return std::string_view(out);
  });
}

}  // namespace engine
