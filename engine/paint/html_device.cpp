// The html and xhtml devices: one web page of the whole document. Each page
// is a box of the paper's size holding an inline SVG drawing of it
// (engine/paint/svg_drawing.h). Pictures are stored once and used where they
// print. The markup is XML throughout, so that the xhtml flavour differs only
// in its prolog.
#include <string>

#include "engine/paint/devices.h"
#include "engine/paint/svg_drawing.h"
#include "platform/atomic_file.h"

namespace engine {
namespace {

class HtmlWriter {
 public:
  HtmlWriter(const Document& doc, bool xhtml) : doc_(doc), xhtml_(xhtml), drawing_(doc) {}

  std::string Head() {
    std::string out;
    if (xhtml_)
      out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
             "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"cs\" xml:lang=\"cs\">\n";
    else
      out += "<!DOCTYPE html>\n<html lang=\"cs\">\n";
    out += "<head>\n<meta charset=\"utf-8\"/>\n<title>";
    AppendXmlText(out, doc_.title);
    out += "</title>\n<style>\n";
    const Page* first = doc_.pages.empty() ? nullptr : &doc_.pages.front();
    if (first) {
      out += "@page { size: " + Millimetres(first->width) + " " + Millimetres(first->height) +
             "; margin: 0 }\n";
    }
    out +=
        "html, body { margin: 0; padding: 0; background: #fff }\n"
        "div.page { position: relative; overflow: hidden; break-after: page; "
        "page-break-after: always }\n"
        "div.page:last-child { break-after: auto; page-break-after: auto }\n"
        "div.page svg.sheet { position: absolute; left: 0; top: 0; width: 100%; height: 100% }\n";
    drawing_.AppendStyles(out);
    out += "</style>\n</head>\n<body>\n";
    std::string pictures;
    drawing_.AppendPictures(pictures);
    if (!pictures.empty())
      out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\" "
             "style=\"position: absolute\">\n<defs>\n" +
             pictures + "</defs>\n</svg>\n";
    return out;
  }

  void AppendPage(std::string& out, const Page& page) {
    out += "<div class=\"page\" style=\"width: " + Millimetres(page.width) + "; height: " +
           Millimetres(page.height) + "\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"sheet\"";
    out += " viewBox=\"0 0 " + std::to_string(page.width) + " " + std::to_string(page.height) +
           "\" preserveAspectRatio=\"none\">\n";
    drawing_.AppendItems(out, page);
    out += "</svg>\n</div>\n";
  }

  static std::string Tail() { return "</body>\n</html>\n"; }

 private:
  const Document& doc_;
  bool xhtml_;
  SvgDrawing drawing_;
};

}  // namespace

void WriteHtml(const Document& doc, const std::string& path, bool xhtml) {
  platform::AtomicFile file(path);
  HtmlWriter writer(doc, xhtml);
  std::string chunk = writer.Head();
  for (const Page& page : doc.pages) {
    writer.AppendPage(chunk, page);
    // Pages go out as they are made: a long job never waits in memory whole.
    if (chunk.size() > (1u << 20)) {
      file.Write(chunk);
      chunk.clear();
    }
  }
  chunk += HtmlWriter::Tail();
  file.Write(chunk);
  file.Commit();
}

}  // namespace engine
