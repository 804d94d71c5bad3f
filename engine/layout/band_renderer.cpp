#include "engine/layout/band_renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "engine/layout/barcode.h"
#include "engine/layout/calculations.h"
#include "engine/layout/display_format.h"
#include "engine/layout/image_size.h"
#include "engine/layout/rich_text.h"
#include "engine/layout/rich_text_layout.h"
#include "engine/layout/script_events.h"
#include "platform/ascii.h"

namespace engine {
namespace {

std::string Describe(const Component& c) {
  return (c.name.empty() ? c.className : c.name + " (" + c.className + ")") + ": ";
}

bool IsTextKind(ComponentKind k) {
  switch (k) {
    case ComponentKind::kLabel:
    case ComponentKind::kDBText:
    case ComponentKind::kMemo:
    case ComponentKind::kDBMemo:
    case ComponentKind::kSystemVariable:
    case ComponentKind::kVariable:
    case ComponentKind::kDBCalc:
    case ComponentKind::kRichText:
    case ComponentKind::kDBRichText:
      return true;
    default:
      return false;
  }
}

// Rich text components print their text's RTF runs; a data field that
// holds no RTF prints as a memo.
bool IsRtf(const Component& c, std::string_view text) {
  return (c.kind == ComponentKind::kRichText || c.kind == ComponentKind::kDBRichText) &&
         text.substr(0, 5) == "{\\rtf";
}

bool IsMemoKind(ComponentKind k) {
  return k == ComponentKind::kMemo || k == ComponentKind::kDBMemo ||
         k == ComponentKind::kRichText || k == ComponentKind::kDBRichText;
}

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

void Move(PageItem& item, int32_t dx, int32_t dy) {
  auto moveRect = [&](Rect& r) {
    r.left += dx;
    r.top += dy;
  };
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, TextRun>) {
          v.x += dx;
          v.baseline += dy;
          v.pivotX += dx;
          v.pivotY += dy;
          moveRect(v.clip);
        } else if constexpr (std::is_same_v<T, LineItem>) {
          v.x1 += dx;
          v.x2 += dx;
          v.y1 += dy;
          v.y2 += dy;
        } else if constexpr (std::is_same_v<T, ShapeItem>) {
          moveRect(v.box);
        } else {
          moveRect(v.box);
          moveRect(v.clip);
        }
      },
      item);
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

// Turns the text runs from out[first] on as the component's Angle says.
void TurnRuns(const Component& c, const Rect& box, std::vector<PageItem>& out, size_t first) {
  if (c.angle == 0) return;
  const int32_t pivotX = c.rotatedOrigin ? box.left + c.rotatedOriginLeft : box.left + box.width / 2;
  const int32_t pivotY = c.rotatedOrigin ? box.top + c.rotatedOriginTop : box.top + box.height / 2;
  for (size_t k = first; k < out.size(); ++k)
    if (auto* run = std::get_if<TextRun>(&out[k])) {
      run->angle = static_cast<int16_t>(c.angle);
      run->pivotX = pivotX;
      run->pivotY = pivotY;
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

// A handler's new position is band-relative like the design's, in µm.
void ApplyOverride(const ComponentOverride& o, int32_t ox, int32_t oy, Rect& box) {
  if (o.left) box.left = ox + *o.left;
  if (o.top) box.top = oy + *o.top;
  if (o.width) box.width = std::max<int32_t>(0, *o.width);
  if (o.height) box.height = std::max<int32_t>(0, *o.height);
}

}  // namespace

void OffsetBand(PreparedBand& band, int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  for (Piece& p : band.pieces) {
    for (PageItem& item : p.items) Move(item, dx, dy);
    p.box.left += dx;
    p.box.top += dy;
  }
}

void NoteSink::Add(const Component& c, const std::string& text) {
  Add(c.line, Describe(c) + text);
}

void NoteSink::Add(int line, const std::string& text) {
  if (!seen_.insert(std::to_string(line) + text).second || !notes_) return;
  notes_->push_back({line, text});
}

struct BandRenderer::Laid {
  const Component* c = nullptr;
  Rect box;
  int parent = -1;  // index of the region it sits in
  int32_t designHeight = 0;
  int32_t shifted = 0;  // moved down with the component it is relative to
  bool hasText = false, suppressible = false;
  TextBox text;
  std::string value;  // suppressible text; image bytes for DB images
  bool checked = false;
};

BandRenderer::BandRenderer(Document& doc, TextMeasurer& measurer, const LayoutOptions& options,
                           const RecordSets& sets, NoteSink& notes)
    : doc_(doc), measurer_(measurer), options_(options), sets_(sets), notes_(notes) {}

FieldRef BandRenderer::FieldOf(const Component& c, int reportSet) {
  const auto it = fieldIndex_.find(&c);
  if (it != fieldIndex_.end()) return it->second;
  FieldRef ref;
  ref.set = c.dataPipeline.empty() ? reportSet : sets_.Find(c.dataPipeline);
  if (ref.set >= 0) {
    const RecordSet& set = sets_[ref.set];
    ref.field = FieldIndex(set.fields, c.dataField);
    if (ref.field < 0 && !c.dataField.empty() && !set.fields.empty())
      notes_.Add(c, "prints empty: the data has no field " + c.dataField);
  } else if (sets_.Named() && !c.dataField.empty() && !c.dataPipeline.empty()) {
    notes_.Add(c, "prints empty: no record set for its pipeline " + c.dataPipeline);
  }
  fieldIndex_.emplace(&c, ref);
  return ref;
}

const FieldValue* BandRenderer::ValueOf(const Component& c, const DataContext& data, FieldKind& kind) {
  const FieldRef f = FieldOf(c, data.set);
  if (f.field < 0 || !data.rows) return nullptr;
  const Row* row = (*data.rows)[static_cast<size_t>(f.set)];
  if (!row) return nullptr;
  kind = sets_[f.set].fields[static_cast<size_t>(f.field)].kind;
  return &(*row)[static_cast<size_t>(f.field)];
}

std::string BandRenderer::TextOf(const Component& c, const DataContext& data, bool& suppressible,
                                 RunValue* value) {
  suppressible = false;
  auto typed = [&](RunValue::Kind kind, double number) {
    if (value) *value = {kind, doc_.FormatIndex(c.displayFormat), number};
  };
  switch (c.kind) {
    case ComponentKind::kLabel: {
      const ComponentOverride* changed = data.printed ? data.printed->OverrideOf(c) : nullptr;
      return changed && changed->caption ? *changed->caption : c.caption;
    }
    case ComponentKind::kMemo: {
      std::string s;
      bool first = true;
      for (const std::string& line : c.lines) {
        if (c.removeEmptyLines && line.empty()) continue;
        if (!first) s += '\n';
        s += line;
        first = false;
      }
      return s;
    }
    case ComponentKind::kRichText:
      return c.richText;
    case ComponentKind::kVariable: {
      if (data.events)
        if (auto value = data.events->VariableText(c, data.handlers ? *data.handlers : data.events->Current()))
          return *value;
      if (!c.onCalc.empty()) {
        notes_.Add(c, "prints empty: its value comes from the handler " + c.onCalc +
                          ", code that is not run");
        return {};
      }
      // Without a handler a variable keeps its initial value: empty, or zero.
      static const char* const kNumeric[] = {"dtInteger", "dtLongint", "dtSingle", "dtDouble",
                                             "dtExtended", "dtCurrency"};
      for (const char* type : kNumeric)
        if (c.dataType == type)
          return c.blankWhenZero ? std::string() : FormatNumber(0, c.displayFormat, options_.separators);
      return {};
    }
    case ComponentKind::kDBCalc: {
      const std::optional<double> v = data.calc ? data.calc(c) : std::nullopt;
      if (!v || (c.blankWhenZero && *v == 0)) return {};
      if (c.calcType == CalcType::kCount && c.displayFormat.empty())
        return std::to_string(static_cast<int64_t>(*v));
      const FieldRef field = FieldOf(c, data.set);
      const FieldKind kind = field.field >= 0
                                 ? sets_[field.set].fields[static_cast<size_t>(field.field)].kind
                                 : FieldKind::kFloat;
      if ((kind == FieldKind::kDate || kind == FieldKind::kDateTime) &&
          c.calcType != CalcType::kCount && c.calcType != CalcType::kSum) {
        typed(RunValue::Kind::kDate, *v);
        return FormatFieldValue(DateTime{*v}, kind, c.displayFormat, options_.separators);
      }
      typed(RunValue::Kind::kNumber, *v);
      return FormatNumber(*v, c.displayFormat, options_.separators);
    }
    case ComponentKind::kDBText:
    case ComponentKind::kDBMemo:
    case ComponentKind::kDBRichText: {
      FieldKind kind = FieldKind::kText;
      const FieldValue* v = ValueOf(c, data, kind);
      if (!v) return {};
      if (c.blankWhenZero && IsZeroValue(*v)) return {};
      if (const auto* n = std::get_if<int64_t>(v); n && kind != FieldKind::kBoolean)
        typed(RunValue::Kind::kNumber, static_cast<double>(*n));
      else if (const auto* d = std::get_if<double>(v); d && kind != FieldKind::kBoolean)
        typed(kind == FieldKind::kDate || kind == FieldKind::kDateTime ? RunValue::Kind::kDate
                                                                        : RunValue::Kind::kNumber,
              *d);
      else if (const auto* t = std::get_if<DateTime>(v))
        typed(RunValue::Kind::kDate, t->value);
      std::string text = FormatFieldValue(*v, kind, c.displayFormat, options_.separators);
      suppressible = c.suppressRepeatedValues && c.kind == ComponentKind::kDBText;
      return text;
    }
    default:
      return {};
  }
}

BandRenderer::TextBox BandRenderer::LayText(const Component& c, const std::string& text,
                                            const Rect& design) {
  TextBox t;
  t.box = design;
  auto font = fonts_.find(&c);
  if (font == fonts_.end()) {
    const int index = doc_.FontIndex(SpecOf(c.font));
    font = fonts_.emplace(&c, std::make_pair(index, measurer_.Metrics(doc_.fonts[static_cast<size_t>(index)]))).first;
  }
  t.font = font->second.first;
  const FontMetrics* m = &font->second.second;
  const FontSpec& spec = doc_.fonts[static_cast<size_t>(t.font)];
  t.ascent = static_cast<int32_t>(std::lround(m->ascent));
  t.lineHeight = static_cast<int32_t>(std::lround(m->lineSpacing)) +
                 (IsMemoKind(c.kind) ? c.leading : 0);
  t.pad = c.border.visible ? std::max<int32_t>(0, c.border.padding) : 0;
  const WrapMode mode = c.charWrap                                ? WrapMode::kCharacter
                        : (c.wordWrap || IsMemoKind(c.kind)) ? WrapMode::kWord
                                                                  : WrapMode::kNone;
  const double inner = std::max<int32_t>(1, design.width - 2 * t.pad);
  if (const char32_t missing = measurer_.MissingCharacter(spec, text)) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(missing));
    notes_.Add(c, std::string("character ") + code +
                      " printed as an empty box: no installed font has it");
  }
  if (text.find('\t') == std::string::npos) {
    t.lines = BreakLines(text, spec, inner, mode, measurer_);
  } else {
    // Tab stops every four spaces: fonts draw no tab, and a missing glyph would print.
    std::string expanded;
    size_t column = 0;
    for (char ch : text) {
      if (ch == '\t') {
        const size_t n = 4 - column % 4;
        expanded.append(n, ' ');
        column += n;
      } else {
        expanded += ch;
        column = (ch == '\n' || ch == '\r') ? 0 : column + ((ch & 0xC0) != 0x80);
      }
    }
    t.lines = BreakLines(expanded, spec, inner, mode, measurer_);
  }
  if (c.autoSize && mode == WrapMode::kNone && !IsMemoKind(c.kind)) {
    double widest = 0;
    for (const TextLine& l : t.lines) widest = std::max(widest, l.width);
    const int32_t w = static_cast<int32_t>(std::ceil(widest)) + 2 * t.pad;
    if (c.alignment == HAlign::kRight)
      t.box.left = design.left + design.width - w;
    else if (c.alignment == HAlign::kCenter)
      t.box.left = design.left + (design.width - w) / 2;
    t.box.width = w;
  }
  if (IsMemoKind(c.kind) && c.stretch) {
    const int32_t needed = static_cast<int32_t>(t.lines.size()) * t.lineHeight + 2 * t.pad;
    t.box.height = std::max(design.height, needed);
  }
  return t;
}

BandRenderer::TextBox BandRenderer::LayRichText(const Component& c, const std::string& rtf,
                                                const Rect& design) {
  TextBox t;
  t.box = design;
  t.rich = true;
  t.pad = c.border.visible ? std::max<int32_t>(0, c.border.padding) : 0;
  const RichDocument document = ReadRtf(rtf);
  for (const std::string& what : document.unprinted) notes_.Add(c, "rich text: " + what);
  RichLayout laid = LayOutRichText(document, SpecOf(c.font), c.font.color,
                                   std::max<int32_t>(1, design.width - 2 * t.pad), doc_, measurer_);
  t.runs = std::move(laid.runs);
  if (c.stretch) t.box.height = std::max(design.height, laid.height + 2 * t.pad);
  return t;
}

void BandRenderer::DrawBackground(const Component& c, const Rect& box, std::vector<PageItem>& out) {
  if (c.transparent) return;
  ShapeItem s;
  s.box = box;
  s.filled = true;
  s.fill = c.color;
  s.outlined = false;
  out.emplace_back(s);
}

void BandRenderer::DrawRuns(const Component& c, const TextBox& t, std::vector<PageItem>& out) {
  if (t.rich) {
    for (const TextRun& laid : t.runs) {
      TextRun run = laid;
      run.x += t.box.left + t.pad;
      run.baseline += t.box.top + t.pad;
      run.clip = t.box;
      out.emplace_back(std::move(run));
    }
    return;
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
    out.emplace_back(std::move(r));
  }
}

void BandRenderer::DrawBorder(const Component& c, const Rect& b, std::vector<PageItem>& out) {
  const Border& bd = c.border;
  if (!bd.visible || bd.style == PenStyle::kClear) return;
  const int32_t w = PointsToUm(bd.weight), h = w / 2;
  const int32_t r = b.left + b.width, btm = b.top + b.height;
  auto line = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    out.emplace_back(LineItem{x1, y1, x2, y2, bd.color, w, bd.style});
  };
  if (bd.top) line(b.left, b.top + h, r, b.top + h);
  if (bd.bottom) line(b.left, btm - h, r, btm - h);
  if (bd.left) line(b.left + h, b.top, b.left + h, btm);
  if (bd.right) line(r - h, b.top, r - h, btm);
}

void BandRenderer::DrawShape(const Component& c, const Rect& box, std::vector<PageItem>& out) {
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
  if (s.filled || s.outlined) out.emplace_back(s);
}

void BandRenderer::DrawLine(const Component& c, const Rect& b, std::vector<PageItem>& out) {
  if (c.pen.style == PenStyle::kClear) return;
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
    out.emplace_back(l);
  }
}

void BandRenderer::DrawImage(const Component& c, const std::string& bytes, const Rect& box,
                             std::vector<PageItem>& out) {
  if (bytes.empty()) return;
  const std::string_view file = ImageFile(bytes);
  const std::optional<PixelSize> px = file.empty() ? std::nullopt : ImagePixelSize(file);
  if (!px) {
    notes_.Add(c, "picture not printed: not a BMP, PNG, GIF or JPEG file");
    return;
  }
  if (static_cast<int64_t>(px->width) * px->height > kMaxPicturePixels) {
    notes_.Add(c, "picture not printed: " + std::to_string(px->width) + " × " +
                      std::to_string(px->height) + " pixels, more than the " +
                      std::to_string(kMaxPicturePixels / 1000000) +
                      " million a picture may have");
    return;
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
  out.emplace_back(im);
}

void BandRenderer::DrawCheckBox(const Component& c, bool checked, const Rect& box,
                                std::vector<PageItem>& out) {
  const int32_t side = std::min(box.width, box.height);
  const Rect sq{box.left, box.top + (box.height - side) / 2, side, side};
  ShapeItem s;
  s.box = sq;
  s.outline = c.font.color;
  out.emplace_back(s);
  if (!checked) return;
  const int32_t w = std::max<int32_t>(side / 10, 1);
  out.emplace_back(LineItem{sq.left + side / 5, sq.top + side / 2, sq.left + side * 2 / 5,
                            sq.top + side * 4 / 5, c.font.color, w, PenStyle::kSolid});
  out.emplace_back(LineItem{sq.left + side * 2 / 5, sq.top + side * 4 / 5, sq.left + side * 4 / 5,
                            sq.top + side / 5, c.font.color, w, PenStyle::kSolid});
}

void BandRenderer::DrawBarCode(const Component& c, const std::string& text, const Rect& box,
                               std::vector<PageItem>& out) {
  const std::optional<Symbology> symbology = SymbologyOfType(c.barCodeType);
  if (!symbology) {
    notes_.Add(c, "barcode type " + c.barCodeType + " not printed");
    return;
  }
  if (text.empty()) {
    // A blank field prints no bars, as a blank text prints nothing; a bar
    // code with nothing to read from at all is worth a word.
    if (c.kind == ComponentKind::kBarCode)
      notes_.Add(c, "barcode not printed: it has no data");
    else if (c.dataField.empty())
      notes_.Add(c, "barcode not printed: it names no data field");
    return;
  }
  const BarCode code = EncodeBarCode(*symbology, text);
  if (!code.error.empty()) {
    notes_.Add(c, "barcode not printed: " + code.error);
    return;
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
  if (font < 0) return;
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
}

void BandRenderer::Lay(const Component& c, int32_t ox, int32_t oy, int parent,
                       const DataContext& data, std::vector<Laid>& out) {
  const ComponentOverride* changed = data.printed ? data.printed->OverrideOf(c) : nullptr;
  if (!(changed && changed->visible ? *changed->visible : c.visible)) return;
  Laid l;
  l.c = &c;
  l.parent = parent;
  l.box = {ox + c.left, oy + c.top, c.width, c.height};
  if (changed) ApplyOverride(*changed, ox, oy, l.box);
  l.designHeight = l.box.height;
  switch (c.kind) {
    case ComponentKind::kRegion: {
      // The components of a region are placed like those of its band: their
      // positions are band-relative, the region only groups them.
      const size_t self = out.size();
      out.push_back(l);
      for (const Component& child : c.children)
        Lay(child, ox, oy, static_cast<int>(self), data, out);
      return;
    }
    case ComponentKind::kSubReport:
      notes_.Add(c, "subreport inside a region not printed");
      return;
    case ComponentKind::kBarCode:
      l.value = c.barData;
      break;
    case ComponentKind::kDBBarCode: {
      FieldKind kind = FieldKind::kText;
      if (const FieldValue* v = ValueOf(c, data, kind))
        l.value = FormatFieldValue(*v, kind, c.displayFormat, options_.separators);
      break;
    }
    case ComponentKind::kDBImage: {
      FieldKind kind = FieldKind::kBlob;
      if (const FieldValue* v = ValueOf(c, data, kind))
        if (const auto* s = std::get_if<std::string>(v)) l.value = *s;
      break;
    }
    case ComponentKind::kDBCheckBox: {
      FieldKind kind = FieldKind::kBoolean;
      if (const FieldValue* v = ValueOf(c, data, kind)) {
        const std::optional<double> n = NumericValue(*v);
        l.checked = n && *n != 0;
      }
      break;
    }
    case ComponentKind::kSystemVariable:
      break;
    default:
      if (IsTextKind(c.kind)) {
        l.hasText = true;
        // A label's or memo's text is the same on every record: laid out once.
        const bool fixed = (c.kind == ComponentKind::kLabel || c.kind == ComponentKind::kMemo ||
                            c.kind == ComponentKind::kRichText) &&
                           !changed && !c.handlers.Any();
        const auto cached = fixed ? fixedText_.find(&c) : fixedText_.end();
        std::string text;
        if (cached != fixedText_.end()) {
          l.text = cached->second;
          l.text.box.left += l.box.left - c.left;
          l.text.box.top += l.box.top - c.top;
        } else {
          RunValue value;
          text = TextOf(c, data, l.suppressible, &value);
          // A handler's text is no longer the number or date it was formatted from.
          if (data.events && c.handlers.onGetText) {
            data.events->GetText(c, data, text);
            value = RunValue();
          }
          l.text = IsRtf(c, text) ? LayRichText(c, text, TextFrame(c, l.box))
                                  : LayText(c, text, TextFrame(c, l.box));
          l.text.value = value;
          if (fixed) {
            TextBox design = l.text;
            design.box.left -= l.box.left - c.left;
            design.box.top -= l.box.top - c.top;
            fixedText_.emplace(&c, std::move(design));
          }
        }
        // A turned text neither grows nor shrinks its box.
        if (c.angle == 0) l.box = l.text.box;
        if (l.suppressible) l.value = text;
      }
      break;
  }
  out.push_back(std::move(l));
}

namespace {

enum class Visit : uint8_t { kNew, kOpen, kDone };

}  // namespace

// Moves components down with the one they are relative to (by what it grew
// and was moved itself, so chains add up) and grows stretching regions
// round what grew or moved inside them. Anchors are settled before the
// components that follow them, whatever their order in the file; a loop of
// anchors is cut where it closes. Names are looked up in a table and the
// walk keeps its own stack, so that a band of many components, or a long
// chain of them, costs what it holds and not its square or the call stack.
void BandRenderer::Settle(std::vector<Laid>& laid) {
  if (std::none_of(laid.begin(), laid.end(), [](const Laid& l) {
        return l.parent >= 0 || !l.c->shiftRelativeTo.empty();
      }))
    return;
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<Visit> state(laid.size(), Visit::kNew);
  std::vector<std::vector<size_t>> inside(laid.size());
  std::unordered_map<std::string, std::pair<size_t, size_t>> byName;  // the first two of a name
  bool shifts = false;
  for (size_t k = 0; k < laid.size(); ++k) {
    if (laid[k].parent >= 0) inside[static_cast<size_t>(laid[k].parent)].push_back(k);
    shifts = shifts || !laid[k].c->shiftRelativeTo.empty();
  }
  if (shifts)
    for (size_t k = 0; k < laid.size(); ++k) {
      auto [it, added] = byName.try_emplace(platform::LowerAscii(laid[k].c->name), k, kNone);
      if (!added && it->second.second == kNone) it->second.second = k;
    }
  auto anchorOf = [&](size_t k) {
    const std::string& anchor = laid[k].c->shiftRelativeTo;
    if (anchor.empty()) return kNone;
    const auto it = byName.find(platform::LowerAscii(anchor));
    if (it == byName.end()) return kNone;
    return it->second.first != k ? it->second.first : it->second.second;
  };
  std::vector<size_t> moving;
  auto moveTree = [&](size_t k, int32_t dy) {
    moving.assign(1, k);
    while (!moving.empty()) {
      const size_t m = moving.back();
      moving.pop_back();
      laid[m].box.top += dy;
      moving.insert(moving.end(), inside[m].begin(), inside[m].end());
    }
  };
  struct Frame {
    size_t k;
    size_t anchor = kNone;
    size_t child = 0;
    int phase = 0;  // 0: opened, 1: anchor settled, 2: children
  };
  std::vector<Frame> stack;
  for (size_t root = 0; root < laid.size(); ++root) {
    if (state[root] != Visit::kNew) continue;
    stack.push_back({root});
    while (!stack.empty()) {
      Frame& f = stack.back();
      const size_t k = f.k;
      if (f.phase == 0) {
        state[k] = Visit::kOpen;
        f.phase = 1;
        f.anchor = anchorOf(k);
        if (f.anchor != kNone && state[f.anchor] == Visit::kNew) {
          stack.push_back({f.anchor});
          continue;
        }
      }
      if (f.phase == 1) {
        f.phase = 2;
        if (const size_t j = f.anchor; j != kNone) {
          const int32_t grown = std::max(0, laid[j].box.height - laid[j].designHeight) + laid[j].shifted;
          if (grown > 0 && state[j] == Visit::kDone) {
            laid[k].shifted = grown;
            moveTree(k, grown);
          }
        }
      }
      Laid& l = laid[k];
      if (l.c->kind == ComponentKind::kRegion) {
        if (f.child < inside[k].size()) {
          const size_t child = inside[k][f.child++];
          if (state[child] == Visit::kNew) stack.push_back({child});
          continue;
        }
        int32_t bottom = l.box.top + l.box.height;
        for (size_t child : inside[k]) {
          const Laid& in = laid[child];
          if (in.box.height > in.designHeight || in.shifted > 0)
            bottom = std::max(bottom, in.box.top + in.box.height);
        }
        if (l.c->stretch) l.box.height = bottom - l.box.top;
      }
      state[k] = Visit::kDone;
      stack.pop_back();
    }
  }
}

PreparedBand BandRenderer::Prepare(const BandPart& part, const DataContext& data) {
  if (data.events && !data.printed) {
    const HandlerState printed = data.events->BeforePrint(part.components, data);
    DataContext withChanges = data;
    withChanges.printed = &printed;
    return Prepare(part, withChanges);
  }
  std::vector<Laid> laid;
  for (const Component* c : part.components) Lay(*c, 0, -part.yShift, -1, data, laid);

  Settle(laid);

  PreparedBand band;
  band.height = part.designHeight;
  if (part.dynamic) {
    int32_t bottom = 0;
    for (const Laid& l : laid)
      if (l.parent < 0) bottom = std::max(bottom, l.box.top + l.box.height);
    band.height = std::max(part.designHeight, bottom + part.bottomOffset);
  }

  // Components that follow their parent's size, then the items in z-order.
  for (Laid& l : laid) {
    const Component& c = *l.c;
    // A static band cuts what stretches beyond it.
    if (!part.dynamic && l.parent < 0 && l.box.height > l.designHeight)
      l.box.height = std::max(l.designHeight, band.height - l.box.top);
    const int32_t parentHeight =
        l.parent < 0 ? band.height : laid[static_cast<size_t>(l.parent)].box.height;
    const int32_t parentDesign =
        l.parent < 0 ? part.designHeight : laid[static_cast<size_t>(l.parent)].designHeight;
    const int32_t parentTop = l.parent < 0 ? -part.yShift : laid[static_cast<size_t>(l.parent)].box.top;
    const int32_t grown = parentHeight - parentDesign;
    if (c.parentHeight) {
      l.box.top = parentTop;
      l.box.height = parentHeight;
    } else if (c.stretchWithParent || (c.anchorTop && c.anchorBottom)) {
      l.box.height += grown;
    } else if (c.anchorBottom) {
      l.box.top += grown;
    }
    if (c.parentWidth) {
      l.box.left = l.parent < 0 ? 0 : laid[static_cast<size_t>(l.parent)].box.left;
      l.box.width =
          l.parent < 0 ? part.parentWidth : laid[static_cast<size_t>(l.parent)].box.width;
    } else if (c.anchorRight && l.parent >= 0) {
      // A band keeps its width; a region may take its band's.
      const Laid& p = laid[static_cast<size_t>(l.parent)];
      const int32_t widened = p.box.width - p.c->width;
      if (c.anchorLeft)
        l.box.width += widened;
      else
        l.box.left += widened + (p.box.left - p.c->left);
    }
  }

  band.pieces.emplace_back();
  if (!part.background.clear && part.background.color != kWhite) {
    ShapeItem fill;
    fill.box = {0, 0, part.parentWidth, band.height};
    fill.filled = true;
    fill.fill = part.background.color;
    fill.outlined = false;
    band.pieces.back().items.emplace_back(fill);
  }
  auto items = [&]() -> std::vector<PageItem>& {
    if (band.pieces.back().kind != Piece::Kind::kItems) band.pieces.emplace_back();
    return band.pieces.back().items;
  };
  for (Laid& l : laid) {
    const Component& c = *l.c;
    switch (c.kind) {
      case ComponentKind::kRegion:
        DrawShape(c, l.box, items());
        break;
      case ComponentKind::kShape:
        DrawShape(c, l.box, items());
        break;
      case ComponentKind::kLine:
        DrawLine(c, l.box, items());
        break;
      case ComponentKind::kImage:
        DrawImage(c, c.picture, l.box, items());
        break;
      case ComponentKind::kDBImage:
        DrawImage(c, l.value, l.box, items());
        break;
      case ComponentKind::kCheckBox:
      case ComponentKind::kDBCheckBox:
        DrawCheckBox(c, l.checked, l.box, items());
        break;
      case ComponentKind::kBarCode:
      case ComponentKind::kDBBarCode:
        DrawBarCode(c, l.value, l.box, items());
        break;
      case ComponentKind::kSystemVariable: {
        Piece p;
        p.kind = Piece::Kind::kSystemVariable;
        p.component = &c;
        p.box = l.box;
        band.pieces.push_back(std::move(p));
        break;
      }
      default:
        if (!l.hasText) break;
        l.text.box = TextFrame(c, l.box);
        DrawBackground(c, l.box, items());
        if (l.suppressible) {
          Piece p;
          p.kind = Piece::Kind::kSuppressible;
          p.component = &c;
          p.value = l.value;
          DrawRuns(c, l.text, p.items);
          TurnRuns(c, l.box, p.items, 0);
          band.pieces.push_back(std::move(p));
        } else {
          std::vector<PageItem>& to = items();
          const size_t first = to.size();
          DrawRuns(c, l.text, to);
          TurnRuns(c, l.box, to, first);
        }
        DrawBorder(c, l.box, items());
        break;
    }
  }
  return band;
}

void BandRenderer::Place(PreparedBand& band, bool consume, int32_t dx, int32_t dy,
                         const PageContext& page, SuppressState& suppress,
                         std::vector<PageItem>& out) {
  for (Piece& p : band.pieces) {
    switch (p.kind) {
      case Piece::Kind::kItems:
        break;
      case Piece::Kind::kSuppressible: {
        auto [it, fresh] = suppress.last.emplace(p.component, p.value);
        if (!fresh && it->second == p.value) continue;
        it->second = p.value;
        break;
      }
      case Piece::Kind::kSystemVariable: {
        const Component& c = *p.component;
        const std::string text = SystemVariableText(c.varType, c.displayFormat, page);
        const TextBox t = LayText(c, text, TextFrame(c, p.box));
        const Rect& box = c.angle == 0 ? t.box : p.box;
        const size_t first = out.size();
        DrawBackground(c, box, out);
        const size_t runs = out.size();
        DrawRuns(c, t, out);
        TurnRuns(c, box, out, runs);
        DrawBorder(c, box, out);
        for (size_t k = first; k < out.size(); ++k) Move(out[k], dx, dy);
        continue;
      }
    }
    for (PageItem& item : p.items) {
      if (consume)
        out.push_back(std::move(item));
      else
        out.push_back(item);
      Move(out.back(), dx, dy);
    }
  }
}

}  // namespace engine
