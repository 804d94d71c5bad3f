/*
 * Turns a document's pages into SVG markup in µm units. AppendStyles writes one CSS class per
 * font, AppendPictures writes one symbol per picture as a data URL, and AppendItems writes each
 * page item, with text referring to the classes and pictures to the symbols by index. Styles and
 * URLs are cached by font and image index across calls, so one SvgDrawing serves the pages of a
 * single document. AppendPictures and AppendItems set the document that PictureUrl and the item
 * writers read.
 */
#include "engine/paint/svg_drawing.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cmath>
#include <cstdio>

#include "engine/paint/dashes.h"
#include "platform/utf8.h"

namespace engine {
namespace {

// A zero or negative size counts as no rectangle; the item writers read it as "no clip".
bool IsEmpty(const Rect& r) {
  return r.width <= 0 || r.height <= 0;
}

// Eight bytes hold '#', six hex digits and the terminator: red 255, green 0, blue 128 gives
// "#ff0080".
void AppendColor(std::string& out, Color c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", Red(c), Green(c), Blue(c));
  out += hex;
}

// A number attribute: name="value".
void Attribute(std::string& out, const char* name, long long value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += std::to_string(value);
  out += '"';
}

// The MIME type a browser shows the picture under; empty for a format it may
// not know, which is converted to PNG.
std::string_view ImageMime(std::string_view bytes) {
  // A prefix compare on input shorter than the signature yields a shorter view, so it fails
  // instead of reading past the end.
  if (bytes.substr(0, 4) == "\x89PNG") return "image/png";
  if (bytes.substr(0, 3) == "\xFF\xD8\xFF") return "image/jpeg";
  if (bytes.substr(0, 4) == "GIF8") return "image/gif";
  return {};
}

std::string Base64(std::string_view bytes) {
  const QByteArray encoded =
      QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
  return std::string(encoded.constData(), static_cast<size_t>(encoded.size()));
}

// A line of `width` µm; 0 is the thinnest line the device draws: one pixel.
void AppendStroke(std::string& out, Color color, int32_t width, PenStyle style) {
  out += " stroke=\"";
  AppendColor(out, color);
  out += '"';
  // A positive width is in the drawing's µm units; the non-scaling stroke keeps width 1 at one
  // device pixel however the viewBox is scaled.
  if (width > 0)
    Attribute(out, "stroke-width", width);
  else
    out += " stroke-width=\"1\" vector-effect=\"non-scaling-stroke\"";
  const std::vector<double> dashes = DashPattern(style, width);
  // An empty pattern writes no dash array, so the line stays solid.
  if (!dashes.empty()) {
    out += " stroke-dasharray=\"";
    for (size_t i = 0; i < dashes.size(); ++i) {
      if (i > 0) out += ' ';
      // Dash lengths are rounded half up to whole units: 2.5 becomes 3.
      out += std::to_string(static_cast<long long>(dashes[i] + 0.5));
    }
    out += '"';
  }
}

// A nested drawing that shows only `clip`: SVG's own clipping.
void OpenClip(std::string& out, const Rect& clip) {
  // The viewport and viewBox cover the same rectangle at 1:1, so coordinates inside stay the
  // page's, and a nested svg hides whatever falls outside it.
  out += "<svg";
  Attribute(out, "x", clip.left);
  Attribute(out, "y", clip.top);
  Attribute(out, "width", clip.width);
  Attribute(out, "height", clip.height);
  out += " viewBox=\"" + std::to_string(clip.left) + " " + std::to_string(clip.top) + " " +
         std::to_string(clip.width) + " " + std::to_string(clip.height) + "\">";
}

// A font name inside a CSS string.
std::string Quoted(std::string name) {
  // The characters are removed, not escaped: "O'Font" becomes "OFont", which cannot end the quoted
  // string or break the XML.
  std::erase_if(name, [](char c) { return c == '\'' || c == '\\' || c == '<' || c == '&'; });
  return name;
}

}  // namespace

// Kept code points are copied as their original bytes. Control characters other than tab (newline
// included), U+FFFE, U+FFFF and the replacement character become U+FFFD.
void AppendXmlText(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t c = platform::NextCodePoint(text, i);
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else if ((c < 0x20 && c != '\t') || c == 0xFFFE || c == 0xFFFF ||
             c == platform::kReplacementCharacter)
      out += "\xEF\xBF\xBD";
    else
      out.append(text.substr(start, i - start));
  }
}

std::string Millimetres(int32_t um) {
  char text[32];
  // For example, 210000 µm gives "210.000mm".
  std::snprintf(text, sizeof text, "%.3fmm", um / 1000.0);
  return text;
}

void SvgDrawing::AppendStyles(std::string& out, const Document& doc, const Page* page) {
  // Without a page every font is written; with one, only fonts used by a non-empty text run with
  // an in-range index.
  std::vector<bool> wanted(doc.fonts.size(), page == nullptr);
  if (page)
    for (const PageItem& item : page->items)
      if (const auto* run = std::get_if<TextRun>(&item);
          run && !run->text.empty() && run->font >= 0 && static_cast<size_t>(run->font) < wanted.size())
        wanted[static_cast<size_t>(run->font)] = true;
  // Rules are built once per font index and reused on later pages, so they assume the fonts stay
  // at the same indexes.
  if (rules_.size() < doc.fonts.size()) rules_.resize(doc.fonts.size());
  // Keeps runs of spaces and lays out glyphs without kerning or ligatures.
  out += "text { white-space: pre; font-kerning: none; font-variant-ligatures: none }\n";
  for (size_t i = 0; i < doc.fonts.size(); ++i) {
    if (!wanted[i]) continue;
    std::string& rule = rules_[i];
    if (rule.empty()) {
      const FontSpec& f = doc.fonts[i];
      // The installed family comes first and the spec's own name is the fallback. Size converts
      // points to µm: 10 pt × 25400 / 72 gives 3528px.
      rule = ".f" + std::to_string(i) + " { font-family: '" +
             Quoted(measurer_.FamilyOf(f).toStdString()) + "', '" + Quoted(f.name) +
             "'; font-size: " + std::to_string(std::lround(f.pointSize * 25400.0 / 72.0)) +
             "px; font-weight: " + (f.bold ? "bold" : "normal") +
             "; font-style: " + (f.italic ? "italic" : "normal");
      // With both flags set this writes "underline line-through".
      if (f.underline || f.strikeOut)
        rule += std::string("; text-decoration: ") + (f.underline ? "underline " : "") +
                (f.strikeOut ? "line-through" : "");
      rule += " }\n";
    }
    out += rule;
  }
}

// Needs doc_ set. The caches grow to the image count, and encoded_ marks an index as tried even
// when it fails, so a picture that cannot be read is not decoded again and keeps an empty URL.
// Formats a browser knows are embedded as they are; anything else is decoded by QImage and
// re-encoded as PNG.
const std::string& SvgDrawing::PictureUrl(size_t index) {
  if (urls_.size() < doc_->images.size()) {
    urls_.resize(doc_->images.size());
    encoded_.resize(doc_->images.size());
  }
  if (encoded_[index]) return urls_[index];
  encoded_[index] = true;
  const std::shared_ptr<const std::string>& bytes = doc_->images[index];
  if (!bytes) return urls_[index];
  std::string_view mime = ImageMime(*bytes);
  std::string data;
  if (mime.empty()) {
    const QImage image =
        QImage::fromData(QByteArrayView(bytes->data(), static_cast<qsizetype>(bytes->size())));
    if (image.isNull()) return urls_[index];  // the paint path leaves it out too
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return urls_[index];
    data = Base64(std::string_view(png.constData(), static_cast<size_t>(png.size())));
    mime = "image/png";
  } else {
    data = Base64(*bytes);
  }
  std::string& url = urls_[index];
  url = "data:";
  url += mime;
  url += ";base64,";
  url += data;
  return url;
}

void SvgDrawing::AppendPictures(std::string& out, const Document& doc, const Page* page) {
  doc_ = &doc;
  std::vector<bool> wanted(doc.images.size(), page == nullptr);
  if (page)
    for (const PageItem& item : page->items)
      if (const auto* image = std::get_if<ImageItem>(&item);
          image && image->image >= 0 && static_cast<size_t>(image->image) < wanted.size())
        wanted[static_cast<size_t>(image->image)] = true;
  for (size_t i = 0; i < doc.images.size(); ++i) {
    if (!wanted[i] || PictureUrl(i).empty()) continue;
    // A unit viewBox with no aspect ratio kept lets a use element's width and height stretch the
    // picture to fill its box exactly. The id "i" plus the index is what Item(ImageItem) refers
    // to.
    out += "<symbol id=\"i" + std::to_string(i) +
           "\" viewBox=\"0 0 1 1\" preserveAspectRatio=\"none\"><image width=\"1\" "
           "height=\"1\" preserveAspectRatio=\"none\" href=\"";
    out += urls_[i];
    out += "\"/></symbol>\n";
  }
}

void SvgDrawing::AppendItems(std::string& out, const Document& doc, const Page& page) {
  // The item writers read fonts and images through doc_.
  doc_ = &doc;
  for (const PageItem& item : page.items) std::visit([&](const auto& v) { Item(out, v); }, item);
}

void SvgDrawing::Item(std::string& out, const TextRun& run) {
  if (run.text.empty()) return;
  const bool known = run.font >= 0 && static_cast<size_t>(run.font) < doc_->fonts.size();
  // Most runs lie inside their box; only the others need the clip.
  bool clip = !IsEmpty(run.clip);
  // The clip is kept only when the run's measured extent crosses one of its edges. With clip left
  // 0 and width 10000, a run at x 500 and 9000 wide ends at 9500 and needs none. A run in an
  // unknown font keeps any non-empty clip.
  if (clip && known) {
    const FontSpec& font = doc_->fonts[static_cast<size_t>(run.font)];
    const FontMetrics m = measurer_.Metrics(font);
    const double width = run.justifyWidth > 0 ? run.justifyWidth : measurer_.Advance(font, run.text);
    clip = run.x < run.clip.left || run.x + width > run.clip.left + run.clip.width ||
           run.baseline - m.ascent < run.clip.top ||
           run.baseline + m.descent > run.clip.top + run.clip.height;
  }
  // A turned run turns with its clip, anticlockwise on the page.
  if (run.angle != 0)
    out += "<g transform=\"rotate(" + std::to_string(-run.angle) + " " + std::to_string(run.pivotX) +
           " " + std::to_string(run.pivotY) + ")\">";
  // The clip sits inside the rotation group, so it turns with the text.
  if (clip) OpenClip(out, run.clip);
  out += "<text";
  Attribute(out, "x", run.x);
  Attribute(out, "y", run.baseline);
  // A run with an unknown font gets no class and falls back to the viewer's default font.
  if (known) out += " class=\"f" + std::to_string(run.font) + "\"";
  // Black is left out because it is SVG's default fill.
  if (run.color != kBlack) {
    out += " fill=\"";
    AppendColor(out, run.color);
    out += '"';
  }
  // The viewer spreads the gaps between glyphs so that the run is exactly justifyWidth long.
  if (run.justifyWidth > 0) {
    Attribute(out, "textLength", run.justifyWidth);
    out += " lengthAdjust=\"spacing\"";
  }
  out += '>';
  AppendXmlText(out, run.text);
  out += "</text>";
  // Closed in reverse order of opening: clip first, then rotation.
  if (clip) out += "</svg>";
  if (run.angle != 0) out += "</g>";
  out += '\n';
}

void SvgDrawing::Item(std::string& out, const LineItem& line) {
  // A clear pen writes nothing.
  if (line.style == PenStyle::kClear) return;
  out += "<line";
  Attribute(out, "x1", line.x1);
  Attribute(out, "y1", line.y1);
  Attribute(out, "x2", line.x2);
  Attribute(out, "y2", line.y2);
  AppendStroke(out, line.color, line.width, line.style);
  out += "/>\n";
}

void SvgDrawing::Item(std::string& out, const ShapeItem& shape) {
  const bool outlined = shape.outlined && shape.outlineStyle != PenStyle::kClear;
  if (!shape.filled && !outlined) return;
  const Rect& b = shape.box;
  if (shape.kind == ShapeKind::kEllipse) {
    out += "<ellipse";
    // Integer halves: a width of 5001 gives rx 2500.
    Attribute(out, "cx", b.left + b.width / 2);
    Attribute(out, "cy", b.top + b.height / 2);
    Attribute(out, "rx", b.width / 2);
    Attribute(out, "ry", b.height / 2);
  } else {
    out += "<rect";
    Attribute(out, "x", b.left);
    Attribute(out, "y", b.top);
    Attribute(out, "width", b.width);
    Attribute(out, "height", b.height);
    if (shape.kind == ShapeKind::kRoundRect) {
      Attribute(out, "rx", shape.cornerRadius);
      Attribute(out, "ry", shape.cornerRadius);
    }
  }
  out += " fill=\"";
  // An unfilled shape needs an explicit "none", since SVG fills black by default.
  if (shape.filled)
    AppendColor(out, shape.fill);
  else
    out += "none";
  out += '"';
  // Without an outline no stroke is written, and SVG draws none.
  if (outlined) AppendStroke(out, shape.outline, shape.outlineWidth, shape.outlineStyle);
  out += "/>\n";
}

void SvgDrawing::Item(std::string& out, const ImageItem& item) {
  // Skips an index out of range, a picture with no URL and an empty box.
  if (item.image < 0 || static_cast<size_t>(item.image) >= doc_->images.size() ||
      PictureUrl(static_cast<size_t>(item.image)).empty() || IsEmpty(item.box))
    return;
  // Unlike text, a picture gets its clip whenever the clip is non-empty, with no extent test.
  const bool clip = !IsEmpty(item.clip);
  if (clip) OpenClip(out, item.clip);
  out += "<use href=\"#i" + std::to_string(item.image) + "\"";
  Attribute(out, "x", item.box.left);
  Attribute(out, "y", item.box.top);
  Attribute(out, "width", item.box.width);
  Attribute(out, "height", item.box.height);
  out += "/>";
  if (clip) out += "</svg>";
  out += '\n';
}

}  // namespace engine
