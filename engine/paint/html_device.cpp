// The html and xhtml devices: one web page of the whole document. Each page
// is a box of the paper's size holding an inline SVG drawing of it
// (engine/paint/svg_drawing.h). Pictures are stored once and used where they
// print. The markup is XML throughout, so that the xhtml flavour differs only
// in its prolog. The head lists every font and picture, so the pages of a job
// wait in a scratch file until the last is made (engine/paint/headed_file.h).
#include <string>

#include "engine/paint/devices.h"
#include "engine/paint/svg_drawing.h"
#include "engine/paint/headed_file.h"

namespace engine {
namespace {

class HtmlSink : public ExportSink {
 public:
  HtmlSink(const std::string& path, bool xhtml) : file_(path), xhtml_(xhtml), path_(path) {}

  // A whole document's head is known before its pages.
  void Begin(const Document& doc, int pageCount) override {
    if (!doc.pages.empty() && doc.pages.size() == static_cast<size_t>(pageCount)) {
      Paper(doc.pages.front());
      file_.WriteHead(Head(doc));
    }
  }

  void AddPage(const Document& doc, const Page& page) override {
    Paper(page);
    std::string& out = file_.body();
    out += "<div class=\"page\" style=\"width: " + Millimetres(page.width) + "; height: " +
           Millimetres(page.height) + "\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"sheet\"";
    out += " viewBox=\"0 0 " + std::to_string(page.width) + " " + std::to_string(page.height) +
           "\" preserveAspectRatio=\"none\">\n";
    drawing_.AppendItems(out, doc, page);
    out += "</svg>\n</div>\n";
    // Pages go out as they are made: a long job never waits in memory whole.
    file_.Flush();
  }

  std::vector<std::string> Finish(const Document& doc) override {
    file_.Commit(Head(doc), "</body>\n</html>\n");
    return {path_};
  }

 private:
  // The first page's paper is the web page's when printed.
  void Paper(const Page& page) {
    if (!paper_) paperWidth_ = page.width, paperHeight_ = page.height;
    paper_ = true;
  }

  std::string Head(const Document& doc) {
    std::string out;
    if (xhtml_)
      out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
             "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"cs\" xml:lang=\"cs\">\n";
    else
      out += "<!DOCTYPE html>\n<html lang=\"cs\">\n";
    out += "<head>\n<meta charset=\"utf-8\"/>\n<title>";
    AppendXmlText(out, doc.title);
    out += "</title>\n<style>\n";
    if (paper_) {
      out += "@page { size: " + Millimetres(paperWidth_) + " " + Millimetres(paperHeight_) +
             "; margin: 0 }\n";
    }
    out +=
        "html, body { margin: 0; padding: 0; background: #fff }\n"
        "div.page { position: relative; overflow: hidden; break-after: page; "
        "page-break-after: always }\n"
        "div.page:last-child { break-after: auto; page-break-after: auto }\n"
        "div.page svg.sheet { position: absolute; left: 0; top: 0; width: 100%; height: 100% }\n";
    drawing_.AppendStyles(out, doc);
    out += "</style>\n</head>\n<body>\n";
    std::string pictures;
    drawing_.AppendPictures(pictures, doc);
    if (!pictures.empty())
      out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\" "
             "style=\"position: absolute\">\n<defs>\n" +
             pictures + "</defs>\n</svg>\n";
    return out;
  }

  HeadedFile file_;
  bool xhtml_;
  std::string path_;
  SvgDrawing drawing_;
  bool paper_ = false;
  int32_t paperWidth_ = 0, paperHeight_ = 0;
};

}  // namespace

std::unique_ptr<ExportSink> StartHtml(const std::string& path, bool xhtml) {
  return std::make_unique<HtmlSink>(path, xhtml);
}

void WriteHtml(const Document& doc, const std::string& path, bool xhtml) {
  HtmlSink(path, xhtml).WriteWhole(doc);
}

}  // namespace engine
