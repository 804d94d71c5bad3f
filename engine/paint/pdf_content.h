// A laid-out page as a PDF content stream: the same items the paint path
// draws, tested and cut the same way (engine/paint_geometry.h), text as
// glyphs of the faces and at the advances the layout measured with, in µm
// under one scale to points. Fonts and pictures are registered as they are
// met; the page's resources are the document's.
#pragma once

#include <QPainterPath>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/paint/font_face.h"
#include "engine/model/page.h"

namespace engine {

class PdfFile;
class PdfFont;
class PdfFonts;
class PdfImages;

class PdfContent {
 public:
  PdfContent(PdfFile& file, PdfFonts& fonts, PdfImages& images);

  // The content stream of `page` on paper `paperHeight` points high (the
  // page drawn from its top-left corner), valid until the next call. `doc`
  // holds its fonts and pictures.
  std::string_view Page(const Document& doc, const engine::Page& page, double paperHeight);

  void operator()(const TextRun& text);
  void operator()(const LineItem& line);
  void operator()(const ShapeItem& shape);
  void operator()(const ImageItem& item);

 private:
  // The glyphs of one run from (x, y) µm, `positions` in raw units of a
  // face `scale` times as large; `chars` (when not null) the text of each.
  void ShowGlyphs(PdfFont& font, double size, double x, double y, const quint32* glyphs,
                  const QPointF* positions, size_t count, double scale, const char32_t* chars);
  void ShowShaped(const TextRun& text, const FontFace& face, const std::vector<QGlyphRun>& runs);
  void Decorate(const TextRun& text, const FontFace& face, double width);
  void BeginText();
  void EndText();
  void Save();
  void Restore();
  void Transform(const QTransform& t);
  void ClipRect(const QRectF& r);
  void FillColor(Color color);
  void StrokeColor(Color color);
  void Pen(int32_t width, PenStyle style, Color color);
  void Point(double x, double y);
  void AppendRect(const QRectF& r);
  void AppendPath(const QPainterPath& path);
  void PathShape(const ShapeItem& shape, bool outlined, const QRectF& visible);
  FontFace& FaceOf(int index);
  PdfFont& FontOf(const FontFace& face);

  PdfFile& file_;
  PdfFonts& fonts_;
  PdfImages& images_;
  const Document* doc_ = nullptr;
  QRectF page_;
  std::string out_;
  FontFaces faces_;
  std::vector<FontFace*> byIndex_;  // the faces of doc_->fonts, by index
  std::unordered_map<const FontFace*, PdfFont*> pdfFonts_;
  // The graphics state as written, so that nothing is written twice;
  // forgotten at every restore.
  bool inText_ = false;
  const PdfFont* textFont_ = nullptr;
  double textSize_ = -1;
  int64_t fill_ = -1, stroke_ = -1;
  int32_t lineWidth_ = -1;
  int cap_ = -1;
  std::vector<quint32> glyphs_;
  std::vector<QPointF> positions_;
  std::vector<char32_t> chars_;
};

}  // namespace engine
