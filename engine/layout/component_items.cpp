#include "engine/layout/component_items.h"

#include <algorithm>
#include <cmath>

#include "engine/layout/barcode.h"
#include "engine/layout/image_size.h"

namespace engine {
namespace {

// Turns text runs about `box` as the component's Angle says.
void Turn(const Component& c, const Rect& box, std::vector<TextRun>& runs) {
  if (c.angle == 0) return;
  const int32_t pivotX = c.rotatedOrigin ? box.left + c.rotatedOriginLeft : box.left + box.width / 2;
  const int32_t pivotY = c.rotatedOrigin ? box.top + c.rotatedOriginTop : box.top + box.height / 2;
  for (TextRun& run : runs) {
    run.angle = static_cast<int16_t>(c.angle);
    run.pivotX = pivotX;
    run.pivotY = pivotY;
  }
}

// Picture data sometimes still carries the class-name prefix of the form
// stream; the file proper starts at its signature.
std::string_view ImageFile(std::string_view bytes) {
  if (ImagePixelSize(bytes)) return bytes;
  static const std::string_view kSignatures[] = {std::string_view("\x89PNG", 4), "GIF8", "BM",
                                                 std::string_view("\xFF\xD8\xFF", 3)};
  const size_t window = std::min<size_t>(bytes.size(), 64);
  for (size_t i = 1; i < window; ++i)
    for (std::string_view sig : kSignatures)
      if (bytes.substr(i, sig.size()) == sig && ImagePixelSize(bytes.substr(i)))
        return bytes.substr(i);
  return {};
}

}  // namespace

FontSpec SpecOf(const Font& f) {
  FontSpec s;
  s.name = f.name;
  s.pointSize = f.size;
  s.bold = f.bold;
  s.italic = f.italic;
  s.underline = f.underline;
  s.strikeOut = f.strikeOut;
  return s;
}

// The box a turned text is laid out in before it is turned: about its
// origin, the box itself; about the box's centre, a text turned more than
// 45° runs along the box's height, so it is laid out across the box turned
// a quarter.
Rect TextFrame(const Component& c, const Rect& box) {
  if (c.angle == 0 || c.rotatedOrigin) return box;
  const bool across = (c.angle > 45 && c.angle < 135) || (c.angle > 225 && c.angle < 315);
  if (!across) return box;
  return {box.left + (box.width - box.height) / 2, box.top + (box.height - box.width) / 2,
          box.height, box.width};
}

std::optional<ShapeItem> BackgroundItem(const Component& c, const Rect& box) {
  if (c.transparent) return std::nullopt;
  ShapeItem s;
  s.box = box;
  s.filled = true;
  s.fill = c.color;
  s.outlined = false;
  return s;
}

std::vector<TextRun> TextRuns(const Component& c, const LaidText& t, const Rect& box) {
  std::vector<TextRun> out;
  if (t.rich) {
    for (const TextRun& laid : t.runs) {
      TextRun run = laid;
      run.x += t.box.left + t.pad;
      run.baseline += t.box.top + t.pad;
      run.clip = t.box;
      out.push_back(std::move(run));
    }
    Turn(c, box, out);
    return out;
  }
  const int32_t innerLeft = t.box.left + t.pad, innerWidth = t.box.width - 2 * t.pad;
  const int32_t bottom = t.box.top + t.box.height;
  // Centred or bottom-aligned text that is taller than its box keeps its top line.
  const int32_t spare =
      t.box.height - 2 * t.pad - static_cast<int32_t>(t.lines.size()) * t.lineHeight;
  const int32_t shift = spare <= 0                                    ? 0
                        : c.verticalAlignment == VAlign::kCenter ? spare / 2
                        : c.verticalAlignment == VAlign::kBottom ? spare
                                                                  : 0;
  for (size_t i = 0; i < t.lines.size(); ++i) {
    const int32_t lineTop = t.box.top + t.pad + shift + static_cast<int32_t>(i) * t.lineHeight;
    if (i > 0 && lineTop >= bottom) break;  // below the box: clipped away whole
    const TextLine& l = t.lines[i];
    if (l.text.empty()) continue;
    TextRun r;
    r.text = l.text;
    r.font = t.font;
    r.color = c.font.color;
    r.baseline = lineTop + t.ascent;
    r.clip = t.box;
    // A value broken over lines is no longer one cell's.
    if (t.lines.size() == 1) r.value = t.value;
    if (c.alignment == HAlign::kJustify) {
      r.x = innerLeft;
      if (!l.endsParagraph || c.forceJustifyLastLine) r.justifyWidth = innerWidth;
    } else {
      r.x = AlignedX(c.alignment, innerLeft, innerWidth, l.width);
    }
    out.push_back(std::move(r));
  }
  Turn(c, box, out);
  return out;
}

std::vector<LineItem> BorderLines(const Component& c, const Rect& b) {
  std::vector<LineItem> out;
  const Border& bd = c.border;
  if (!bd.visible || bd.style == PenStyle::kClear) return out;
  const int32_t w = PointsToUm(bd.weight), h = w / 2;
  const int32_t r = b.left + b.width, btm = b.top + b.height;
  auto line = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    out.emplace_back(LineItem{x1, y1, x2, y2, bd.color, w, bd.style});
  };
  if (bd.top) line(b.left, b.top + h, r, b.top + h);
  if (bd.bottom) line(b.left, btm - h, r, btm - h);
  if (bd.left) line(b.left + h, b.top, b.left + h, btm);
  if (bd.right) line(r - h, b.top, r - h, btm);
  return out;
}

std::optional<ShapeItem> ShapeItemOf(const Component& c, const Rect& box) {
  ShapeItem s;
  s.box = box;
  switch (c.shape) {
    case ShapeType::kRectangle:
      s.kind = ShapeKind::kRectangle;
      break;
    case ShapeType::kRoundRect:
    case ShapeType::kRoundSquare:
      s.kind = ShapeKind::kRoundRect;
      break;
    case ShapeType::kEllipse:
    case ShapeType::kCircle:
      s.kind = ShapeKind::kEllipse;
      break;
    case ShapeType::kSquare:
      s.kind = ShapeKind::kRectangle;
      break;
  }
  if (c.shape == ShapeType::kCircle || c.shape == ShapeType::kSquare ||
      c.shape == ShapeType::kRoundSquare) {
    const int32_t side = std::min(box.width, box.height);
    s.box = {box.left + (box.width - side) / 2, box.top + (box.height - side) / 2, side, side};
  }
  s.cornerRadius = std::min(s.box.width, s.box.height) / 4;
  s.filled = !c.brush.clear;
  s.fill = c.brush.color;
  s.outlined = c.pen.style != PenStyle::kClear;
  s.outline = c.pen.color;
  s.outlineWidth = PixelsToUm(c.pen.width);
  s.outlineStyle = c.pen.style;
  if (!s.filled && !s.outlined) return std::nullopt;
  return s;
}

std::vector<LineItem> LineItems(const Component& c, const Rect& b) {
  std::vector<LineItem> out;
  if (c.pen.style == PenStyle::kClear) return out;
  const int32_t w = std::max(PointsToUm(c.weight), 1), h = w / 2;
  const int32_t r = b.left + b.width, btm = b.top + b.height;
  // The second line of a double line lies one line width further inside the box.
  const int count = c.doubleLine ? 2 : 1;
  for (int k = 0; k < count; ++k) {
    const int32_t in = h + k * 2 * w;
    LineItem l{0, 0, 0, 0, c.pen.color, w, c.pen.style};
    switch (c.position) {
      case LinePosition::kTop:
        l.x1 = b.left, l.x2 = r, l.y1 = l.y2 = b.top + in;
        break;
      case LinePosition::kBottom:
        l.x1 = b.left, l.x2 = r, l.y1 = l.y2 = btm - in;
        break;
      case LinePosition::kLeft:
        l.y1 = b.top, l.y2 = btm, l.x1 = l.x2 = b.left + in;
        break;
      case LinePosition::kRight:
        l.y1 = b.top, l.y2 = btm, l.x1 = l.x2 = r - in;
        break;
    }
    out.push_back(l);
  }
  return out;
}

std::vector<PageItem> CheckBoxItems(const Component& c, bool checked, const Rect& box) {
  std::vector<PageItem> out;
  const int32_t side = std::min(box.width, box.height);
  const Rect sq{box.left, box.top + (box.height - side) / 2, side, side};
  ShapeItem s;
  s.box = sq;
  s.outline = c.font.color;
  out.emplace_back(s);
  if (!checked) return out;
  const int32_t w = std::max<int32_t>(side / 10, 1);
  out.emplace_back(LineItem{sq.left + side / 5, sq.top + side / 2, sq.left + side * 2 / 5,
                            sq.top + side * 4 / 5, c.font.color, w, PenStyle::kSolid});
  out.emplace_back(LineItem{sq.left + side * 2 / 5, sq.top + side * 4 / 5, sq.left + side * 4 / 5,
                            sq.top + side / 5, c.font.color, w, PenStyle::kSolid});
  return out;
}

std::optional<ImageItem> ComponentItems::PictureItem(const Component& c, std::string_view bytes,
                                                   const Rect& box) {
  if (bytes.empty()) return std::nullopt;
  const std::string_view file = ImageFile(bytes);
  const std::optional<PixelSize> px = file.empty() ? std::nullopt : ImagePixelSize(file);
  if (!px) {
    notes_.Add(c, "picture not printed: not a BMP, PNG, GIF or JPEG file");
    return std::nullopt;
  }
  if (static_cast<int64_t>(px->width) * px->height > kMaxPicturePixels) {
    notes_.Add(c, "picture not printed: " + std::to_string(px->width) + " × " +
                      std::to_string(px->height) + " pixels, more than the " +
                      std::to_string(kMaxPicturePixels / 1000000) +
                      " million a picture may have");
    return std::nullopt;
  }
  std::string key(file);
  auto it = images_.find(key);
  if (it == images_.end()) {
    doc_.images.push_back(std::make_shared<const std::string>(key));
    it = images_.emplace(std::move(key), static_cast<int>(doc_.images.size()) - 1).first;
  }
  double w = PixelsToUm(px->width), h = PixelsToUm(px->height);
  if (c.stretchImage) {
    if (c.maintainAspectRatio) {
      const double scale = std::min(box.width / w, box.height / h);
      w *= scale;
      h *= scale;
    } else {
      w = box.width;
      h = box.height;
    }
  }
  ImageItem im;
  im.image = it->second;
  im.clip = box;
  im.box.width = static_cast<int32_t>(std::lround(w));
  im.box.height = static_cast<int32_t>(std::lround(h));
  const int32_t spareX = box.width - im.box.width, spareY = box.height - im.box.height;
  const bool centreX = c.center || c.alignment == HAlign::kCenter;
  const bool centreY = c.center || c.verticalAlignment == VAlign::kCenter;
  im.box.left = box.left + (centreX ? spareX / 2 : c.alignment == HAlign::kRight ? spareX : 0);
  im.box.top = box.top + (centreY ? spareY / 2 : c.verticalAlignment == VAlign::kBottom ? spareY : 0);
  return im;
}

std::vector<PageItem> ComponentItems::BarCodeItems(const Component& c, const std::string& text,
                                                  const Rect& box) {
  std::vector<PageItem> out;
  const std::optional<Symbology> symbology = SymbologyOfType(c.barCodeType);
  if (!symbology) {
    notes_.Add(c, "barcode type " + c.barCodeType + " not printed");
    return out;
  }
  if (text.empty()) {
    // A blank field prints no bars, as a blank text prints nothing; a bar
    // code with nothing to read from at all is worth a word.
    if (c.kind == ComponentKind::kBarCode)
      notes_.Add(c, "barcode not printed: it has no data");
    else if (c.dataField.empty())
      notes_.Add(c, "barcode not printed: it names no data field");
    return out;
  }
  const BarCode code = EncodeBarCode(*symbology, text);
  if (!code.error.empty()) {
    notes_.Add(c, "barcode not printed: " + code.error);
    return out;
  }
  // Turned a quarter, the bars run along the box's height; boOrient90 turns
  // them anticlockwise (read from the bottom up), boOrient270 clockwise.
  const std::string& turn = c.barOrientation;
  const bool upright = turn == "boOrient0", upsideDown = turn == "boOrient180";
  const bool across = turn == "boOrient90" || turn == "boOrient270";
  if (!upright && !upsideDown && !across)
    notes_.Add(c, "barcode printed upright: Orientation " + turn + " is not known");
  const int32_t length = across ? box.height : box.width;
  const int32_t depth = across ? box.width : box.height;

  const std::vector<int32_t> widths = RunWidths(code, c.barWidth, c.wideBarRatio);
  // Summed wide: a long text of wide bars passes what 32 bits hold.
  int64_t sum = 0;
  for (int32_t w : widths) sum += w;
  // No sheet is ten metres long; what lies beyond is not drawn.
  constexpr int64_t kLongest = 10'000'000;
  const auto total = static_cast<int32_t>(std::min(sum, kLongest));
  // AutoSize grows the box to the code; without it, a code cut at the box
  // edge would not read, so it prints whole and the overflow is noted.
  if (total > length && !c.autoSize) notes_.Add(c, "barcode larger than its box");
  const int32_t spare = length - total;
  const int32_t start = c.alignment == HAlign::kCenter  ? spare / 2
                        : c.alignment == HAlign::kRight ? spare
                                                        : 0;

  // The human-readable line sits under the bars, which keep at least half
  // the box even when the font is taller than the rest. Text is drawn
  // upright only: a turned code prints without it.
  int32_t barDepth = depth;
  int font = -1;
  FontMetrics metrics;
  if (c.printHumanReadable && !across) {
    font = doc_.FontIndex(SpecOf(c.font));
    metrics = measurer_.Metrics(doc_.fonts[static_cast<size_t>(font)]);
    barDepth = std::max(depth / 2, depth - static_cast<int32_t>(std::lround(metrics.lineSpacing)));
  } else if (c.printHumanReadable) {
    notes_.Add(c, "barcode printed without its text: Orientation " + turn);
  }
  int32_t at = start;
  for (size_t i = 0; i < widths.size() && at - start < kLongest; ++i) {
    if (i % 2 == 0) {
      ShapeItem bar;
      const int32_t w = widths[i];
      if (turn == "boOrient90")
        bar.box = {box.left, box.top + box.height - at - w, barDepth, w};
      else if (turn == "boOrient270")
        bar.box = {box.left + box.width - barDepth, box.top + at, barDepth, w};
      else if (upsideDown)
        bar.box = {box.left + box.width - at - w, box.top + box.height - barDepth, w, barDepth};
      else
        bar.box = {box.left + at, box.top, w, barDepth};
      bar.filled = true;
      bar.fill = c.barColor;
      bar.outlined = false;
      out.emplace_back(bar);
    }
    at += widths[i];
  }
  if (font < 0) return out;
  TextRun run;
  run.text = code.humanReadable;
  run.font = font;
  run.color = c.font.color;
  const auto advance = static_cast<int32_t>(
      std::lround(measurer_.Advance(doc_.fonts[static_cast<size_t>(font)], run.text)));
  // Upside down, the line lies above the bars (and reads upright).
  const int32_t first = upsideDown ? box.width - start - total : start;
  run.x = box.left + first + (total - advance) / 2;
  run.baseline = (upsideDown ? box.top : box.top + barDepth) +
                 static_cast<int32_t>(std::lround(metrics.ascent));
  out.emplace_back(run);
  return out;
}

}  // namespace engine
