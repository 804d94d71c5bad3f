/*
 * Turns the object tree read from a report template into a Report model. The first report object
 * found is read: its printer setup and report properties, its top-level bands, groups with their
 * header and footer bands, and the components inside each band, recursing into regions and child
 * reports. Every property is dispatched through LookupProp by scope to a typed reader that either
 * stores the value or leaves the field as it was and appends a note. Oversized lengths are clamped
 * to what a 10 m sheet holds, and impossible paper sizes and column counts are replaced after all
 * report properties are read. Code modules are attached only after every band exists.
 */
#include "engine/model/template_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "engine/model/code_module.h"
#include "engine/model/colors.h"
#include "engine/model/picture.h"
#include "engine/model/report_properties.h"
#include "platform/ascii.h"
#include "platform/code_pages.h"

namespace engine {
namespace {

constexpr int64_t kLongestLength = 10'000'000;  // µm: no sheet is longer than 10 m
constexpr int kLargestPoints = 28346;           // 10 m in points (1/72 inch)
constexpr int kLargestPixels = 37795;           // 10 m in pixels of 96 per inch
// Below this width or height, BuildReport replaces the paper with the default PrinterSetup paper.
constexpr int32_t kSmallestPaper = 10'000;      // µm
// BuildReport caps the column count at the printable width divided by this.
constexpr int32_t kNarrowestColumn = 5'000;     // µm

// Names an object in notes as its class followed by its name when it has one, e.g. "TppReport
// rpt"; an unnamed object gives the class alone.
std::string Label(const Object& o) {
  return o.className + (o.name.empty() ? std::string() : " " + o.name);
}

// Reads one report at a time into a Report, appending every problem to the notes vector it holds
// by reference, which must outlive the builder. Readers return false when the value has the wrong
// kind and then leave the target field untouched, so model defaults stand.
class Builder {
 public:
  explicit Builder(std::vector<engine::Note>& notes) : notes_(notes) {}

  void BuildReport(const Object& o, Report& r) {
    r.name = o.name;
    r.className = o.className;
    // Records whether the template wrote either paper dimension. Only when neither was written
    // does landscape turn the sheet, e.g. 210000 x 297000 µm becomes 297000 x 210000.
    bool widthSet = false, heightSet = false;
    for (const Property& p : o.properties) {
      const Prop prop = LookupProp(PropScope::kReport, p.name);
      if (prop == Prop::kPaperWidth) widthSet = true;
      if (prop == Prop::kPaperHeight) heightSet = true;
      ReportProperty(o, p, prop, r);
    }
    // Paper checks run after every report property is read, so the order of width, height and size
    // in the template does not matter. The fallback replaces name, size and both dimensions
    // together, and the flags are cleared so the replacement may still be turned for landscape.
    PrinterSetup& ps = r.printerSetup;
    // A sheet smaller than a centimetre is no paper (a size of 0 or less, or
    // a few µm): the default paper instead, noted.
    if (ps.paperWidth < kSmallestPaper || ps.paperHeight < kSmallestPaper) {
      const PrinterSetup fallback;
      Add(o.line, Label(o) + ": paper " + std::to_string(ps.paperWidth) + " x " +
                      std::to_string(ps.paperHeight) + " um is not a sheet; printed on " +
                      fallback.paperName);
      ps.paperName = fallback.paperName;
      ps.paperSize = fallback.paperSize;
      ps.paperWidth = fallback.paperWidth;
      ps.paperHeight = fallback.paperHeight;
      widthSet = heightSet = false;
    }
    // Columns narrower than half a centimetre hold nothing readable.
    const int64_t printable = int64_t{ps.paperWidth} - ps.marginLeft - ps.marginRight;
    // Example: 210000 µm paper with 6350 µm margins leaves 197300 µm, so 39 columns fit and
    // Columns = 50 becomes 39. A printable width of zero or less still allows one column.
    const auto fit = static_cast<int>(std::max<int64_t>(1, printable / kNarrowestColumn));
    if (r.columns > fit) {
      Add(o.line, Label(o) + ": Columns = " + std::to_string(r.columns) + ": " +
                      std::to_string(fit) + " columns fit the printable width; " +
                      std::to_string(fit) + " are printed");
      r.columns = fit;
    }
    // Without sizes the default paper turns with the orientation.
    if (ps.orientation == Orientation::kLandscape && !widthSet && !heightSet &&
        ps.paperWidth < ps.paperHeight)
      std::swap(ps.paperWidth, ps.paperHeight);
    // Bands, groups and their components, including nested child reports, are built here in
    // template order; group bands are indexed by their position in r.bands.
    for (const Object& child : o.children) ReportChild(child, r);
    // Handlers find their components once every band is built.
    for (const Object& child : o.children)
      if (platform::SameAscii(child.className, "TraCodeModule")) AttachCodeModule(child, r, notes_);
  }

 private:
  void Add(int line, std::string text) { notes_.push_back({line, std::move(text)}); }

  // Notes a property the builder does not read; an event property whose value is an identifier is
  // reported as a handler that is not run.
  void Unused(const Object& o, const Property& p) {
    if (IsEventName(p.name) && p.value.kind == ValueKind::kIdent)
      Add(p.line, Label(o) + ": event handler " + p.name + " = " + p.value.text + " is not run");
    else
      Add(p.line, Label(o) + ": property " + p.name + " is not used");
  }

  // An identifier of two: `on` sets `out`, `off` clears it.
  void Switch(const Object& o, const Property& p, const char* on, const char* off, bool& out) {
    // Any other value, including a string spelling the same word, leaves out unchanged and notes
    // the two accepted identifiers, off first.
    if (p.value.kind == ValueKind::kIdent && platform::SameAscii(p.value.text, on))
      out = true;
    else if (p.value.kind == ValueKind::kIdent && platform::SameAscii(p.value.text, off))
      out = false;
    else
      Wrong(o, p, (std::string(off) + " or " + on).c_str());
  }

  void Wrong(const Object& o, const Property& p, const char* expected) {
    Add(p.line, Label(o) + ": " + p.name + " is not " + expected + "; the default stays");
  }

  // Only integer literals qualify; a float such as 2.5 is refused rather than rounded.
  bool Int(const Object& o, const Property& p, int64_t& out) {
    if (p.value.kind == ValueKind::kInteger) {
      out = p.value.integer;
      return true;
    }
    Wrong(o, p, "a whole number");
    return false;
  }
  bool Int32(const Object& o, const Property& p, int32_t& out) {
    int64_t v = 0;
    if (!Int(o, p, v)) return false;
    // Out-of-range values are refused, not clamped, so the field is left as it was.
    if (v < INT32_MIN || v > INT32_MAX) {
      Wrong(o, p, "a length in range");
      return false;
    }
    out = static_cast<int32_t>(v);
    return true;
  }
  // What a sheet can hold: a larger value is taken at the limit and noted,
  // so that the sums and products of the layout stay far from overflowing.
  template <typename T>
  T Clamped(const Object& o, const Property& p, T v, T limit) {
    // Values inside [-limit, limit] pass silently; beyond it the sign picks the bound, e.g. a
    // length of -12000000 µm becomes -10000000 with a note.
    if (v >= -limit && v <= limit) return v;
    const T taken = v < 0 ? -limit : limit;
    Add(p.line, Label(o) + ": " + p.name + " = " + DescribeValue(p.value) +
                     " is more than any sheet holds; taken as " +
                     std::to_string(static_cast<int64_t>(taken)));
    return taken;
  }
  bool Length(const Object& o, const Property& p, int32_t& out) {
    int64_t v = 0;
    if (!Int(o, p, v)) return false;
    // The narrowing cast is exact because the clamp keeps the value within ±10 m in µm, well
    // inside int32.
    out = static_cast<int32_t>(Clamped<int64_t>(o, p, v, kLongestLength));
    return true;
  }
  bool Bounded(const Object& o, const Property& p, int& out, int limit) {
    int64_t v = 0;
    if (!Int(o, p, v)) return false;
    out = static_cast<int>(Clamped<int64_t>(o, p, v, limit));
    return true;
  }
  bool Bounded(const Object& o, const Property& p, double& out, int limit) {
    double v = 0;
    if (!Number(o, p, v)) return false;
    // NaN fails both comparisons in Clamped and would be taken as the positive limit; it is read
    // as 0 instead, without a note.
    out = std::isnan(v) ? 0.0 : Clamped<double>(o, p, v, limit);
    return true;
  }
  // Like Int32, this rejects out-of-range integers instead of clamping them.
  bool SmallInt(const Object& o, const Property& p, int& out) {
    int32_t v = 0;
    if (!Int32(o, p, v)) return false;
    out = v;
    return true;
  }
  // Integer literals count as numbers too, read through the value's number field.
  bool Number(const Object& o, const Property& p, double& out) {
    if (p.value.kind == ValueKind::kInteger || p.value.kind == ValueKind::kFloat) {
      out = p.value.number;
      return true;
    }
    Wrong(o, p, "a number");
    return false;
  }
  // Only the identifiers True and False are accepted; 1 or 0 leave the field as it was.
  bool Bool(const Object& o, const Property& p, bool& out) {
    if (p.value.kind == ValueKind::kIdent) {
      if (platform::SameAscii(p.value.text, "True")) {
        out = true;
        return true;
      }
      if (platform::SameAscii(p.value.text, "False")) {
        out = false;
        return true;
      }
    }
    Wrong(o, p, "True or False");
    return false;
  }
  bool Text(const Object& o, const Property& p, std::string& out) {
    if (p.value.kind == ValueKind::kString) {
      out = p.value.text;
      return true;
    }
    Wrong(o, p, "a string");
    return false;
  }
  // A reference to another component: an identifier, possibly dotted.
  bool Ident(const Object& o, const Property& p, std::string& out) {
    if (p.value.kind == ValueKind::kIdent) {
      out = p.value.text;
      return true;
    }
    Wrong(o, p, "a name");
    return false;
  }
  // An integer goes through ColorFromNumber; an identifier must be a name ColorFromName knows,
  // otherwise the field keeps its value and a note is added.
  bool ColorValue(const Object& o, const Property& p, Color& out) {
    if (p.value.kind == ValueKind::kInteger) {
      out = ColorFromNumber(p.value.integer);
      return true;
    }
    if (p.value.kind == ValueKind::kIdent) {
      if (auto c = ColorFromName(p.value.text)) {
        out = *c;
        return true;
      }
    }
    Wrong(o, p, "a colour");
    return false;
  }
  // Unlike the other readers, a wrong kind and an unknown identifier give the same note, which
  // quotes the value through DescribeValue.
  template <typename E, size_t N>
  bool Enum(const Object& o, const Property& p, const EnumName<E> (&names)[N], E& out) {
    if (p.value.kind == ValueKind::kIdent) {
      if (auto v = FindEnum(names, p.value.text)) {
        out = *v;
        return true;
      }
    }
    Add(p.line, Label(o) + ": " + p.name + " = " + DescribeValue(p.value) +
                     " is not known; the default stays");
    return false;
  }
  // A value that is not a list keeps the previous contents; a list replaces them. Each non-string
  // item is dropped with a note on its own line, so the result can be shorter than the list.
  bool Strings(const Object& o, const Property& p, std::vector<std::string>& out) {
    if (p.value.kind != ValueKind::kList) {
      Wrong(o, p, "a list of strings");
      return false;
    }
    out.clear();
    for (const Value& v : p.value.list) {
      if (v.kind == ValueKind::kString) {
        out.push_back(v.text);
      } else {
        Add(v.line, Label(o) + ": an item of " + p.name + " is not a string; it is left out");
      }
    }
    return true;
  }

  // Renders a value for notes: identifiers and integers as written, floats via %g (1e+07 for ten
  // million), and strings only as "a string", so their text never appears in a note.
  static std::string DescribeValue(const Value& v) {
    switch (v.kind) {
      case ValueKind::kIdent: return v.text;
      case ValueKind::kInteger: return std::to_string(v.integer);
      case ValueKind::kFloat: {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v.number);
        return text;
      }
      case ValueKind::kString: return "a string";
      default: return "a value of another kind";
    }
  }

  void ReportProperty(const Object& o, const Property& p, Prop prop, Report& r) {
    PrinterSetup& ps = r.printerSetup;
    switch (prop) {
      case Prop::kIgnore: return;
      case Prop::kPaperName: Text(o, p, ps.paperName); return;
      case Prop::kPaperSize: SmallInt(o, p, ps.paperSize); return;
      case Prop::kPaperWidth: Length(o, p, ps.paperWidth); return;
      case Prop::kPaperHeight: Length(o, p, ps.paperHeight); return;
      case Prop::kOrientation:
        // Same two-identifier rule as Switch, spelled out because the target is an enum rather
        // than a bool.
        if (p.value.kind == ValueKind::kIdent && platform::SameAscii(p.value.text, "poLandscape"))
          ps.orientation = Orientation::kLandscape;
        else if (p.value.kind == ValueKind::kIdent && platform::SameAscii(p.value.text, "poPortrait"))
          ps.orientation = Orientation::kPortrait;
        else
          Wrong(o, p, "poPortrait or poLandscape");
        return;
      case Prop::kMarginLeft: Length(o, p, ps.marginLeft); return;
      case Prop::kMarginTop: Length(o, p, ps.marginTop); return;
      case Prop::kMarginRight: Length(o, p, ps.marginRight); return;
      case Prop::kMarginBottom: Length(o, p, ps.marginBottom); return;
      case Prop::kDocumentName: Text(o, p, ps.documentName); return;
      case Prop::kPrinterName: Text(o, p, ps.printerName); return;
      case Prop::kBinName: Text(o, p, ps.binName); return;
      case Prop::kCopies: SmallInt(o, p, ps.copies); return;
      case Prop::kDuplex: Ident(o, p, ps.duplex); return;
      case Prop::kUnits: Enum(o, p, kUnitNames, r.units); return;
      // The check looks at the object's properties as a whole, so the outcome does not depend on
      // which of the two comes first.
      case Prop::kDataPipeline:
        // The name of the pipeline wins when both are written.
        if (!o.Find("DataPipelineName")) Ident(o, p, r.dataPipelineName);
        return;
      case Prop::kDataPipelineName: Text(o, p, r.dataPipelineName); return;
      case Prop::kColumns: SmallInt(o, p, r.columns); return;
      case Prop::kColumnWidth: Length(o, p, r.columnWidth); return;
      // Each item must be a whole decimal string: strtol must consume it all, so "12a" and "" are
      // left out, and an item of 12000000 is clamped to 10000000 with a note. Earlier positions
      // are replaced only when the property is a list.
      case Prop::kColumnPositions: {
        std::vector<std::string> items;
        if (!Strings(o, p, items)) return;
        r.columnPositions.clear();
        for (const std::string& s : items) {
          char* end = nullptr;
          const long v = std::strtol(s.c_str(), &end, 10);
          if (s.empty() || *end || v < INT32_MIN || v > INT32_MAX)
            Add(p.line, Label(o) + ": column position '" + s + "' is not a length; left out");
          else
            r.columnPositions.push_back(static_cast<int32_t>(Clamped(o, p, v, kLongestLength)));
        }
        return;
      }
      case Prop::kPassSetting: Switch(o, p, "psTwoPass", "psOnePass", r.twoPass); return;
      case Prop::kOutlineEnabled: Bool(o, p, r.outlineEnabled); return;
      default: Unused(o, p); return;
    }
  }

  // Sorts a report child: plain bands belong to no group (-1), group bands count only inside a
  // TppGroup, and non-printing classes are passed over without a note.
  void ReportChild(const Object& child, Report& r) {
    if (auto kind = BandKindOfClass(child.className)) {
      if (*kind == BandKind::kGroupHeader || *kind == BandKind::kGroupFooter) {
        Add(child.line, Label(child) + ": a group band outside a group is skipped");
        return;
      }
      r.bands.push_back(BuildBand(child, *kind, -1));
      return;
    }
    if (platform::SameAscii(child.className, "TppGroup")) {
      BuildGroup(child, r);
      return;
    }
    // Designer layers and report parameters print nothing; code modules
    // are read once the bands are built.
    if (platform::SameAscii(child.className, "TraCodeModule") ||
        platform::SameAscii(child.className, "TppDesignLayers") ||
        platform::SameAscii(child.className, "TppParameterList"))
      return;
    Add(child.line, "unknown class " + Label(child) + " is skipped");
  }

  // The group's index is its position in r.groups before the push, and its bands record that
  // index; header and footer slots hold indices into r.bands.
  void BuildGroup(const Object& o, Report& r) {
    Group g;
    g.name = o.name;
    const int index = static_cast<int>(r.groups.size());
    for (const Property& p : o.properties) {
      switch (LookupProp(PropScope::kGroup, p.name)) {
        case Prop::kIgnore: break;
        case Prop::kBreakName: Text(o, p, g.breakName); break;
        case Prop::kBreakType:
          if (p.value.kind == ValueKind::kIdent && platform::SameAscii(p.value.text, "btCustomField"))
            g.customField = true;
          else if (p.value.kind == ValueKind::kIdent && platform::SameAscii(p.value.text, "btDataField"))
            g.customField = false;
          else
            Wrong(o, p, "btDataField or btCustomField");
          break;
        case Prop::kKeepTogether: Bool(o, p, g.keepTogether); break;
        case Prop::kNewPage: Bool(o, p, g.newPage); break;
        case Prop::kReprintOnSubsequentPage: Bool(o, p, g.reprintOnSubsequentPage); break;
        case Prop::kResetPageNo: Bool(o, p, g.resetPageNo); break;
        case Prop::kNewPageThreshold: Length(o, p, g.newPageThreshold); break;
        default: Unused(o, p); break;
      }
    }
    // Pushed before the bands are built so the slot references below point into r.groups. Only
    // BuildBand runs between taking a slot and writing it, and it touches no group of this report.
    r.groups.push_back(g);
    for (const Object& child : o.children) {
      const auto kind = BandKindOfClass(child.className);
      // An unknown class gives an empty optional, which equals neither kind, so it falls to the
      // skipped branch.
      if (kind == BandKind::kGroupHeader || kind == BandKind::kGroupFooter) {
        int& slot = *kind == BandKind::kGroupHeader ? r.groups[static_cast<size_t>(index)].headerBand
                                                    : r.groups[static_cast<size_t>(index)].footerBand;
        if (slot >= 0) {
          Add(child.line, Label(child) + ": a second band of the same kind in the group is skipped");
          continue;
        }
        // The slot takes the index the band is about to have. A second header or footer is
        // refused, so the first one stays in place.
        slot = static_cast<int>(r.bands.size());
        r.bands.push_back(BuildBand(child, *kind, index));
      } else {
        Add(child.line, Label(child) + ": only group bands belong in a group; skipped");
      }
    }
  }

  // Builds one band, tagging it with its group index or -1. Components that fail to build are left
  // out; the rest keep template order.
  Band BuildBand(const Object& o, BandKind kind, int group) {
    Band b;
    b.kind = kind;
    b.name = o.name;
    b.group = group;
    for (const Property& p : o.properties) {
      switch (LookupProp(PropScope::kBand, p.name)) {
        case Prop::kIgnore: break;
        case Prop::kHeight: Length(o, p, b.height); break;
        case Prop::kPrintHeight: Switch(o, p, "phDynamic", "phStatic", b.dynamicHeight); break;
        case Prop::kColumnTraversal:
          Switch(o, p, "ctLeftToRight", "ctTopToBottom", b.columnsAcross);
          break;
        case Prop::kVisible: Bool(o, p, b.visible); break;
        case Prop::kBottomOffset: Length(o, p, b.bottomOffset); break;
        case Prop::kPrintOnFirstPage: Bool(o, p, b.printOnFirstPage); break;
        case Prop::kPrintOnLastPage: Bool(o, p, b.printOnLastPage); break;
        case Prop::kNewPage: Bool(o, p, b.newPage); break;
        case Prop::kBackgroundColor: ColorValue(o, p, b.background.color); break;
        case Prop::kBackgroundStyle: BrushStyle(o, p, b.background); break;
        default: Unused(o, p); break;
      }
    }
    for (const Object& child : o.children) {
      Component c;
      if (BuildComponent(child, kind, c)) b.components.push_back(std::move(c));
    }
    return b;
  }

  // Only bs-prefixed identifiers are brush styles: bsClear makes the brush clear, bsSolid makes it
  // solid, and any other bs style is painted solid with a note.
  void BrushStyle(const Object& o, const Property& p, Brush& brush) {
    if (p.value.kind != ValueKind::kIdent || !platform::StartsWithAscii(p.value.text, "bs")) {
      Wrong(o, p, "a brush style");
      return;
    }
    brush.clear = platform::SameAscii(p.value.text, "bsClear");
    if (!brush.clear && !platform::SameAscii(p.value.text, "bsSolid"))
      Add(p.line, Label(o) + ": hatched brush " + p.value.text + " is drawn solid");
  }

  // False for a class that is not a component of ours (noted).
  bool BuildComponent(const Object& o, BandKind band, Component& c) {
    // Unknown classes are noted, and the caller skips them together with everything inside them.
    const auto kind = ComponentKindOfClass(o.className);
    if (!kind) {
      Add(o.line, "unknown class " + Label(o) + " is skipped");
      return false;
    }
    c.kind = *kind;
    c.className = o.className;
    c.name = o.name;
    c.line = o.line;
    // Labels and both variable kinds default to auto-sizing before the properties are read, so an
    // explicit AutoSize = False still overrides it.
    switch (c.kind) {
      case ComponentKind::kLabel:
      case ComponentKind::kSystemVariable:
      case ComponentKind::kVariable:
        c.autoSize = true;
        break;
      default:
        break;
    }
    // Properties are applied in template order, so a later duplicate overwrites an earlier one.
    for (const Property& p : o.properties) ComponentProperty(o, p, band, c);

    for (const Object& child : o.children) {
      // Only regions nest components and only subreports hold a report. Each subreport keeps its
      // first TppChildReport, built recursively with this builder, so its notes join the same
      // list.
      if (c.kind == ComponentKind::kRegion) {
        Component inner;
        if (BuildComponent(child, band, inner)) c.children.push_back(std::move(inner));
      } else if (c.kind == ComponentKind::kSubReport &&
                 platform::SameAscii(child.className, "TppChildReport")) {
        if (c.subReport) {
          Add(child.line, Label(child) + ": a second child report is skipped");
          continue;
        }
        c.subReport = std::make_shared<Report>();
        BuildReport(child, *c.subReport);
      } else {
        Add(child.line, Label(child) + " inside " + Label(o) + " is skipped");
      }
    }
    return true;
  }

  bool IsImage(const Component& c) const {
    return c.kind == ComponentKind::kImage || c.kind == ComponentKind::kDBImage;
  }

  void ComponentProperty(const Object& o, const Property& p, BandKind band, Component& c) {
    switch (LookupProp(PropScope::kComponent, p.name)) {
      case Prop::kIgnore: return;
      case Prop::kUserName: Text(o, p, c.userName); return;
      case Prop::kCalcOrder: SmallInt(o, p, c.calcOrder); return;
      case Prop::kResetType: Ident(o, p, c.resetType); return;
      case Prop::kLeft: Length(o, p, c.left); return;
      case Prop::kTop: Length(o, p, c.top); return;
      case Prop::kWidth: Length(o, p, c.width); return;
      case Prop::kHeight: Length(o, p, c.height); return;
      case Prop::kVisible: Bool(o, p, c.visible); return;
      case Prop::kCaption: Text(o, p, c.caption); return;
      case Prop::kLines: Strings(o, p, c.lines); return;
      case Prop::kDataField: Text(o, p, c.dataField); return;
      // As at report level, a DataPipelineName anywhere on the object overrides this identifier.
      case Prop::kDataPipeline:
        if (!o.Find("DataPipelineName")) Ident(o, p, c.dataPipeline);
        return;
      case Prop::kDataPipelineName: Text(o, p, c.dataPipeline); return;
      case Prop::kDisplayFormat:
        // When the text is over the limit, keep starts at the first byte dropped and moves back
        // over UTF-8 continuation bytes (10xxxxxx). The cut then falls before a character's lead
        // byte, and no partial character remains.
        if (Text(o, p, c.displayFormat) && c.displayFormat.size() > kMaxDisplayFormatLength) {
          size_t keep = kMaxDisplayFormatLength;
          while (keep > 0 && (static_cast<unsigned char>(c.displayFormat[keep]) & 0xC0) == 0x80)
            --keep;  // not inside a UTF-8 character
          c.displayFormat.resize(keep);
          Add(p.line, Label(o) + ": DisplayFormat is longer than " +
                           std::to_string(kMaxDisplayFormatLength) + " bytes; the rest is ignored");
        }
        return;
      case Prop::kBlankWhenZero: Bool(o, p, c.blankWhenZero); return;
      case Prop::kSuppressRepeatedValues: Bool(o, p, c.suppressRepeatedValues); return;
      // The same Stretch property fills a different field for images, which is why kind is set
      // before any property is applied.
      case Prop::kStretch: Bool(o, p, IsImage(c) ? c.stretchImage : c.stretch); return;
      case Prop::kRemoveEmptyLines: Bool(o, p, c.removeEmptyLines); return;
      case Prop::kMailMerge: Bool(o, p, c.mailMerge); return;
      case Prop::kLeading: Length(o, p, c.leading); return;
      case Prop::kVarType: Enum(o, p, kVarTypes, c.varType); return;
      case Prop::kDBCalcType: Enum(o, p, kCalcTypes, c.calcType); return;
      case Prop::kResetGroup: Ident(o, p, c.resetGroup); return;
      case Prop::kDataType: Ident(o, p, c.dataType); return;
      case Prop::kShape: Enum(o, p, kShapes, c.shape); return;
      case Prop::kPenColor: ColorValue(o, p, c.pen.color); return;
      case Prop::kPenStyle: Enum(o, p, kPenStyles, c.pen.style); return;
      // Pen width is a pixel count, bounded by 10 m of 96-per-inch pixels.
      case Prop::kPenWidth: Bounded(o, p, c.pen.width, kLargestPixels); return;
      case Prop::kBrushColor: ColorValue(o, p, c.brush.color); return;
      case Prop::kBrushStyle: BrushStyle(o, p, c.brush); return;
      case Prop::kPosition: Enum(o, p, kLinePositions, c.position); return;
      case Prop::kWeight: Bounded(o, p, c.weight, kLargestPoints); return;
      case Prop::kLineStyle: Switch(o, p, "lsDouble", "lsSingle", c.doubleLine); return;
      case Prop::kPictureData: {
        if (p.value.kind != ValueKind::kBinary) {
          Wrong(o, p, "binary data");
          return;
        }
        DecodedPicture picture = DecodePictureData(p.value.text);
        if (picture.bytes.empty())
          Add(p.line, Label(o) + ": " + picture.problem + "; no picture is drawn");
        c.picture = std::move(picture.bytes);
        return;
      }
      case Prop::kMaintainAspectRatio: Bool(o, p, c.maintainAspectRatio); return;
      case Prop::kCenter: Bool(o, p, c.center); return;
      case Prop::kRichText: Text(o, p, c.richText); return;
      case Prop::kShiftWithParent: Bool(o, p, c.shiftWithParent); return;
      case Prop::kStretchWithParent: Bool(o, p, c.stretchWithParent); return;
      case Prop::kParentWidth: Bool(o, p, c.parentWidth); return;
      case Prop::kParentHeight: Bool(o, p, c.parentHeight); return;
      case Prop::kFontName: Text(o, p, c.font.name); return;
      case Prop::kFontSize: Bounded(o, p, c.font.size, kLargestPoints); return;
      case Prop::kFontHeight: {
        // Pixels at 96 per inch, negative for the character height; the size
        // written beside it wins.
        int height = 0;
        // Example: Font.Height = -13 gives 13 × 72 / 96 = 9.75, rounded to size 10. A height of 0
        // changes nothing, and any Font.Size on the object wins regardless of order.
        if (Bounded(o, p, height, kLargestPixels) && !o.Find("Font.Size") && height != 0)
          c.font.size = static_cast<int>(std::lround(std::abs(height) * 72.0 / 96.0));
        return;
      }
      case Prop::kFontStyle:
        if (p.value.kind != ValueKind::kSet) {
          Wrong(o, p, "a set of font styles");
          return;
        }
        // A set replaces all four style flags: styles missing from it are cleared, and unknown
        // members are noted one by one.
        c.font.bold = c.font.italic = c.font.underline = c.font.strikeOut = false;
        for (const std::string& s : p.value.set) {
          if (platform::SameAscii(s, "fsBold")) c.font.bold = true;
          else if (platform::SameAscii(s, "fsItalic")) c.font.italic = true;
          else if (platform::SameAscii(s, "fsUnderline")) c.font.underline = true;
          else if (platform::SameAscii(s, "fsStrikeOut")) c.font.strikeOut = true;
          else Add(p.line, Label(o) + ": font style " + s + " is not known");
        }
        return;
      case Prop::kFontColor: ColorValue(o, p, c.font.color); return;
      case Prop::kFontCharset:
        if (p.value.kind == ValueKind::kInteger) {
          // Integers keep only their low byte, e.g. 0x1EE becomes 0xEE (238).
          c.font.charset = static_cast<int>(p.value.integer & 0xFF);
        } else if (p.value.kind == ValueKind::kIdent) {
          if (auto cs = platform::CharsetFromName(p.value.text))
            c.font.charset = *cs;
          else
            Wrong(o, p, "a character set");
        } else {
          Wrong(o, p, "a character set");
        }
        // Runs whatever the outcome above, using the charset the font now has.
        NoteInexactCodePage(o, c.font.charset);
        return;
      case Prop::kTextAlignment: Enum(o, p, kTextAlignments, c.alignment); return;
      case Prop::kAlignment: Enum(o, p, kAlignments, c.alignment); return;
      case Prop::kAlignHorizontal: Enum(o, p, kHorizontalAligns, c.alignment); return;
      case Prop::kVerticalAlignment: Enum(o, p, kVerticalAligns, c.verticalAlignment); return;
      case Prop::kTransparent: Bool(o, p, c.transparent); return;
      case Prop::kColor: ColorValue(o, p, c.color); return;
      case Prop::kAutoSize: Bool(o, p, c.autoSize); return;
      case Prop::kWordWrap: Bool(o, p, c.wordWrap); return;
      case Prop::kCharWrap: Bool(o, p, c.charWrap); return;
      case Prop::kAngle: {
        int64_t degrees = 0;
        // Normalised to 0–359 even for negatives: -90 gives (-90 + 360) % 360 = 270, and 450 gives
        // 90.
        if (Int(o, p, degrees)) c.angle = static_cast<int>((degrees % 360 + 360) % 360);
        return;
      }
      case Prop::kRotatedOriginLeft:
        // Length is called first so the value is always read. The flag then stays set if either
        // origin coordinate was read successfully, in either order.
        c.rotatedOrigin = Length(o, p, c.rotatedOriginLeft) || c.rotatedOrigin;
        return;
      case Prop::kRotatedOriginTop:
        c.rotatedOrigin = Length(o, p, c.rotatedOriginTop) || c.rotatedOrigin;
        return;
      case Prop::kBorderVisible: Bool(o, p, c.border.visible); return;
      case Prop::kBorderPositions:
        if (p.value.kind != ValueKind::kSet) {
          Wrong(o, p, "a set of border positions");
          return;
        }
        // Like font styles, the set replaces all four sides.
        c.border.left = c.border.top = c.border.right = c.border.bottom = false;
        for (const std::string& s : p.value.set) {
          if (platform::SameAscii(s, "bpLeft")) c.border.left = true;
          else if (platform::SameAscii(s, "bpTop")) c.border.top = true;
          else if (platform::SameAscii(s, "bpRight")) c.border.right = true;
          else if (platform::SameAscii(s, "bpBottom")) c.border.bottom = true;
          else Add(p.line, Label(o) + ": border position " + s + " is not known");
        }
        return;
      case Prop::kBorderColor: ColorValue(o, p, c.border.color); return;
      case Prop::kBorderStyle: Enum(o, p, kPenStyles, c.border.style); return;
      case Prop::kBorderWeight: Bounded(o, p, c.border.weight, kLargestPoints); return;
      case Prop::kBorderPadding: Length(o, p, c.border.padding); return;
      case Prop::kBarCodeType: Ident(o, p, c.barCodeType); return;
      case Prop::kBarColor: ColorValue(o, p, c.barColor); return;
      case Prop::kBarWidth: Length(o, p, c.barWidth); return;
      case Prop::kWideBarRatio: Int32(o, p, c.wideBarRatio); return;
      case Prop::kPrintHumanReadable: Bool(o, p, c.printHumanReadable); return;
      case Prop::kBarData: Text(o, p, c.barData); return;
      case Prop::kBarOrientation: Ident(o, p, c.barOrientation); return;
      case Prop::kParentPrinterSetup: Bool(o, p, c.parentPrinterSetup); return;
      case Prop::kNewPrintJob: Bool(o, p, c.newPrintJob); return;
      case Prop::kTraverseAllData: Bool(o, p, c.traverseAllData); return;
      case Prop::kShiftRelativeTo: Ident(o, p, c.shiftRelativeTo); return;
      case Prop::kReprintOnSubsequent: Bool(o, p, c.reprintOnSubsequent); return;
      case Prop::kForceJustifyLastLine: Bool(o, p, c.forceJustifyLastLine); return;
      // Shares the alignment field with the text alignment properties; whichever is written last
      // wins.
      case Prop::kAlignBarCode: Enum(o, p, kHorizontalAligns, c.alignment); return;
      case Prop::kAnchors:
        if (p.value.kind != ValueKind::kSet) {
          Wrong(o, p, "a set of anchors");
          return;
        }
        c.anchorLeft = c.anchorTop = c.anchorRight = c.anchorBottom = false;
        for (const std::string& s : p.value.set) {
          if (platform::SameAscii(s, "atLeft")) c.anchorLeft = true;
          else if (platform::SameAscii(s, "atTop")) c.anchorTop = true;
          else if (platform::SameAscii(s, "atRight")) c.anchorRight = true;
          else if (platform::SameAscii(s, "atBottom")) c.anchorBottom = true;
          else Add(p.line, Label(o) + ": anchor " + s + " is not known");
        }
        return;
      case Prop::kBandType: {
        // The band a component sits in decides; a disagreeing BandType is only noted.
        int64_t bandType = 0;
        // A BandType that is not an integer is noted by Int and nothing more.
        if (!Int(o, p, bandType)) return;
        const auto named = BandKindOfBandType(bandType);
        // Compared with the band that actually contains the component; a mismatch is noted but
        // changes nothing.
        if (named != band)
          Add(p.line, Label(o) + ": BandType " + std::to_string(bandType) +
                           " does not name the band it sits in");
        return;
      }
      case Prop::kGroupNo: {
        // Read only so that a non-integer value is noted; the number itself is not kept.
        int64_t groupNo = 0;
        Int(o, p, groupNo);
        return;
      }
      default:
        // OnCalc is the one event whose handler name is stored on the component; it still passes
        // to Unused, like any other unmatched property.
        if (IsEventName(p.name) && p.value.kind == ValueKind::kIdent &&
            platform::SameAscii(p.name, "OnCalc"))
          c.onCalc = p.value.text;
        Unused(o, p);
        return;
    }
  }

  // Adds at most one note per component, only when the charset maps to a code page inexactly and
  // the object has a string property with a nonzero code page.
  void NoteInexactCodePage(const Object& o, int charset) {
    bool exact = true;
    platform::CodePageOfCharset(charset, &exact);
    if (exact) return;
    for (const Property& p : o.properties)
      if (p.value.kind == ValueKind::kString && p.value.codePage != 0) {
        Add(p.line, Label(o) + ": 8-bit text in character set " + std::to_string(charset) +
                         " is read as Windows-1252");
        return;
      }
  }

  std::vector<engine::Note>& notes_;
};

// Both top-level and child report classes count as reports when searching the tree.
bool IsReportClass(std::string_view className) {
  return platform::SameAscii(className, "TppReport") || platform::SameAscii(className, "TppChildReport");
}

// Depth-first, parent before children: the root itself, then each child subtree in order, so the
// first report in template order is returned.
const Object* FindReport(const Object& o) {
  if (IsReportClass(o.className)) return &o;
  for (const Object& child : o.children)
    if (const Object* r = FindReport(child)) return r;
  return nullptr;
}

}  // namespace

Template BuildReport(const Object& root) {
  Template t;
  const Object* report = FindReport(root);
  if (!report) {
    t.notes.push_back({root.line, "no report object (TppReport) in the template; an empty report"});
    return t;
  }
  // Notes when the report is nested inside another object, since everything outside it is ignored.
  if (report != &root)
    t.notes.push_back({report->line, "the report " + Label(*report) + " inside " + Label(root) +
                                         " is read; the rest is skipped"});
  // An inherited report is still built, from what the file itself sets.
  if (report->kind == ObjectKind::kInherited)
    t.notes.push_back({report->line,
                       "the report inherits from a form that is not in the file; what that form "
                       "sets is taken at the engine's defaults"});
  // The builder appends directly to the template's notes, so the notes added above come first.
  Builder builder(t.notes);
  builder.BuildReport(*report, t.report);
  return t;
}

}  // namespace engine
