/*
 * Turns the template's property, class and band-type names into the model's codes for the report
 * builder. Each PropScope has a constexpr table of name/Prop pairs. LookupProp turns each table
 * into a lowercased hash map on its first call, lowers the asked name the same way, and falls back
 * to the shared ignored-settings prefixes when no map has the name. Component and band classes are
 * found by a linear scan of small tables, and a component's numeric BandType goes through a
 * switch. No call has to come before another.
 */
#include "engine/model/report_properties.h"

#include <string>
#include <unordered_map>

namespace engine {
namespace {

// One row of a scope's table: a property name as the template spells it, and the Prop it sets.
// Dotted names such as Font.Size are whole keys, not paths.
struct PropName {
  const char* name;
  Prop prop;
};

// Component scope. Some names share one Prop, so either spelling sets the same field:
// ResetComponent and ResetGroup, AlignVertical and VerticalAlignment, and RotatedOriginLeft/Top
// with their mm forms. A kIgnore name is known and skipped, unlike a name absent from every table,
// which comes back as kUnknown. MailMerge, CalcOrder and ResetType sit among the ignored entries
// but map to their own Props.
constexpr PropName kComponentProps[] = {
    {"mmLeft", Prop::kLeft}, {"mmTop", Prop::kTop}, {"mmWidth", Prop::kWidth},
    {"mmHeight", Prop::kHeight}, {"Visible", Prop::kVisible}, {"Caption", Prop::kCaption},
    {"Lines.Strings", Prop::kLines}, {"DataField", Prop::kDataField},
    {"DataPipeline", Prop::kDataPipeline}, {"DataPipelineName", Prop::kDataPipelineName},
    {"DisplayFormat", Prop::kDisplayFormat}, {"BlankWhenZero", Prop::kBlankWhenZero},
    {"SuppressRepeatedValues", Prop::kSuppressRepeatedValues}, {"Stretch", Prop::kStretch},
    {"RemoveEmptyLines", Prop::kRemoveEmptyLines}, {"mmLeading", Prop::kLeading},
    {"VarType", Prop::kVarType}, {"DBCalcType", Prop::kDBCalcType},
    {"ResetGroup", Prop::kResetGroup}, {"ResetComponent", Prop::kResetGroup},
    {"DataType", Prop::kDataType}, {"Shape", Prop::kShape}, {"Pen.Color", Prop::kPenColor},
    {"Pen.Style", Prop::kPenStyle}, {"Pen.Width", Prop::kPenWidth},
    {"Brush.Color", Prop::kBrushColor}, {"Brush.Style", Prop::kBrushStyle},
    {"Position", Prop::kPosition}, {"Weight", Prop::kWeight}, {"Style", Prop::kLineStyle},
    {"Picture.Data", Prop::kPictureData}, {"MaintainAspectRatio", Prop::kMaintainAspectRatio},
    {"Center", Prop::kCenter}, {"RichText", Prop::kRichText},
    {"ShiftWithParent", Prop::kShiftWithParent}, {"StretchWithParent", Prop::kStretchWithParent},
    {"ParentWidth", Prop::kParentWidth}, {"ParentHeight", Prop::kParentHeight},
    {"Font.Name", Prop::kFontName}, {"Font.Size", Prop::kFontSize},
    {"Font.Height", Prop::kFontHeight}, {"Font.Style", Prop::kFontStyle},
    {"Font.Color", Prop::kFontColor}, {"Font.Charset", Prop::kFontCharset},
    {"TextAlignment", Prop::kTextAlignment}, {"Alignment", Prop::kAlignment},
    {"AlignHorizontal", Prop::kAlignHorizontal}, {"AlignVertical", Prop::kVerticalAlignment},
    {"VerticalAlignment", Prop::kVerticalAlignment}, {"Transparent", Prop::kTransparent},
    {"Color", Prop::kColor}, {"AutoSize", Prop::kAutoSize}, {"WordWrap", Prop::kWordWrap},
    {"CharWrap", Prop::kCharWrap}, {"Angle", Prop::kAngle},
    {"RotatedOriginLeft", Prop::kRotatedOriginLeft}, {"mmRotatedOriginLeft", Prop::kRotatedOriginLeft},
    {"RotatedOriginTop", Prop::kRotatedOriginTop}, {"mmRotatedOriginTop", Prop::kRotatedOriginTop}, {"Border.Visible", Prop::kBorderVisible},
    {"Border.BorderPositions", Prop::kBorderPositions}, {"Border.Color", Prop::kBorderColor},
    {"Border.Style", Prop::kBorderStyle}, {"Border.Weight", Prop::kBorderWeight},
    {"Border.mmPadding", Prop::kBorderPadding}, {"BarCodeType", Prop::kBarCodeType},
    {"BarColor", Prop::kBarColor}, {"mmBarWidth", Prop::kBarWidth},
    {"mmWideBarRatio", Prop::kWideBarRatio}, {"PrintHumanReadable", Prop::kPrintHumanReadable},
    {"Data", Prop::kBarData}, {"Orientation", Prop::kBarOrientation},
    {"ParentPrinterSetup", Prop::kParentPrinterSetup}, {"NewPrintJob", Prop::kNewPrintJob},
    {"TraverseAllData", Prop::kTraverseAllData}, {"ShiftRelativeTo", Prop::kShiftRelativeTo},
    {"BandType", Prop::kBandType}, {"GroupNo", Prop::kGroupNo}, {"UserName", Prop::kUserName},
    {"ReprintOnSubsequent", Prop::kReprintOnSubsequent},
    {"ForceJustifyLastLine", Prop::kForceJustifyLastLine},
    {"AlignBarCode", Prop::kAlignBarCode}, {"Anchors", Prop::kAnchors},
    // Designer bookkeeping and settings of the viewer and exports.
    {"LayerName", Prop::kIgnore}, {"DesignLayer", Prop::kIgnore}, {"SaveOrder", Prop::kIgnore},
    {"mmBottomOffset", Prop::kIgnore}, {"mmOverFlowOffset", Prop::kIgnore},
    {"mmStopPosition", Prop::kIgnore}, {"mmMinHeight", Prop::kIgnore},
    {"HyperlinkColor", Prop::kIgnore}, {"HyperlinkEnabled", Prop::kIgnore},
    {"Hyperlink", Prop::kIgnore}, {"FormField", Prop::kIgnore},
    {"ParentDataPipeline", Prop::kIgnore}, {"ReprintOnOverFlow", Prop::kIgnore},
    {"ExpandAll", Prop::kIgnore}, {"GraphicType", Prop::kIgnore},
    {"ExportRTFAsBitmap", Prop::kIgnore}, {"MailMerge", Prop::kMailMerge},
    {"Pen.Mode", Prop::kIgnore}, {"AutoEncode", Prop::kIgnore},
    {"CalcCheckDigit", Prop::kIgnore}, {"CalcOrder", Prop::kCalcOrder},
    {"ResetType", Prop::kResetType},
    {"CalcType", Prop::kIgnore}, {"Tag", Prop::kIgnore}, {"KeepTogether", Prop::kIgnore},
    {"Save", Prop::kIgnore}, {"SaveLength", Prop::kIgnore},
};

// Band scope. A name can mean something else here than on a component: mmBottomOffset sets the
// band's bottomOffset but is ignored on a component, and Border.mmPadding is ignored here but sets
// a component's padding.
constexpr PropName kBandProps[] = {
    {"mmHeight", Prop::kHeight}, {"PrintHeight", Prop::kPrintHeight},
    {"Visible", Prop::kVisible}, {"mmBottomOffset", Prop::kBottomOffset},
    {"PrintOnFirstPage", Prop::kPrintOnFirstPage}, {"PrintOnLastPage", Prop::kPrintOnLastPage},
    {"NewPage", Prop::kNewPage}, {"Background.Brush.Color", Prop::kBackgroundColor},
    {"Background.Brush.Style", Prop::kBackgroundStyle}, {"UserName", Prop::kIgnore},
    {"ColumnTraversal", Prop::kColumnTraversal}, {"mmPrintPosition", Prop::kIgnore},
    {"Border.mmPadding", Prop::kIgnore},
    {"LayerName", Prop::kIgnore}, {"HideWhenOneDetail", Prop::kIgnore},
    {"AlignToBottom", Prop::kIgnore}, {"Save", Prop::kIgnore},
    // The page style's page range: the layout notes that it prints on every page.
    {"StartPage", Prop::kIgnore}, {"EndPage", Prop::kIgnore}, {"SinglePage", Prop::kIgnore},
};

// Group scope. KeepTogether and NewPage set group fields here, while a component's KeepTogether is
// ignored.
constexpr PropName kGroupProps[] = {
    {"BreakName", Prop::kBreakName}, {"BreakType", Prop::kBreakType},
    {"KeepTogether", Prop::kKeepTogether}, {"NewPage", Prop::kNewPage},
    {"ReprintOnSubsequentPage", Prop::kReprintOnSubsequentPage},
    {"ResetPageNo", Prop::kResetPageNo}, {"mmNewPageThreshold", Prop::kNewPageThreshold},
    {"UserName", Prop::kIgnore}, {"DataPipeline", Prop::kIgnore},
    {"DataPipelineName", Prop::kIgnore}, {"NewFile", Prop::kIgnore},
    {"StartOnOddPage", Prop::kIgnore}, {"mmNewColumnThreshold", Prop::kIgnore},
    {"NewColumn", Prop::kIgnore}, {"HeaderForOrphanedFooter", Prop::kIgnore},
};

// Report scope. Printer setup properties are keyed by their full PrinterSetup. path.
// OutlineSettings.Enabled is listed so that the exact lookup returns kOutlineEnabled before the
// OutlineSettings. prefix, which is tried afterwards, can ignore it. In the other scopes that name
// reaches the prefix and is ignored.
constexpr PropName kReportProps[] = {
    {"PrinterSetup.PaperName", Prop::kPaperName}, {"PrinterSetup.PaperSize", Prop::kPaperSize},
    {"PrinterSetup.mmPaperWidth", Prop::kPaperWidth},
    {"PrinterSetup.mmPaperHeight", Prop::kPaperHeight},
    {"PrinterSetup.Orientation", Prop::kOrientation},
    {"PrinterSetup.mmMarginLeft", Prop::kMarginLeft},
    {"PrinterSetup.mmMarginTop", Prop::kMarginTop},
    {"PrinterSetup.mmMarginRight", Prop::kMarginRight},
    {"PrinterSetup.mmMarginBottom", Prop::kMarginBottom},
    {"PrinterSetup.DocumentName", Prop::kDocumentName},
    {"PrinterSetup.PrinterName", Prop::kPrinterName}, {"PrinterSetup.BinName", Prop::kBinName},
    {"PrinterSetup.Copies", Prop::kCopies}, {"PrinterSetup.Duplex", Prop::kDuplex},
    {"Units", Prop::kUnits}, {"DataPipeline", Prop::kDataPipeline},
    {"DataPipelineName", Prop::kDataPipelineName}, {"Columns", Prop::kColumns},
    {"mmColumnWidth", Prop::kColumnWidth}, {"ColumnPositions.Strings", Prop::kColumnPositions},
    {"PassSetting", Prop::kPassSetting}, {"UserName", Prop::kIgnore},
    {"OutlineSettings.Enabled", Prop::kOutlineEnabled},
    {"PrinterSetup.SaveDeviceSettings", Prop::kIgnore},
    {"PrinterSetup.Collation", Prop::kIgnore}, {"PrinterSetup.DelegateCopies", Prop::kIgnore},
    {"AutoStop", Prop::kIgnore}, {"DeviceType", Prop::kIgnore}, {"CachePages", Prop::kIgnore},
    {"Left", Prop::kIgnore}, {"Top", Prop::kIgnore}, {"Version", Prop::kIgnore},
    {"SaveAsTemplate", Prop::kIgnore}, {"AllowPrintToFile", Prop::kIgnore},
    {"AllowPrintToArchive", Prop::kIgnore}, {"ArchiveFileName", Prop::kIgnore},
    {"TextFileName", Prop::kIgnore}, {"TextFileType", Prop::kIgnore},
    {"DefaultFileDeviceType", Prop::kIgnore}, {"LanguageID", Prop::kIgnore},
    {"Language", Prop::kIgnore}, {"ModalPreview", Prop::kIgnore},
    {"ModalCancelDialog", Prop::kIgnore}, {"ShowCancelDialog", Prop::kIgnore},
    {"ShowPrintDialog", Prop::kIgnore}, {"ShowAutoSearchDialog", Prop::kIgnore},
    {"OpenFile", Prop::kIgnore}, {"NoDataBehaviors", Prop::kIgnore},
    {"IconName", Prop::kIgnore}, {"Description", Prop::kIgnore}, {"SavePrinterSetup", Prop::kIgnore},
};

// Settings groups of the viewer, the exports and the designer.
constexpr const char* kIgnoredPrefixes[] = {
    "OutlineSettings.", "PreviewFormSettings.", "TextSearchSettings.", "PDFSettings.",
    "EmailSettings.", "ThumbnailSettings.", "XLSSettings.", "RTFSettings.",
    "FormFieldSettings.", "GroupFileSettings.", "Template.", "CloudDriveSettings.",
    "Background1.", "Background2.", "DesignerSettings.",
};

using PropMap = std::unordered_map<std::string, Prop>;

// Builds one scope's map, with N taken from the array so no table needs its own count. If a
// lowered name repeats, emplace keeps the first entry.
template <size_t N>
PropMap MakeMap(const PropName (&names)[N]) {
  PropMap m;
  // Keys are stored lowered, and LookupProp lowers the asked name too, so a name matches whatever
  // its ASCII case.
  for (const PropName& n : names) m.emplace(platform::LowerAscii(n.name), n.prop);
  return m;
}

struct ClassKind {
  const char* name;
  ComponentKind kind;
};

// One entry for each of the 19 ComponentKind values, so every kind can come from some class name.
constexpr ClassKind kComponentClasses[] = {
    {"TppLabel", ComponentKind::kLabel},         {"TppDBText", ComponentKind::kDBText},
    {"TppMemo", ComponentKind::kMemo},           {"TppDBMemo", ComponentKind::kDBMemo},
    {"TppSystemVariable", ComponentKind::kSystemVariable},
    {"TppVariable", ComponentKind::kVariable},   {"TppDBCalc", ComponentKind::kDBCalc},
    {"TppShape", ComponentKind::kShape},         {"TppLine", ComponentKind::kLine},
    {"TppImage", ComponentKind::kImage},         {"TppDBImage", ComponentKind::kDBImage},
    {"TppRichText", ComponentKind::kRichText},   {"TppDBRichText", ComponentKind::kDBRichText},
    {"TppRegion", ComponentKind::kRegion},       {"TppSubReport", ComponentKind::kSubReport},
    {"TppBarCode", ComponentKind::kBarCode},     {"TppDBBarCode", ComponentKind::kDBBarCode},
    {"TppCheckBox", ComponentKind::kCheckBox},   {"TppDBCheckBox", ComponentKind::kDBCheckBox},
};

struct BandClass {
  const char* name;
  BandKind kind;
};

// Each BandKind has a class here, including the page style, which no BandType code produces.
constexpr BandClass kBandClasses[] = {
    {"TppTitleBand", BandKind::kTitle},
    {"TppHeaderBand", BandKind::kHeader},
    {"TppColumnHeaderBand", BandKind::kColumnHeader},
    {"TppDetailBand", BandKind::kDetail},
    {"TppColumnFooterBand", BandKind::kColumnFooter},
    {"TppFooterBand", BandKind::kFooter},
    {"TppSummaryBand", BandKind::kSummary},
    {"TppGroupHeaderBand", BandKind::kGroupHeader},
    {"TppGroupFooterBand", BandKind::kGroupFooter},
    {"TppPageStyle", BandKind::kPageStyle},
};

}  // namespace

Prop LookupProp(PropScope scope, std::string_view name) {
  // Built once, on the first call, through static local initialisation; later calls only read
  // them.
  static const PropMap component = MakeMap(kComponentProps), band = MakeMap(kBandProps),
                       group = MakeMap(kGroupProps), report = MakeMap(kReportProps);
  // Any scope other than component, band or group uses the report map.
  const PropMap& m = scope == PropScope::kComponent ? component
                     : scope == PropScope::kBand    ? band
                     : scope == PropScope::kGroup   ? group
                                                : report;
  const auto it = m.find(platform::LowerAscii(name));
  if (it != m.end()) return it->second;
  // Only names that no table of this scope holds reach these prefixes, which every scope shares.
  for (const char* prefix : kIgnoredPrefixes)
    if (platform::StartsWithAscii(name, prefix)) return Prop::kIgnore;
  // kUnknown means the name is neither used nor listed as one to skip.
  return Prop::kUnknown;
}

// Matches by prefix alone, in every scope: OnPrint, BeforePrint and AfterPrint all count, as does
// any name beginning with those letters.
bool IsEventName(std::string_view name) {
  return platform::StartsWithAscii(name, "On") || platform::StartsWithAscii(name, "Before") ||
         platform::StartsWithAscii(name, "After");
}

// Linear scan with SameAscii, where the first matching entry wins. A class name that isn't in the
// table gives nullopt, and the caller decides what to do.
std::optional<ComponentKind> ComponentKindOfClass(std::string_view className) {
  for (const ClassKind& k : kComponentClasses)
    if (platform::SameAscii(className, k.name)) return k.kind;
  return std::nullopt;
}

std::optional<BandKind> BandKindOfClass(std::string_view className) {
  for (const BandClass& b : kBandClasses)
    if (platform::SameAscii(className, b.name)) return b.kind;
  return std::nullopt;
}

// The band that a component's BandType names.
std::optional<BandKind> BandKindOfBandType(int64_t bandType) {
  // The codes don't follow BandKind's declaration order (0 is the header, 1 the title), so a cast
  // would give the wrong band.
  switch (bandType) {
    case 0: return BandKind::kHeader;
    case 1: return BandKind::kTitle;
    case 2: return BandKind::kColumnHeader;
    case 3: return BandKind::kGroupHeader;
    case 4: return BandKind::kDetail;
    case 5: return BandKind::kGroupFooter;
    case 6: return BandKind::kColumnFooter;
    case 7: return BandKind::kSummary;
    case 8: return BandKind::kFooter;
    // Negative codes and codes above 8 give nullopt rather than a default band.
    default: return std::nullopt;
  }
}

}  // namespace engine
