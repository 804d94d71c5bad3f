// The rtf device: one document of the pages for word processors. Every text
// is a paragraph in a frame positioned on the page (\phpg\pvpg), pictures
// too; lines, boxes and ellipses are drawing shapes behind the text, dashed
// and dotted in the drawing's own line styles; a page
// break between pages. Sizes in twips, texts as \uN. The paper is the first
// page's. The head lists every font and colour, so the pages of a job wait
// in a scratch file until the last is made (engine/paint/headed_file.h).
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/paint/devices.h"
#include "engine/paint/headed_file.h"
#include "engine/paint/qt_text_measurer.h"
#include "platform/errors.h"
#include "platform/utf8.h"
#include "platform/win1250.h"

namespace engine {
namespace {

long Twips(double um) {
  return std::lround(um * 1440.0 / 25400.0);
}

// Shapes measure lines in EMU: 36 to the µm.
long Emu(int32_t um) {
  return static_cast<long>(um) * 36;
}

// A colour as the shapes' properties take it: red in the low byte.
long ColorRef(Color c) {
  return Red(c) | (Green(c) << 8) | (Blue(c) << 16);
}

// A pen's dashes as a drawing shape's line style: the word processors' own
// patterns, which grow with the line's width as the forms' printers drew
// them; 0 for a solid line.
int LineDashing(PenStyle style) {
  switch (style) {
    case PenStyle::kDash:
      return 1;  // dashes three widths long
    case PenStyle::kDot:
      return 2;
    case PenStyle::kDashDot:
      return 3;
    case PenStyle::kDashDotDot:
      return 4;
    case PenStyle::kSolid:
    case PenStyle::kClear:
      break;
  }
  return 0;
}

void AppendText(std::string& out, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    char32_t code = platform::NextCodePoint(utf8, i);
    if (code < 0x80) {
      if (code == '\\' || code == '{' || code == '}') out += '\\';
      if (code == '\t')
        out += "\\tab ";
      else if (code >= 0x20)
        out += static_cast<char>(code);
      continue;
    }
    // \uN takes a signed 16-bit number; beyond the first plane, a surrogate pair.
    auto unit = [&](char32_t u) { out += "\\u" + std::to_string(static_cast<int16_t>(u)) + "?"; };
    if (code > 0xFFFF) {
      code -= 0x10000;
      unit(0xD800 + (code >> 10));
      unit(0xDC00 + (code & 0x3FF));
    } else {
      unit(code);
    }
  }
}

class RtfSink : public ExportSink {
 public:
  explicit RtfSink(const std::string& path) : path_(path), file_(path) {}

  // A whole document's head is known before its pages.
  void Begin(const Document& doc, int pageCount) override {
    if (doc.pages.empty() || doc.pages.size() != static_cast<size_t>(pageCount)) return;
    for (const Page& page : doc.pages) AddColors(page);
    paper_ = Paper{doc.pages.front().width, doc.pages.front().height};
    file_.WriteHead(Head(doc));
  }

  void AddPage(const Document& doc, const Page& page) override {
    doc_ = &doc;
    AddColors(page);
    std::string& out = file_.body();
    // The break starts this page; the page before ended with its paragraph.
    if (pages_++ == 0)
      paper_ = Paper{page.width, page.height};
    else
      out += "\\page\n";
    for (const PageItem& item : page.items) std::visit([&](const auto& v) { Item(out, v); }, item);
    // The frames and shapes hang on this paragraph.
    out += "\\pard\\plain\\fs2\\par";
    file_.Flush();
  }

  std::vector<std::string> Finish(const Document& doc) override {
    file_.Commit(Head(doc), pages_ > 0 ? "\n}\n" : "}\n");
    return {path_};
  }

 private:
  struct Paper {
    int32_t width = 0, height = 0;
  };

  // The texts' colours and those of the dashed lines drawn as borders, in
  // the order they first print.
  void AddColors(const Page& page) {
    auto add = [&](Color c) {
      if (c != kBlack && colors_.try_emplace(c, colors_.size() + 1).second) colorOrder_.push_back(c);
    };
    for (const PageItem& item : page.items) {
      if (const auto* run = std::get_if<TextRun>(&item)) add(run->color);
      if (const auto* line = std::get_if<LineItem>(&item)) add(line->color);
      if (const auto* shape = std::get_if<ShapeItem>(&item)) add(shape->outline);
    }
  }

  std::string Head(const Document& doc) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1\n{\\fonttbl";
    for (size_t i = 0; i < doc.fonts.size(); ++i) {
      out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset238 ";
      AppendText(out, measurer_.FamilyOf(doc.fonts[i]).toStdString());
      out += ";}";
    }
    if (doc.fonts.empty()) out += "{\\f0\\fswiss\\fcharset238 Arial;}";
    // The text colours: index 0 is the automatic one (black).
    out += "}\n{\\colortbl;";
    for (const Color c : colorOrder_)
      out += "\\red" + std::to_string(Red(c)) + "\\green" + std::to_string(Green(c)) + "\\blue" +
             std::to_string(Blue(c)) + ";";
    out += "}\n{\\info{\\title ";
    AppendText(out, doc.title);
    out += "}{\\author Tiskform}}\n";
    const long width = paper_ ? Twips(paper_->width) : 11906, height = paper_ ? Twips(paper_->height) : 16838;
    out += "\\paperw" + std::to_string(width) + "\\paperh" + std::to_string(height) +
           "\\margl0\\margr0\\margt0\\margb0\\sectd\\pgwsxn" + std::to_string(width) + "\\pghsxn" +
           std::to_string(height) + "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0\n";
    return out;
  }

 private:
  // A frame on the page: text and pictures are placed in them.
  static void Frame(std::string& out, double left, double top, double width, double height) {
    out += "{\\pard\\plain\\phpg\\pvpg\\posx" + std::to_string(Twips(left)) + "\\posy" +
           std::to_string(Twips(std::max(0.0, top))) + "\\absw" +
           std::to_string(std::max(1L, Twips(width))) + "\\absh-" +
           std::to_string(std::max(1L, Twips(height))) + "\\nowrap\\sl0\\sb0\\sa0";
  }

  void Item(std::string& out, const TextRun& run) {
    if (run.text.empty() || run.font < 0 || static_cast<size_t>(run.font) >= doc_->fonts.size())
      return;
    const FontSpec& font = doc_->fonts[static_cast<size_t>(run.font)];
    const FontMetrics m = measurer_.Metrics(font);
    const double advance = run.justifyWidth > 0 ? run.justifyWidth : measurer_.Advance(font, run.text);
    // Room to spare, so that a word processor's own measuring never breaks the line.
    Frame(out, run.x, run.baseline - m.ascent, advance * 1.1 + 1000, m.lineSpacing);
    out += "\\f" + std::to_string(run.font) + "\\fs" +
           std::to_string(std::lround(font.pointSize * 2));
    if (font.bold) out += "\\b";
    if (font.italic) out += "\\i";
    if (font.underline) out += "\\ul";
    if (font.strikeOut) out += "\\strike";
    if (const auto color = colors_.find(run.color); color != colors_.end())
      out += "\\cf" + std::to_string(color->second);
    out += ' ';
    AppendText(out, run.text);
    out += "\\par}\n";
  }

  void Shape(std::string& out, int type, const Rect& box, bool flipH, bool filled, Color fill,
             bool outlined, Color outline, int32_t outlineWidth, PenStyle style) {
    out += "{\\shp{\\*\\shpinst\\shpleft" + std::to_string(Twips(box.left)) + "\\shptop" +
           std::to_string(Twips(box.top)) + "\\shpright" +
           std::to_string(Twips(box.left + box.width)) + "\\shpbottom" +
           std::to_string(Twips(box.top + box.height)) +
           "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0"
           "\\shpfblwtxt1\\shpz" +
           std::to_string(z_++);
    auto property = [&](const char* name, long value) {
      out += "{\\sp{\\sn " + std::string(name) + "}{\\sv " + std::to_string(value) + "}}";
    };
    property("shapeType", type);
    if (flipH) property("fFlipH", 1);
    property("fFilled", filled ? 1 : 0);
    if (filled) property("fillColor", ColorRef(fill));
    property("fLine", outlined ? 1 : 0);
    if (outlined) {
      property("lineColor", ColorRef(outline));
      // The thinnest line: a quarter of a point.
      property("lineWidth", outlineWidth > 0 ? Emu(outlineWidth) : 3175);
      if (const int dashing = LineDashing(style)) property("lineDashing", dashing);
    }
    property("fBehindDocument", 1);
    out += "}}\n";
  }

  // A dashed or dotted line or box outline as the borders of an empty frame:
  // the one place where both word processors draw dashes (LibreOffice keeps a
  // drawing shape's line solid). `sides`: "\\brdrt", "\\box", …
  void BorderFrame(std::string& out, const Rect& box, const char* sides, PenStyle style,
                   Color color, int32_t width) {
    Frame(out, box.left, box.top, std::max(box.width, 1), std::max(box.height, 1));
    out += sides;
    out += style == PenStyle::kDash       ? "\\brdrdash"
           : style == PenStyle::kDot      ? "\\brdrdot"
           : style == PenStyle::kDashDot  ? "\\brdrdashd"
                                          : "\\brdrdashdd";
    // Border widths go from a hairline to 75 twips.
    out += "\\brdrw" + std::to_string(std::clamp(Twips(width), 1L, 75L)) + "\\brsp0";
    if (const auto c = colors_.find(color); c != colors_.end())
      out += "\\brdrcf" + std::to_string(c->second);
    out += "\\fs2\\par}\n";
  }

  void Item(std::string& out, const LineItem& line) {
    if (line.style == PenStyle::kClear) return;
    if (LineDashing(line.style) && (line.y1 == line.y2 || line.x1 == line.x2)) {
      const bool across = line.y1 == line.y2;
      const Rect box{std::min(line.x1, line.x2), std::min(line.y1, line.y2),
                     across ? std::abs(line.x2 - line.x1) : 0,
                     across ? 0 : std::abs(line.y2 - line.y1)};
      return BorderFrame(out, box, across ? "\\brdrt" : "\\brdrl", line.style, line.color,
                         line.width);
    }
    const Rect box{std::min(line.x1, line.x2), std::min(line.y1, line.y2),
                   std::abs(line.x2 - line.x1), std::abs(line.y2 - line.y1)};
    // A line from the top right to the bottom left is the box's other diagonal.
    const bool flip = (line.x2 - line.x1) * (line.y2 - line.y1) < 0;
    Shape(out, 20, box, flip, false, kWhite, true, line.color, line.width, line.style);
  }

  void Item(std::string& out, const ShapeItem& shape) {
    const bool outlined = shape.outlined && shape.outlineStyle != PenStyle::kClear;
    if (!shape.filled && !outlined) return;
    const int type = shape.kind == ShapeKind::kEllipse     ? 3
                     : shape.kind == ShapeKind::kRoundRect ? 2
                                                           : 1;
    // A box's dashed outline is a frame's border; its ground stays a shape.
    if (outlined && type == 1 && LineDashing(shape.outlineStyle)) {
      if (shape.filled)
        Shape(out, type, shape.box, false, true, shape.fill, false, kBlack, 0, PenStyle::kSolid);
      return BorderFrame(out, shape.box, "\\box", shape.outlineStyle, shape.outline,
                         shape.outlineWidth);
    }
    Shape(out, type, shape.box, false, shape.filled, shape.fill, outlined, shape.outline,
          shape.outlineWidth, shape.outlineStyle);
  }

  void Item(std::string& out, const ImageItem& item) {
    if (item.image < 0 || static_cast<size_t>(item.image) >= doc_->images.size()) return;
    const std::shared_ptr<const std::string>& bytes = doc_->images[static_cast<size_t>(item.image)];
    if (!bytes || item.box.width <= 0 || item.box.height <= 0) return;
    const QImage image =
        QImage::fromData(QByteArrayView(bytes->data(), static_cast<qsizetype>(bytes->size())));
    if (image.isNull()) return;  // the paint path leaves it out too
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return;
    Frame(out, item.box.left, item.box.top, item.box.width, item.box.height);
    out += "{\\pict\\pngblip\\picw" + std::to_string(image.width()) + "\\pich" +
           std::to_string(image.height()) + "\\picwgoal" + std::to_string(Twips(item.box.width)) +
           "\\pichgoal" + std::to_string(Twips(item.box.height)) + "\n";
    out += png.toHex().toStdString();
    out += "}\\par}\n";
  }

  std::string path_;
  HeadedFile file_;
  const Document* doc_ = nullptr;  // the one of the page being written
  QtTextMeasurer measurer_;
  long z_ = 0;
  std::unordered_map<Color, size_t> colors_;  // colour table indexes
  std::vector<Color> colorOrder_;
  std::optional<Paper> paper_;  // the first page's
  size_t pages_ = 0;
};

}  // namespace

std::unique_ptr<ExportSink> StartRtf(const std::string& path) {
  return std::make_unique<RtfSink>(path);
}

void WriteRtf(const Document& doc, const std::string& path) {
  RtfSink(path).WriteWhole(doc);
}

}  // namespace engine
