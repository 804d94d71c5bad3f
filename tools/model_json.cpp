/*
 * Turns a loaded report model into ordered JSON. ReportToJson writes the page setup, bands and
 * groups, and each band's components go through ComponentJson. ComponentJson recurses into child
 * components and, through ReportToJson again, into any subreport, so nesting in the model becomes
 * nesting in the JSON. Enum values become fixed names through switch helpers that return "?" when
 * no case matches, and colours become #RRGGBB strings. ordered_json keeps keys in insertion order,
 * so output field order follows the code.
 */
#include "tools/model_json.h"

#include <cstdio>

namespace rtm {
namespace {

using nlohmann::ordered_json;
using namespace engine;

// Formats each channel as two uppercase hex digits after '#', e.g. red 255, green 128, blue 0
// gives "#FF8000". The seven characters and NUL fit buf.
std::string Hex(Color c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", Red(c), Green(c), Blue(c));
  return buf;
}

// Each name helper maps its listed enumerators to fixed strings. The final return is reached only
// for a value outside the listed cases, such as one cast from a stray integer. A new enumerator
// needs its own case, or it prints as "?".
const char* PenStyleName(PenStyle s) {
  switch (s) {
    case PenStyle::kSolid: return "solid";
    case PenStyle::kDash: return "dash";
    case PenStyle::kDot: return "dot";
    case PenStyle::kDashDot: return "dashDot";
    case PenStyle::kDashDotDot: return "dashDotDot";
    case PenStyle::kClear: return "clear";
  }
  return "?";
}

const char* HAlignName(HAlign a) {
  switch (a) {
    case HAlign::kLeft: return "left";
    case HAlign::kCenter: return "center";
    case HAlign::kRight: return "right";
    case HAlign::kJustify: return "justify";
  }
  return "?";
}

const char* VAlignName(VAlign a) {
  switch (a) {
    case VAlign::kTop: return "top";
    case VAlign::kCenter: return "center";
    case VAlign::kBottom: return "bottom";
  }
  return "?";
}

const char* VarTypeName(SystemVarType t) {
  switch (t) {
    case SystemVarType::kPrintDateTime: return "printDateTime";
    case SystemVarType::kDate: return "date";
    case SystemVarType::kTime: return "time";
    case SystemVarType::kDateTime: return "dateTime";
    case SystemVarType::kPageNo: return "pageNo";
    case SystemVarType::kPageCount: return "pageCount";
    case SystemVarType::kPageSet: return "pageSet";
    case SystemVarType::kPageSetDesc: return "pageSetDesc";
    case SystemVarType::kDocumentName: return "documentName";
  }
  return "?";
}

const char* CalcTypeName(CalcType t) {
  switch (t) {
    case CalcType::kSum: return "sum";
    case CalcType::kCount: return "count";
    case CalcType::kMin: return "min";
    case CalcType::kMax: return "max";
    case CalcType::kAverage: return "average";
  }
  return "?";
}

const char* ShapeName(ShapeType s) {
  switch (s) {
    case ShapeType::kRectangle: return "rectangle";
    case ShapeType::kRoundRect: return "roundRect";
    case ShapeType::kEllipse: return "ellipse";
    case ShapeType::kCircle: return "circle";
    case ShapeType::kSquare: return "square";
    case ShapeType::kRoundSquare: return "roundSquare";
  }
  return "?";
}

const char* PositionName(LinePosition p) {
  switch (p) {
    case LinePosition::kTop: return "top";
    case LinePosition::kBottom: return "bottom";
    case LinePosition::kLeft: return "left";
    case LinePosition::kRight: return "right";
  }
  return "?";
}

const char* UnitsName(Units u) {
  switch (u) {
    case Units::kInches: return "inches";
    case Units::kMillimeters: return "millimeters";
    case Units::kScreenPixels: return "screenPixels";
    case Units::kPrinterPixels: return "printerPixels";
    case Units::kMMThousandths: return "mmThousandths";
  }
  return "?";
}

// Pens and brushes reuse Hex, so their colours take the same #RRGGBB form as everywhere else.
ordered_json PenJson(const Pen& p) {
  return {{"color", Hex(p.color)}, {"style", PenStyleName(p.style)}, {"width", p.width}};
}

// Writes clear next to the colour, and the colour is emitted even when clear is true.
ordered_json BrushJson(const Brush& b) { return {{"color", Hex(b.color)}, {"clear", b.clear}}; }

// Emits every field for every component kind, whether that kind uses it or not, so all component
// objects share one key set in one order.
ordered_json ComponentJson(const Component& c) {
  ordered_json j;
  // ComponentKindName and ReportToJson are defined further down, outside the unnamed namespace.
  // These calls depend on both being declared before this function.
  j["kind"] = ComponentKindName(c.kind);
  j["className"] = c.className;
  j["name"] = c.name;
  j["userName"] = c.userName;
  j["line"] = c.line;
  j["left"] = c.left;
  j["top"] = c.top;
  j["width"] = c.width;
  j["height"] = c.height;
  j["visible"] = c.visible;
  j["font"] = {{"name", c.font.name},        {"size", c.font.size},
               {"bold", c.font.bold},        {"italic", c.font.italic},
               {"underline", c.font.underline}, {"strikeOut", c.font.strikeOut},
               {"color", Hex(c.font.color)}, {"charset", c.font.charset}};
  j["alignment"] = HAlignName(c.alignment);
  j["verticalAlignment"] = VAlignName(c.verticalAlignment);
  j["transparent"] = c.transparent;
  j["color"] = Hex(c.color);
  j["autoSize"] = c.autoSize;
  j["wordWrap"] = c.wordWrap;
  j["charWrap"] = c.charWrap;
  j["border"] = {{"visible", c.border.visible}, {"left", c.border.left},
                 {"top", c.border.top},         {"right", c.border.right},
                 {"bottom", c.border.bottom},   {"color", Hex(c.border.color)},
                 {"style", PenStyleName(c.border.style)}, {"weight", c.border.weight},
                 {"padding", c.border.padding}};
  j["caption"] = c.caption;
  j["lines"] = c.lines;
  j["dataPipeline"] = c.dataPipeline;
  j["dataField"] = c.dataField;
  j["displayFormat"] = c.displayFormat;
  j["blankWhenZero"] = c.blankWhenZero;
  j["suppressRepeatedValues"] = c.suppressRepeatedValues;
  j["stretch"] = c.stretch;
  j["removeEmptyLines"] = c.removeEmptyLines;
  j["leading"] = c.leading;
  j["varType"] = VarTypeName(c.varType);
  j["calcType"] = CalcTypeName(c.calcType);
  j["resetGroup"] = c.resetGroup;
  j["onCalc"] = c.onCalc;
  j["dataType"] = c.dataType;
  j["shape"] = ShapeName(c.shape);
  j["pen"] = PenJson(c.pen);
  j["brush"] = BrushJson(c.brush);
  j["position"] = PositionName(c.position);
  j["weight"] = c.weight;
  j["doubleLine"] = c.doubleLine;
  // Writes only the picture's size in bytes; the image data itself is left out.
  j["pictureBytes"] = c.picture.size();
  j["stretchImage"] = c.stretchImage;
  j["maintainAspectRatio"] = c.maintainAspectRatio;
  j["center"] = c.center;
  j["richText"] = c.richText;
  j["barCodeType"] = c.barCodeType;
  j["barColor"] = Hex(c.barColor);
  j["barWidth"] = c.barWidth;
  j["wideBarRatio"] = c.wideBarRatio;
  j["printHumanReadable"] = c.printHumanReadable;
  j["shiftWithParent"] = c.shiftWithParent;
  j["stretchWithParent"] = c.stretchWithParent;
  j["parentWidth"] = c.parentWidth;
  j["parentHeight"] = c.parentHeight;
  j["parentPrinterSetup"] = c.parentPrinterSetup;
  j["newPrintJob"] = c.newPrintJob;
  j["traverseAllData"] = c.traverseAllData;
  j["shiftRelativeTo"] = c.shiftRelativeTo;
  // Starts as an explicit array, so a component without children yields [] rather than the null an
  // unset ordered_json would give.
  ordered_json children = ordered_json::array();
  for (const Component& child : c.children) children.push_back(ComponentJson(child));
  j["children"] = std::move(children);
  // Recurses through ReportToJson when there is a subreport, giving it the same layout as the top
  // report. Without one, the key still appears and holds null.
  j["subReport"] = c.subReport ? ReportToJson(*c.subReport) : ordered_json();
  return j;
}

}  // namespace

// Public, unlike the helpers above, but it keeps the same rule: "?" only for a value outside the
// listed cases.
const char* BandKindName(BandKind kind) {
  switch (kind) {
    case BandKind::kTitle: return "title";
    case BandKind::kHeader: return "header";
    case BandKind::kColumnHeader: return "columnHeader";
    case BandKind::kDetail: return "detail";
    case BandKind::kColumnFooter: return "columnFooter";
    case BandKind::kFooter: return "footer";
    case BandKind::kSummary: return "summary";
    case BandKind::kGroupHeader: return "groupHeader";
    case BandKind::kGroupFooter: return "groupFooter";
    case BandKind::kPageStyle: return "pageStyle";
  }
  return "?";
}

const char* ComponentKindName(ComponentKind kind) {
  switch (kind) {
    case ComponentKind::kLabel: return "label";
    case ComponentKind::kDBText: return "dbText";
    case ComponentKind::kMemo: return "memo";
    case ComponentKind::kDBMemo: return "dbMemo";
    case ComponentKind::kSystemVariable: return "systemVariable";
    case ComponentKind::kVariable: return "variable";
    case ComponentKind::kDBCalc: return "dbCalc";
    case ComponentKind::kShape: return "shape";
    case ComponentKind::kLine: return "line";
    case ComponentKind::kImage: return "image";
    case ComponentKind::kDBImage: return "dbImage";
    case ComponentKind::kRichText: return "richText";
    case ComponentKind::kDBRichText: return "dbRichText";
    case ComponentKind::kRegion: return "region";
    case ComponentKind::kSubReport: return "subReport";
    case ComponentKind::kBarCode: return "barCode";
    case ComponentKind::kDBBarCode: return "dbBarCode";
    case ComponentKind::kCheckBox: return "checkBox";
    case ComponentKind::kDBCheckBox: return "dbCheckBox";
  }
  return "?";
}

ordered_json ReportToJson(const Report& r) {
  ordered_json j;
  j["name"] = r.name;
  j["className"] = r.className;
  const PrinterSetup& ps = r.printerSetup;
  // Orientation has only two outcomes here: anything other than kLandscape is written as
  // "portrait".
  j["printerSetup"] = {{"paperName", ps.paperName},
                       {"paperSize", ps.paperSize},
                       {"paperWidth", ps.paperWidth},
                       {"paperHeight", ps.paperHeight},
                       {"orientation",
                        ps.orientation == Orientation::kLandscape ? "landscape" : "portrait"},
                       {"marginLeft", ps.marginLeft},
                       {"marginTop", ps.marginTop},
                       {"marginRight", ps.marginRight},
                       {"marginBottom", ps.marginBottom},
                       {"documentName", ps.documentName},
                       {"printerName", ps.printerName},
                       {"binName", ps.binName},
                       {"copies", ps.copies},
                       {"duplex", ps.duplex}};
  j["units"] = UnitsName(r.units);
  j["dataPipelineName"] = r.dataPipelineName;
  j["columns"] = r.columns;
  j["columnWidth"] = r.columnWidth;
  j["columnPositions"] = r.columnPositions;
  j["twoPass"] = r.twoPass;
  // Bands keep the order of r.bands, and each band's components keep their vector order. Both
  // arrays start empty, so a report with no bands still gets [].
  ordered_json bands = ordered_json::array();
  for (const Band& b : r.bands) {
    ordered_json jb;
    jb["kind"] = BandKindName(b.kind);
    jb["name"] = b.name;
    jb["height"] = b.height;
    jb["dynamicHeight"] = b.dynamicHeight;
    jb["visible"] = b.visible;
    jb["bottomOffset"] = b.bottomOffset;
    jb["printOnFirstPage"] = b.printOnFirstPage;
    jb["printOnLastPage"] = b.printOnLastPage;
    jb["newPage"] = b.newPage;
    jb["background"] = BrushJson(b.background);
    // Writes group as stored in the band. The groups array below holds the Group records
    // themselves, each with headerBand and footerBand as stored.
    jb["group"] = b.group;
    ordered_json components = ordered_json::array();
    for (const Component& c : b.components) components.push_back(ComponentJson(c));
    jb["components"] = std::move(components);
    bands.push_back(std::move(jb));
  }
  j["bands"] = std::move(bands);
  // Creates the array before the loop, so an empty r.groups gives [].
  ordered_json groups = ordered_json::array();
  for (const Group& g : r.groups)
    groups.push_back({{"name", g.name},
                      {"breakName", g.breakName},
                      {"customField", g.customField},
                      {"keepTogether", g.keepTogether},
                      {"newPage", g.newPage},
                      {"reprintOnSubsequentPage", g.reprintOnSubsequentPage},
                      {"resetPageNo", g.resetPageNo},
                      {"newPageThreshold", g.newPageThreshold},
                      {"headerBand", g.headerBand},
                      {"footerBand", g.footerBand}});
  j["groups"] = std::move(groups);
  return j;
}

// Turns each note into {line, text} in input order. An empty vector gives [] rather than null.
ordered_json NotesToJson(const std::vector<Note>& notes) {
  ordered_json j = ordered_json::array();
  for (const Note& n : notes) j.push_back({{"line", n.line}, {"text", n.text}});
  return j;
}

}  // namespace rtm
