// The SVG device: one drawing per page (engine/paint/svg_drawing.h), "OUT.svg"
// → "OUT-1.svg", "OUT-2.svg", …, in µm of the paper and sized in millimetres;
// its texts real, selectable text. Each drawing holds the styles and pictures
// of its own page, so that a page is written as it comes.
#include <algorithm>
#include <optional>

#include "engine/paint/devices.h"
#include "engine/paint/page_files.h"
#include "engine/paint/batch_heap.h"
#include "engine/paint/svg_drawing.h"

namespace engine {
namespace {

class SvgSink : public ExportSink {
 public:
  SvgSink(const std::string& path, std::string_view extension) : path_(path), extension_(extension) {}

  void Begin(const Document&, int pageCount) override {
    const auto count = static_cast<size_t>(std::max(0, pageCount));
    KeepHeapForBatch(count);
    files_.emplace(path_, extension_, count);
  }
  void AddPage(const Document& doc, const Page& page) override {
    out_.clear();
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    out_ += Millimetres(page.width) + "\" height=\"" + Millimetres(page.height) +
            "\" viewBox=\"0 0 " + std::to_string(page.width) + " " + std::to_string(page.height) +
            "\">\n<title>";
    AppendXmlText(out_, doc.title);
    out_ += "</title>\n<desc>Tiskform, strana " + std::to_string(++pages_) + "</desc>\n<style>\n";
    drawing_.AppendStyles(out_, doc, &page);
    out_ += "</style>\n<defs>\n";
    drawing_.AppendPictures(out_, doc, &page);
    out_ += "</defs>\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    drawing_.AppendItems(out_, doc, page);
    out_ += "</svg>\n";
    files_->Add(out_);
  }
  std::vector<std::string> Finish(const Document& doc) override {
    if (!files_) Begin(doc, 0);  // a job that made no page
    return files_->Commit();
  }

 private:
  std::string path_, extension_;
  std::optional<PageFileSet> files_;  // from Begin
  SvgDrawing drawing_;
  std::string out_;
  size_t pages_ = 0;
};

}  // namespace

std::unique_ptr<ExportSink> StartSvg(const std::string& path, std::string_view extension) {
  return std::make_unique<SvgSink>(path, extension);
}

std::vector<std::string> WriteSvg(const Document& doc, const std::string& path,
                                  std::string_view extension) {
  SvgSink sink(path, extension);
  return sink.WriteWhole(doc);
}

}  // namespace engine
