/*
 * Writes one laid-out page as a PDF content stream into out_, which is reused between pages. Page
 * resets the state it tracks, writes a matrix that turns µm with y down into points with y up,
 * visits every item and closes any open text object. Items are tested and cut with the same
 * helpers as the paint path. Text becomes hex glyph codes in TJ arrays whose adjustments put each
 * glyph at the layout's position. The fields recording the graphics state as written let
 * FillColor, Pen and ShowGlyphs skip operators that change nothing; Restore forgets them because Q
 * brings back what q saved. Fonts come from PdfFonts and pictures from PdfImages, registered with
 * the file as first met.
 */
#include "engine/paint/pdf_content.h"

#include <QLineF>
#include <QRawFont>
#include <algorithm>
#include <cmath>

#include "engine/paint/dashes.h"
#include "engine/paint/paint_geometry.h"
#include "engine/paint/pdf_file.h"
#include "engine/paint/pdf_fonts.h"
#include "engine/paint/pdf_images.h"

namespace engine {
namespace {

// 72 points to the inch and 25400 µm to the inch: 1000 µm is about 2.835 points.
constexpr double kPointsPerMicron = 72.0 / 25400.0;
// The qualities of Qt's pens the paint path uses: mitred joins with Qt's
// miter limit, square caps on solid lines, flat ones on cut dashes.
constexpr int kSquareCap = 2, kFlatCap = 0;

// The low 16 bits as four uppercase hex digits, most significant first, the code of one glyph in a
// hex string: 0x1A3 gives 01A3.
void AppendHex4(std::string& out, uint32_t v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += kHex[(v >> 12) & 0xF];
  out += kHex[(v >> 8) & 0xF];
  out += kHex[(v >> 4) & 0xF];
  out += kHex[v & 0xF];
}

// Equal channels are written as one gray level with the gray operator, e.g. 0x808080 as 128/255;
// any other colour as three levels.
void AppendColor(std::string& out, Color color, const char* rgb, const char* gray) {
  if (Red(color) == Green(color) && Green(color) == Blue(color)) {
    AppendNumber(out, Red(color) / 255.0);
    out += gray;
    return;
  }
  AppendNumber(out, Red(color) / 255.0);
  out += ' ';
  AppendNumber(out, Green(color) / 255.0);
  out += ' ';
  AppendNumber(out, Blue(color) / 255.0);
  out += rgb;
}

}  // namespace

PdfContent::PdfContent(PdfFile& file, PdfFonts& fonts, PdfImages& images)
    : file_(file), fonts_(fonts), images_(images) {
  // 64 KiB up front, so early pages do not regrow the stream.
  out_.reserve(64u << 10);
}

std::string_view PdfContent::Page(const Document& doc, const engine::Page& page,
                                  double paperHeight) {
  doc_ = &doc;
  page_ = QRectF(0, 0, page.width, page.height);
  out_.clear();
  inText_ = false;
  textFont_ = nullptr;
  textSize_ = -1;
  fill_ = stroke_ = -1;
  lineWidth_ = -1;
  cap_ = -1;
  // Entries kept from an earlier page or document are checked against the spec in FaceOf before
  // use.
  byIndex_.resize(doc.fonts.size(), nullptr);
  // µm from the paper's top-left corner, y down, as the display list has them.
  AppendNumber(out_, kPointsPerMicron, 9);
  out_ += " 0 0 ";
  AppendNumber(out_, -kPointsPerMicron, 9);
  out_ += " 0 ";
  AppendNumber(out_, paperHeight, 4);
  out_ += " cm 0 j 2 M\n";
  for (const PageItem& item : page.items) std::visit(*this, item);
  // A page ending in text would otherwise leave its text object open.
  EndText();
  return out_;
}

PdfFont& PdfContent::FontOf(const FontFace& face) {
  // A reference into the map, so the first lookup of a face fills its entry.
  PdfFont*& font = pdfFonts_[&face];
  if (!font) font = &fonts_.Of(face.raw(), file_);
  return *font;
}

FontFace& PdfContent::FaceOf(int index) {
  if (index < 0 || static_cast<size_t>(index) >= byIndex_.size())
    return faces_.Get(FontSpec{});  // a run the layout gave no known font
  FontFace*& face = byIndex_[static_cast<size_t>(index)];
  const FontSpec& spec = doc_->fonts[static_cast<size_t>(index)];
  // A slot filled for another document's font list may hold a face of a different spec, so it is
  // refreshed when the spec differs.
  if (!face || !(face->spec() == spec)) face = &faces_.Get(spec);
  return *face;
}

void PdfContent::operator()(const TextRun& text) {
  if (text.text.empty()) return;
  FontFace& face = FaceOf(text.font);
  // Shaped text brings its own runs; otherwise Place fills glyphs_, positions_ and chars_ and
  // returns the width.
  const FontFace::Shaped* shaped = face.ShapedText(text.text);
  const double width = shaped ? shaped->width
                              : face.Place(text.text, text.justifyWidth, glyphs_, positions_, &chars_);
  const FontMetrics& metrics = face.metrics();
  const QRectF box(text.x, text.baseline - metrics.ascent, width, metrics.ascent + metrics.descent);
  const QTransform turn = TextTurn(text);
  if (!Touch(text.angle != 0 ? turn.mapRect(box) : box, page_)) return;
  const bool clip = !Inside(box, text.clip);
  if (clip || text.angle != 0) Save();
  if (text.angle != 0) Transform(turn);
  if (clip) ClipRect(ToRectF(text.clip));
  FillColor(text.color);
  if (shaped) {
    ShowShaped(text, face, shaped->runs);
  } else {
    PdfFont& font = FontOf(face);
    // The size in µm, the unit the page matrix works in.
    const double size = face.raw().pixelSize() * face.scale();
    ShowGlyphs(font, size, text.x, text.baseline, glyphs_.data(), positions_.data(), glyphs_.size(),
               face.scale(), chars_.data());
    if (face.emboldening() > 0)
      ShowGlyphs(font, size, text.x + face.emboldening() * face.scale(), text.baseline,
                 glyphs_.data(), positions_.data(), glyphs_.size(), face.scale(), chars_.data());
  }
  if (face.spec().underline || face.spec().strikeOut) Decorate(text, face, width);
  if (clip || text.angle != 0) Restore();
}

void PdfContent::ShowGlyphs(PdfFont& font, double size, double x, double y, const quint32* glyphs,
                            const QPointF* positions, size_t count, double scale,
                            const char32_t* chars) {
  // No glyphs, or a size that would divide by zero in toEm below, writes nothing.
  if (count == 0 || size <= 0) return;
  BeginText();
  // Tf is written only when the font or size differs from the one in force.
  if (&font != textFont_ || size != textSize_) {
    out_ += '/';
    out_ += font.name();
    out_ += ' ';
    AppendNumber(out_, size, 2);
    out_ += " Tf ";
    textFont_ = &font;
    textSize_ = size;
  }
  const double x0 = positions[0].x();
  // The −1 turns the glyphs upright again under the page's flipped y; the matrix starts at the
  // first glyph.
  out_ += "1 0 0 -1 ";
  AppendNumber(out_, x + x0 * scale, 1);
  out_ += ' ';
  AppendNumber(out_, y + positions[0].y() * scale, 1);
  out_ += " Tm[<";
  // The pen in thousandths of an em: each glyph where the layout put it,
  // within half a thousandth, by the widths' own sums and a correction
  // where they differ (justified spaces).
  double pen = 0;
  // Raw units to thousandths of an em: scale 2 and size 20000 µm give 0.1, so a glyph 500 raw
  // units along stands 50 thousandths along.
  const double toEm = scale * 1000.0 / size;
  for (size_t i = 0; i < count; ++i) {
    // A TJ number moves the pen left by its value, so pen 600 and target 612 write −12 and bring
    // the pen to 612.
    const double shift = std::round(pen - (positions[i].x() - x0) * toEm);
    if (shift != 0) {
      out_ += '>';
      AppendInt(out_, static_cast<int64_t>(shift));
      out_ += '<';
      pen -= shift;
    }
    AppendHex4(out_, glyphs[i]);
    // The glyph is recorded as used by the font, with its character when one is given.
    font.Use(glyphs[i], chars ? std::u32string_view(chars + i, 1) : std::u32string_view());
    // The advance, in the same thousandths, that a reader moves the pen by after the glyph.
    pen += font.Width(glyphs[i]);
  }
  out_ += ">]TJ\n";
}

void PdfContent::ShowShaped(const TextRun& text, const FontFace& face,
                            const std::vector<QGlyphRun>& runs) {
  // Glyphs copy out as the character the face's map names for them; a
  // text with a glyph the map does not name (a ligature) copies out as the
  // text itself.
  bool actualText = false;
  for (const QGlyphRun& run : runs) {
    PdfFont& font = fonts_.Of(run.rawFont(), file_);
    // One unnamed glyph anywhere in any run marks the whole text.
    for (const quint32 glyph : run.glyphIndexes()) actualText = actualText || !font.Maps(glyph);
  }
  if (actualText) {
    // The span encloses whole text objects, so any open one is closed first.
    EndText();
    out_ += "/Span<</ActualText";
    AppendTextString(out_, text.text);
    out_ += ">>BDC\n";
  }
  for (const QGlyphRun& run : runs) {
    const QRawFont raw = run.rawFont();
    PdfFont& font = fonts_.Of(raw, file_);
    // Each run may have its own raw font, so size and PDF font are taken per run.
    const double size = raw.pixelSize() * face.scale();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const auto count = static_cast<size_t>(std::min(glyphs.size(), positions.size()));
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    // In reading order: readers tell right-to-left text by its glyphs
    // going leftwards.
    const bool leftwards = run.isRightToLeft();
    // Stable, so glyphs at the same x (marks on a base) keep their shaped order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const double xa = positions[static_cast<qsizetype>(a)].x();
      const double xb = positions[static_cast<qsizetype>(b)].x();
      return leftwards ? xa > xb : xa < xb;
    });
    glyphs_.clear();
    positions_.clear();
    for (const size_t i : order) {
      glyphs_.push_back(glyphs[static_cast<qsizetype>(i)]);
      positions_.push_back(positions[static_cast<qsizetype>(i)]);
    }
    // Marks may stand above or below the baseline: one stretch per height.
    for (size_t from = 0; from < count;) {
      size_t to = from + 1;
      while (to < count && positions_[to].y() == positions_[from].y()) ++to;
      ShowGlyphs(font, size, text.x, text.baseline, glyphs_.data() + from, positions_.data() + from,
                 to - from, face.scale(), nullptr);
      from = to;
    }
  }
  if (actualText) {
    EndText();
    out_ += "EMC\n";
  }
}

// Underline and strike-out as bars in the face's own metrics, where the
// paint path puts them.
void PdfContent::Decorate(const TextRun& text, const FontFace& face, double width) {
  // The bars are path fills, not allowed in a text object; the fill colour is the one the text
  // set.
  EndText();
  const QRawFont& raw = face.raw();
  const double scale = face.scale();
  const double thickness = raw.lineThickness() * scale;
  if (face.spec().underline) {
    AppendRect(QRectF(text.x, text.baseline + raw.underlinePosition() * scale - thickness / 2,
                      width, thickness));
    out_ += "f\n";
  }
  if (face.spec().strikeOut) {
    AppendRect(QRectF(text.x, text.baseline - raw.xHeight() * scale / 2 - thickness / 2, width,
                      thickness));
    out_ += "f\n";
  }
}

void PdfContent::operator()(const LineItem& line) {
  if (line.style == PenStyle::kClear) return;
  const QRectF visible = Visible(page_, line.width);
  const QLineF whole(line.x1, line.y1, line.x2, line.y2);
  if (!Touch(QRectF(whole.p1(), whole.p2()).normalized(), visible)) return;
  // Path operators are not allowed inside a text object.
  EndText();
  Pen(line.width, line.style, line.color);
  if (line.style == PenStyle::kSolid && visible.contains(whole.p1()) &&
      visible.contains(whole.p2())) {
    Point(line.x1, line.y1);
    out_ += "m ";
    Point(line.x2, line.y2);
    out_ += "l S\n";
    return;
  }
  QPainterPath path(whole.p1());
  path.lineTo(whole.p2());
  // A dashed line, or one reaching past the visible area, is stroked as the segments DashPath
  // cuts.
  AppendPath(DashPath(path, line.style, line.width, visible));
  out_ += "S\n";
}

void PdfContent::operator()(const ShapeItem& shape) {
  const bool outlined = shape.outlined && shape.outlineStyle != PenStyle::kClear;
  if (!shape.filled && !outlined) return;
  const QRectF visible = Visible(page_, shape.outlineWidth);
  const QRectF box = ToRectF(shape.box);
  if (!Touch(box, visible)) return;
  EndText();
  if ((outlined && shape.outlineStyle != PenStyle::kSolid) || !visible.contains(box)) {
    PathShape(shape, outlined, visible);
    return;
  }
  if (outlined) Pen(shape.outlineWidth, shape.outlineStyle, shape.outline);
  if (shape.filled) FillColor(shape.fill);
  // Rectangles use the re operator; the other kinds are written as ShapeOutline's curves.
  if (shape.kind == ShapeKind::kRectangle)
    AppendRect(box);
  else
    AppendPath(ShapeOutline(shape));
  // B fills then strokes, f only fills, S only strokes.
  out_ += shape.filled ? (outlined ? "B\n" : "f\n") : "S\n";
}

// The fill with no pen, then the outline's dashes, both cut to `visible`.
void PdfContent::PathShape(const ShapeItem& shape, bool outlined, const QRectF& visible) {
  const QRectF box = ToRectF(shape.box);
  const QPainterPath outline = ShapeOutline(shape);
  if (shape.filled) {
    FillColor(shape.fill);
    if (visible.contains(box)) {
      AppendPath(outline);
    } else {
      QPainterPath shown;
      shown.addRect(visible);
      AppendPath(outline.intersected(shown));
    }
    // Filled with the even-odd rule.
    out_ += "f*\n";
  }
  if (!outlined) return;
  Pen(shape.outlineWidth, shape.outlineStyle, shape.outline);
  AppendPath(DashPath(outline, shape.outlineStyle, shape.outlineWidth, visible));
  out_ += "S\n";
}

void PdfContent::operator()(const ImageItem& item) {
  if (item.image < 0 || static_cast<size_t>(item.image) >= doc_->images.size() ||
      IsEmpty(item.box))
    return;
  const QRectF box = ToRectF(item.box);
  if (!Touch(box, page_)) return;
  // The picture's resource name, empty when its bytes are no picture.
  const std::string_view name = images_.Of(doc_->images[static_cast<size_t>(item.image)], file_);
  if (name.empty()) return;  // no picture: the paint path draws nothing either
  const bool clip = !Inside(box, item.clip) || !page_.contains(box);
  EndText();
  // Always saved, as the image's own matrix must be undone.
  Save();
  if (clip) ClipRect(IsEmpty(item.clip) ? page_ : ToRectF(item.clip) & page_);
  // Maps the image's unit square onto the box, flipped so its top row lies at the box's top: a box
  // at (1000, 2000) of 3000 by 4000 gives 3000 0 0 −4000 1000 6000.
  AppendInt(out_, item.box.width);
  out_ += " 0 0 ";
  AppendInt(out_, -static_cast<int64_t>(item.box.height));
  out_ += ' ';
  AppendInt(out_, item.box.left);
  out_ += ' ';
  // Summed in 64 bits, so top plus height cannot overflow.
  AppendInt(out_, static_cast<int64_t>(item.box.top) + item.box.height);
  out_ += " cm/";
  out_ += name;
  out_ += " Do\n";
  Restore();
}

void PdfContent::BeginText() {
  if (inText_) return;
  out_ += "BT\n";
  inText_ = true;
}

void PdfContent::EndText() {
  if (!inText_) return;
  out_ += "ET\n";
  inText_ = false;
}

// q is not allowed inside a text object.
void PdfContent::Save() {
  EndText();
  out_ += "q\n";
}

void PdfContent::Restore() {
  EndText();
  out_ += "Q\n";
  // What q saved comes back: the state as written is no longer known.
  textFont_ = nullptr;
  textSize_ = -1;
  fill_ = stroke_ = -1;
  lineWidth_ = -1;
  cap_ = -1;
}

void PdfContent::Transform(const QTransform& t) {
  // The cm operands in PDF order: m11 m12 m21 m22 dx dy.
  AppendNumber(out_, t.m11(), 6);
  out_ += ' ';
  AppendNumber(out_, t.m12(), 6);
  out_ += ' ';
  AppendNumber(out_, t.m21(), 6);
  out_ += ' ';
  AppendNumber(out_, t.m22(), 6);
  out_ += ' ';
  AppendNumber(out_, t.dx(), 2);
  out_ += ' ';
  AppendNumber(out_, t.dy(), 2);
  out_ += " cm\n";
}

void PdfContent::ClipRect(const QRectF& r) {
  AppendRect(r);
  // W makes the rectangle the clip and n ends the path without painting it.
  out_ += "W n\n";
}

void PdfContent::FillColor(Color color) {
  // Only the 24 colour bits are compared and written; the fields' start value of −1 never matches.
  color &= 0xFFFFFF;
  if (fill_ == color) return;
  EndText();  // a colour may change inside a text object, but keep the stream plain
  AppendColor(out_, color, " rg\n", " g\n");
  fill_ = color;
}

void PdfContent::StrokeColor(Color color) {
  color &= 0xFFFFFF;
  // Unlike FillColor it does not end text: its only caller, Pen, is reached after the callers'
  // EndText.
  if (stroke_ == color) return;
  AppendColor(out_, color, " RG\n", " G\n");
  stroke_ = color;
}

void PdfContent::Pen(int32_t width, PenStyle style, Color color) {
  StrokeColor(color);
  // A negative width is written as 0.
  width = std::max(0, width);
  if (width != lineWidth_) {
    AppendInt(out_, width);
    out_ += " w\n";
    lineWidth_ = width;
  }
  // Square caps for solid lines and flat ones for DashPath's dashes, as Qt's pens have them.
  const int cap = style == PenStyle::kSolid ? kSquareCap : kFlatCap;
  if (cap != cap_) {
    AppendInt(out_, cap);
    out_ += " J\n";
    cap_ = cap;
  }
}

void PdfContent::Point(double x, double y) {
  // Coordinates to a tenth of a µm.
  AppendNumber(out_, x, 1);
  out_ += ' ';
  AppendNumber(out_, y, 1);
  out_ += ' ';
}

void PdfContent::AppendRect(const QRectF& r) {
  Point(r.x(), r.y());
  // re takes a corner, then width and height.
  Point(r.width(), r.height());
  out_ += "re ";
}

void PdfContent::AppendPath(const QPainterPath& path) {
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        Point(e.x, e.y);
        out_ += "m ";
        break;
      case QPainterPath::LineToElement:
        Point(e.x, e.y);
        out_ += "l ";
        break;
      case QPainterPath::CurveToElement:
        // A curve needs its two data elements; a path cut short stops here.
        if (i + 2 >= path.elementCount()) return;
        for (int k = 0; k < 3; ++k) {
          const QPainterPath::Element c = path.elementAt(i + k);
          Point(c.x, c.y);
        }
        out_ += "c ";
        i += 2;
        break;
      case QPainterPath::CurveToDataElement:
        // Data elements are written with the curve before them, which skips past them.
        break;
    }
  }
}

}  // namespace engine
