/*
 * Lays out a band's components for the current record and turns them into the items they print,
 * band-relative. Prepare first runs the OnPrint handlers once when there are any. Lay then walks
 * the components, each region followed by its children, and fills a LaidComponent with its box,
 * text, barcode data, image bytes or check state. The shared geometry steps settle shifts, band
 * height and parent sizes in that order. AddItems then groups the items into pieces, keeping
 * z-order. System variables and suppressed repeated values become separate pieces that Place
 * resolves against the page and the last printed value when it moves the band to its position.
 * Field references, font metrics and the layouts of fixed texts are cached per component pointer.
 */
#include "engine/layout/band_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/layout/calculations.h"
#include "engine/layout/display_format.h"
#include "engine/layout/mail_merge.h"
#include "engine/layout/rich_text.h"
#include "engine/layout/rich_text_layout.h"
#include "engine/layout/script_events.h"
#include "platform/utf8.h"

namespace engine {
namespace {

// The kinds Lay's default branch gives text, through TextOf and LayText or LayRichText.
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
  // Only the first five characters are compared; a shorter text gives a shorter substring, which
  // compares unequal.
  return (c.kind == ComponentKind::kRichText || c.kind == ComponentKind::kDBRichText) &&
         text.substr(0, 5) == "{\\rtf";
}

// Memo kinds add their leading to the line height, always wrap at least by word, stretch by line
// count and never auto-size.
bool IsMemoKind(ComponentKind k) {
  return k == ComponentKind::kMemo || k == ComponentKind::kDBMemo ||
         k == ComponentKind::kRichText || k == ComponentKind::kDBRichText;
}

// A handler's new position is band-relative like the design's, in µm.
void ApplyOverride(const ComponentOverride& o, int32_t ox, int32_t oy, Rect& box) {
  // ox and oy are the same origin Lay adds to design positions, so a handler's top of 0 lands
  // where a design top of 0 would. A negative width or height from a handler becomes 0.
  if (o.left) box.left = ox + *o.left;
  if (o.top) box.top = oy + *o.top;
  if (o.width) box.width = std::max<int32_t>(0, *o.width);
  if (o.height) box.height = std::max<int32_t>(0, *o.height);
}

}  // namespace


// The item builder shares the document, measurer and note sink, so its notes and fonts land in the
// same place.
BandRenderer::BandRenderer(Document& doc, TextMeasurer& measurer, const LayoutOptions& options,
                           const RecordSets& sets, NoteSink& notes)
    : doc_(doc), measurer_(measurer), options_(options), sets_(sets), notes_(notes),
      items_(doc, measurer, notes) {}

// The result is cached per component, and the cache key ignores reportSet, so the set resolved on
// the first call is kept. It also means each note is added only once.
FieldRef BandRenderer::FieldOf(const Component& c, int reportSet) {
  const auto it = fieldIndex_.find(&c);
  if (it != fieldIndex_.end()) return it->second;
  FieldRef ref;
  // A component naming a pipeline reads that set, and Find gives -1 when none has that name;
  // otherwise it reads the report's set.
  ref.set = c.dataPipeline.empty() ? reportSet : sets_.Find(c.dataPipeline);
  if (ref.set >= 0) {
    const RecordSet& set = sets_[ref.set];
    ref.field = FieldIndex(set.fields, c.dataField);
    // No note when the set has no fields at all or the component names no field; it then prints
    // empty without one.
    if (ref.field < 0 && !c.dataField.empty() && !set.fields.empty())
      notes_.Add(c, "prints empty: the data has no field " + c.dataField);
  } else if (sets_.Named() && !c.dataField.empty() && !c.dataPipeline.empty()) {
    notes_.Add(c, "prints empty: no record set for its pipeline " + c.dataPipeline);
  }
  // Failed lookups are cached too, so a missing field is noted once and not looked up on every
  // record.
  fieldIndex_.emplace(&c, ref);
  return ref;
}

const FieldValue* BandRenderer::ValueOf(const Component& c, const DataContext& data, FieldKind& kind) {
  const FieldRef f = FieldOf(c, data.set);
  // kind is left untouched whenever null is returned, so the caller's default kind stays.
  if (f.field < 0 || !data.rows) return nullptr;
  // rows holds one current row per record set, by set index; a null row means that set has no
  // current record.
  const Row* row = (*data.rows)[static_cast<size_t>(f.set)];
  if (!row) return nullptr;
  kind = sets_[f.set].fields[static_cast<size_t>(f.field)].kind;
  return &(*row)[static_cast<size_t>(f.field)];
}

// Resolves the component's set the same way FieldOf does, then fills each merge tag through
// MergeRtfFields.
std::string BandRenderer::Merge(const Component& c, std::string_view rtf, const DataContext& data) {
  const int reportSet = c.dataPipeline.empty() ? data.set : sets_.Find(c.dataPipeline);
  return MergeRtfFields(rtf, [&](const MergeTag& tag) -> std::string {
    // A field of the component's record set, or "pipeline.field".
    int set = reportSet;
    int field = set >= 0 ? FieldIndex(sets_[set].fields, tag.field) : -1;
    // Only when the plain name fails: "orders.total" looks up the set "orders" and its field
    // "total".
    if (const size_t dot = tag.field.find('.'); field < 0 && dot != std::string::npos) {
      set = sets_.Find(tag.field.substr(0, dot));
      field = set >= 0 ? FieldIndex(sets_[set].fields, tag.field.substr(dot + 1)) : -1;
    }
    if (field < 0) {
      notes_.Add(c, "mail merge: the data has no field " + tag.field + "; it prints empty");
      return {};
    }
    const Row* row = data.rows ? (*data.rows)[static_cast<size_t>(set)] : nullptr;
    // A known field without a current record prints empty without a note.
    if (!row) return {};
    return FormatFieldValue((*row)[static_cast<size_t>(field)],
                            sets_[set].fields[static_cast<size_t>(field)].kind, tag.displayFormat,
                            options_.separators);
  });
}

// suppressible is reset first and becomes true only for a DBText with suppressRepeatedValues.
// typed records the value's kind, the format index and the number for the caller.
std::string BandRenderer::TextOf(const Component& c, const DataContext& data, bool& suppressible,
                                 RunValue* value) {
  suppressible = false;
  auto typed = [&](RunValue::Kind kind, double number) {
    if (value) *value = {kind, doc_.FormatIndex(c.displayFormat), number};
  };
  switch (c.kind) {
    case ComponentKind::kLabel: {
      // An OnPrint caption change replaces the design caption for this record only.
      const ComponentOverride* changed = data.printed ? data.printed->OverrideOf(c) : nullptr;
      return changed && changed->caption ? *changed->caption : c.caption;
    }
    case ComponentKind::kMemo: {
      std::string s;
      bool first = true;
      // first keeps a newline from leading the text. With removeEmptyLines, the lines {"a", "",
      // "b"} give "a\nb"; without it they give "a\n\nb".
      for (const std::string& line : c.lines) {
        if (c.removeEmptyLines && line.empty()) continue;
        if (!first) s += '\n';
        s += line;
        first = false;
      }
      return s;
    }
    case ComponentKind::kRichText:
      return c.mailMerge ? Merge(c, c.richText, data) : c.richText;
    case ComponentKind::kVariable: {
      // A handler's text wins. It is evaluated against this record's handler state, or else the
      // runner's current one.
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
      // Only these data types print a formatted zero when not blank-when-zero; any other type
      // prints empty.
      for (const char* type : kNumeric)
        if (c.dataType == type)
          return c.blankWhenZero ? std::string() : FormatNumber(0, c.displayFormat, options_.separators);
      return {};
    }
    case ComponentKind::kDBCalc: {
      // Without a calc callback, or when it gives no value, the DBCalc prints empty.
      const std::optional<double> v = data.calc ? data.calc(c) : std::nullopt;
      if (!v || (c.blankWhenZero && *v == 0)) return {};
      // An unformatted count prints as a whole number: 3.0 prints "3".
      if (c.calcType == CalcType::kCount && c.displayFormat.empty())
        return std::to_string(static_cast<int64_t>(*v));
      const FieldRef field = FieldOf(c, data.set);
      const FieldKind kind = field.field >= 0
                                 ? sets_[field.set].fields[static_cast<size_t>(field.field)].kind
                                 : FieldKind::kFloat;
      // A min, max or similar of a date field prints as a date. A count or sum of dates is a
      // number. A DBCalc without a field counts as a float.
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
      // Boolean fields are not typed as numbers. A double in a date or date-time field is typed as
      // a date.
      if (const auto* n = std::get_if<int64_t>(v); n && kind != FieldKind::kBoolean)
        typed(RunValue::Kind::kNumber, static_cast<double>(*n));
      else if (const auto* d = std::get_if<double>(v); d && kind != FieldKind::kBoolean)
        typed(kind == FieldKind::kDate || kind == FieldKind::kDateTime ? RunValue::Kind::kDate
                                                                        : RunValue::Kind::kNumber,
              *d);
      else if (const auto* t = std::get_if<DateTime>(v))
        typed(RunValue::Kind::kDate, t->value);
      std::string text = FormatFieldValue(*v, kind, c.displayFormat, options_.separators);
      // Only single-line DB texts take part in suppression; DB memos and rich texts never do.
      suppressible = c.suppressRepeatedValues && c.kind == ComponentKind::kDBText;
      // A data field holding RTF has its merge tags filled from the current records, like a
      // mail-merge rich text component.
      if (c.mailMerge && IsRtf(c, text)) return Merge(c, text, data);
      return text;
    }
    default:
      return {};
  }
}

// Font index and metrics are looked up once per component and cached. The line height is the
// rounded line spacing, plus the leading for memo kinds. Padding applies only inside a visible
// border.
LaidText BandRenderer::LayText(const Component& c, const std::string& text,
                                            const Rect& design) {
  LaidText t;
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
  // Character wrap wins over word wrap. Memo kinds wrap by word even without wordWrap.
  const WrapMode mode = c.charWrap                                ? WrapMode::kCharacter
                        : (c.wordWrap || IsMemoKind(c.kind)) ? WrapMode::kWord
                                                                  : WrapMode::kNone;
  // At least 1, so a border padding wider than the box still leaves a width to break against.
  const double inner = std::max<int32_t>(1, design.width - 2 * t.pad);
  if (const char32_t missing = measurer_.MissingCharacter(spec, text)) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(missing));
    notes_.Add(c, std::string("character ") + code +
                      " printed as an empty box: no installed font has it");
  }
  // column counts UTF-8 characters, not bytes, and restarts after a line break. "ab\tc" becomes
  // "ab  c", and a tab at column 0 becomes four spaces.
  if (text.find('\t') == std::string::npos) {
    t.lines = BreakLines(text, spec, inner, mode, measurer_);
  } else {
    // Tab stops every four spaces: fonts draw no tab, and a missing glyph would print.
    std::string expanded;
    size_t column = 0;
    for (size_t at = 0; at < text.size();) {
      const char ch = text[at];
      const size_t n = platform::Utf8CharLength(text, at);
      if (ch == '\t') {
        const size_t spaces = 4 - column % 4;
        expanded.append(spaces, ' ');
        column += spaces;
      } else {
        expanded.append(text, at, n);
        column = (ch == '\n' || ch == '\r') ? 0 : column + 1;
      }
      at += n;
    }
    t.lines = BreakLines(expanded, spec, inner, mode, measurer_);
  }
  // Only unwrapped, non-memo text shrinks or grows to its widest line plus padding. The alignment
  // edge stays put: with design left 1000, width 5000 and w 2000, right alignment gives left 4000
  // and centring gives left 2500.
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
  // A stretching memo is as high as its lines need, never lower than designed: 3 lines of 4000
  // with padding 500 need 13000.
  if (IsMemoKind(c.kind) && c.stretch) {
    const int32_t needed = static_cast<int32_t>(t.lines.size()) * t.lineHeight + 2 * t.pad;
    t.box.height = std::max(design.height, needed);
  }
  return t;
}

// RTF parts that cannot be printed are noted one by one. Runs are laid out in the padded width,
// and stretch only grows the box, never shrinks it.
LaidText BandRenderer::LayRichText(const Component& c, const std::string& rtf,
                                                const Rect& design) {
  LaidText t;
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

void BandRenderer::Lay(const Component& c, int32_t ox, int32_t oy, int parent,
                       const DataContext& data, std::vector<LaidComponent>& out) {
  const ComponentOverride* changed = data.printed ? data.printed->OverrideOf(c) : nullptr;
  // An OnPrint visibility change overrides the design; an invisible component adds nothing, not
  // even its region's children.
  if (!(changed && changed->visible ? *changed->visible : c.visible)) return;
  LaidComponent l;
  l.c = &c;
  l.parent = parent;
  l.box = {ox + c.left, oy + c.top, c.width, c.height};
  if (changed) ApplyOverride(*changed, ox, oy, l.box);
  // Taken after any handler resize, so shifts and stretching measure growth from the changed
  // height.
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
    // Subreports are not laid out here; they are only noted.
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
    // Only string values are taken as image bytes; other field values leave the image empty.
    case ComponentKind::kDBImage: {
      FieldKind kind = FieldKind::kBlob;
      if (const FieldValue* v = ValueOf(c, data, kind))
        if (const auto* s = std::get_if<std::string>(v)) l.value = *s;
      break;
    }
    // Checked when the field's value is a non-zero number; a value with no numeric reading leaves
    // it unchecked.
    case ComponentKind::kDBCheckBox: {
      FieldKind kind = FieldKind::kBoolean;
      if (const FieldValue* v = ValueOf(c, data, kind)) {
        const std::optional<double> n = NumericValue(*v);
        l.checked = n && *n != 0;
      }
      break;
    }
    // Only the box is kept: the text depends on the page and is laid out in Place.
    case ComponentKind::kSystemVariable:
      break;
    default:
      if (IsTextKind(c.kind)) {
        l.hasText = true;
        // A label's or memo's text is the same on every record: laid out once.
        const bool fixed = (c.kind == ComponentKind::kLabel || c.kind == ComponentKind::kMemo ||
                            (c.kind == ComponentKind::kRichText && !c.mailMerge)) &&
                           !changed && !c.handlers.Any();
        const auto cached = fixed ? fixedText_.find(&c) : fixedText_.end();
        std::string text;
        if (cached != fixedText_.end()) {
          l.text = cached->second;
          // The cache holds the layout at the design position, so a reuse only adds this band's
          // origin offset, such as the -yShift from Prepare.
          l.text.box.left += l.box.left - c.left;
          l.text.box.top += l.box.top - c.top;
        } else {
          RunValue value;
          // On the cached path text stays empty and suppressible false, which is fine since fixed
          // kinds never suppress.
          text = TextOf(c, data, l.suppressible, &value);
          // A handler's text is no longer the number or date it was formatted from.
          if (data.events && c.handlers.onGetText) {
            data.events->GetText(c, data, text);
            // The value is cleared so the printed run carries no number or date that no longer
            // matches its text.
            value = RunValue();
          }
          l.text = IsRtf(c, text) ? LayRichText(c, text, TextFrame(c, l.box))
                                  : LayText(c, text, TextFrame(c, l.box));
          l.text.value = value;
          if (fixed) {
            LaidText design = l.text;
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


// With handlers and no OnPrint state yet, BeforePrint runs once and Prepare recurses with its
// changes; the recursion is set printed, so it does not repeat.
PreparedBand BandRenderer::Prepare(const BandPart& part, const DataContext& data) {
  if (data.events && !data.printed) {
    const HandlerState printed = data.events->BeforePrint(part.components, data);
    DataContext withChanges = data;
    withChanges.printed = &printed;
    return Prepare(part, withChanges);
  }
  std::vector<LaidComponent> laid;
  // Top-level components get parent -1; yShift moves every component up by the same amount.
  for (const Component* c : part.components) Lay(*c, 0, -part.yShift, -1, data, laid);
  // Shifts must settle before the height is taken, and FollowParents needs that height, so these
  // three calls keep this order.
  SettleShifts(laid);
  PreparedBand band;
  band.height = BandHeight(laid, part);
  FollowParents(laid, part, band.height);

  // The first piece is always an item piece, so the background fill goes under everything else.
  band.pieces.emplace_back();
  // A clear background or a white one adds no fill.
  if (!part.background.clear && part.background.color != kWhite) {
    ShapeItem fill;
    fill.box = {0, 0, part.parentWidth, band.height};
    fill.filled = true;
    fill.fill = part.background.color;
    fill.outlined = false;
    band.pieces.back().items.emplace_back(fill);
  }
  for (LaidComponent& l : laid) {
    // FollowParents may have moved or resized the box, so the text frame is taken again from the
    // final box.
    if (l.hasText) l.text.box = TextFrame(*l.c, l.box);
    AddItems(l, band);
  }
  return band;
}

// items appends to the last piece while it is an item piece. After a system variable or
// suppressible piece it opens a new one, so later components stay above earlier ones.
void BandRenderer::AddItems(const LaidComponent& l, PreparedBand& band) {
  auto items = [&]() -> std::vector<PageItem>& {
    if (band.pieces.back().kind != Piece::Kind::kItems) band.pieces.emplace_back();
    return band.pieces.back().items;
  };
  auto add = [](std::vector<PageItem>& to, auto&& more) {
    for (auto& item : more) to.emplace_back(std::move(item));
  };
  const Component& c = *l.c;
  switch (c.kind) {
    case ComponentKind::kRegion:
    case ComponentKind::kShape:
      if (auto shape = ShapeItemOf(c, l.box)) items().emplace_back(*shape);
      break;
    case ComponentKind::kLine:
      add(items(), LineItems(c, l.box));
      break;
    case ComponentKind::kImage:
    case ComponentKind::kDBImage:
      if (auto picture = items_.PictureItem(c, c.kind == ComponentKind::kImage ? c.picture : l.value, l.box))
        items().emplace_back(*picture);
      break;
    case ComponentKind::kCheckBox:
    case ComponentKind::kDBCheckBox:
      add(items(), CheckBoxItems(c, l.checked, l.box));
      break;
    case ComponentKind::kBarCode:
    case ComponentKind::kDBBarCode:
      add(items(), items_.BarCodeItems(c, l.value, l.box));
      break;
    // The piece carries only the component and its box; Place formats and lays out its text.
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
      if (auto background = BackgroundItem(c, l.box)) items().emplace_back(*background);
      // Only the text runs go into the suppressible piece, so the background and borders still
      // print when a repeated value is skipped.
      if (l.suppressible) {
        Piece p;
        p.kind = Piece::Kind::kSuppressible;
        p.component = &c;
        p.value = l.value;
        add(p.items, TextRuns(c, l.text, l.box));
        band.pieces.push_back(std::move(p));
      } else {
        add(items(), TextRuns(c, l.text, l.box));
      }
      add(items(), BorderLines(c, l.box));
      break;
  }
}

// Item pieces pass straight through. Suppressible pieces are compared with the last value their
// component printed. System variable pieces are laid out from the page context here. With consume
// the items are moved out, so the band cannot be placed again.
void BandRenderer::Place(PreparedBand& band, bool consume, int32_t dx, int32_t dy,
                         const PageContext& page, SuppressState& suppress,
                         std::vector<PageItem>& out) {
  for (Piece& p : band.pieces) {
    switch (p.kind) {
      case Piece::Kind::kItems:
        break;
      case Piece::Kind::kSuppressible: {
        // The first value a component prints is always kept. For the values "A", "A", "B" it
        // prints A, skips the second A and prints B.
        auto [it, fresh] = suppress.last.emplace(p.component, p.value);
        if (!fresh && it->second == p.value) continue;
        it->second = p.value;
        break;
      }
      case Piece::Kind::kSystemVariable: {
        const Component& c = *p.component;
        const std::string text = SystemVariableText(c.varType, c.displayFormat, page);
        const LaidText t = LayText(c, text, TextFrame(c, p.box));
        // A turned text keeps its band box, as in Lay.
        const Rect& box = c.angle == 0 ? t.box : p.box;
        const size_t first = out.size();
        if (auto background = BackgroundItem(c, box)) out.emplace_back(*background);
        for (TextRun& run : TextRuns(c, t, box)) out.emplace_back(std::move(run));
        for (const LineItem& line : BorderLines(c, box)) out.emplace_back(line);
        // Only the items this piece appended are moved; earlier items were already moved by their
        // own pieces.
        for (size_t k = first; k < out.size(); ++k) MoveItem(out[k], dx, dy);
        // A system variable piece has no items of its own, so the item loop below is skipped.
        continue;
      }
    }
    for (PageItem& item : p.items) {
      if (consume)
        out.push_back(std::move(item));
      else
        out.push_back(item);
      MoveItem(out.back(), dx, dy);
    }
  }
}

}  // namespace engine
