// The template's names as the report builder reads them: what each property
// of a component, band, group or report sets, the classes of the components
// and bands, and the identifiers of the enumerated properties. Names compare
// ASCII case-insensitively.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/model/report_model.h"
#include "platform/ascii.h"

namespace engine {

// What a property of the template sets in the model. Properties of the
// designer, the viewer and the file exports (kIgnore) change nothing printed.
enum class Prop {
  kUnknown,
  kIgnore,
  // Components.
  kLeft, kTop, kWidth, kHeight, kVisible, kCaption, kLines, kDataField, kDataPipeline,
  kDataPipelineName, kDisplayFormat, kBlankWhenZero, kSuppressRepeatedValues, kStretch,
  kRemoveEmptyLines, kMailMerge, kLeading, kVarType, kDBCalcType, kResetGroup, kDataType, kShape,
  kPenColor, kPenStyle, kPenWidth, kBrushColor, kBrushStyle, kPosition, kWeight, kLineStyle,
  kPictureData, kMaintainAspectRatio, kCenter, kRichText, kShiftWithParent, kStretchWithParent,
  kParentWidth, kParentHeight, kFontName, kFontSize, kFontHeight, kFontStyle, kFontColor,
  kFontCharset, kTextAlignment, kAlignment, kAlignHorizontal, kVerticalAlignment, kTransparent,
  kColor, kAutoSize, kWordWrap, kCharWrap, kAngle, kRotatedOriginLeft, kRotatedOriginTop, kBorderVisible, kBorderPositions, kBorderColor,
  kBorderStyle, kBorderWeight, kBorderPadding, kBarCodeType, kBarColor, kBarWidth,
  kWideBarRatio, kPrintHumanReadable, kBarData, kBarOrientation, kParentPrinterSetup,
  kNewPrintJob, kTraverseAllData, kShiftRelativeTo, kBandType, kGroupNo, kUserName,
  kReprintOnSubsequent, kForceJustifyLastLine, kAlignBarCode, kAnchors, kCalcOrder, kResetType,
  // Bands.
  kPrintHeight, kBottomOffset, kPrintOnFirstPage, kPrintOnLastPage, kNewPage,
  kBackgroundColor, kBackgroundStyle, kColumnTraversal,
  // Groups.
  kBreakName, kBreakType, kKeepTogether, kReprintOnSubsequentPage, kResetPageNo,
  kNewPageThreshold,
  // Reports.
  kPaperName, kPaperSize, kPaperWidth, kPaperHeight, kOrientation, kMarginLeft, kMarginTop,
  kMarginRight, kMarginBottom, kDocumentName, kPrinterName, kBinName, kCopies, kDuplex, kUnits,
  kColumns, kColumnWidth, kColumnPositions, kPassSetting, kOutlineEnabled,
};

enum class PropScope { kComponent, kBand, kGroup, kReport };

// The property `name` means in `scope`: kUnknown for a name of none.
Prop LookupProp(PropScope scope, std::string_view name);

// Whether a property names an event (its value is then a handler's name).
bool IsEventName(std::string_view name);

std::optional<ComponentKind> ComponentKindOfClass(std::string_view className);
std::optional<BandKind> BandKindOfClass(std::string_view className);
// The band that a component's BandType names.
std::optional<BandKind> BandKindOfBandType(int64_t bandType);

template <typename E>
struct EnumName {
  const char* name;
  E value;
};

template <typename E, size_t N>
inline std::optional<E> FindEnum(const EnumName<E> (&names)[N], std::string_view ident) {
  for (const EnumName<E>& n : names)
    if (platform::SameAscii(ident, n.name)) return n.value;
  return std::nullopt;
}

inline constexpr EnumName<PenStyle> kPenStyles[] = {
    {"psSolid", PenStyle::kSolid},           {"psDash", PenStyle::kDash},
    {"psDot", PenStyle::kDot},               {"psDashDot", PenStyle::kDashDot},
    {"psDashDotDot", PenStyle::kDashDotDot}, {"psClear", PenStyle::kClear},
    {"psInsideFrame", PenStyle::kSolid},
};
inline constexpr EnumName<HAlign> kTextAlignments[] = {
    {"taLeftJustified", HAlign::kLeft}, {"taCentered", HAlign::kCenter},
    {"taRightJustified", HAlign::kRight}, {"taFullJustified", HAlign::kJustify},
};
inline constexpr EnumName<HAlign> kAlignments[] = {
    {"taLeftJustify", HAlign::kLeft}, {"taCenter", HAlign::kCenter},
    {"taRightJustify", HAlign::kRight},
};
inline constexpr EnumName<HAlign> kHorizontalAligns[] = {
    {"ahLeft", HAlign::kLeft}, {"ahCenter", HAlign::kCenter}, {"ahRight", HAlign::kRight},
};
inline constexpr EnumName<VAlign> kVerticalAligns[] = {
    {"avTop", VAlign::kTop}, {"avCenter", VAlign::kCenter}, {"avBottom", VAlign::kBottom},
};
inline constexpr EnumName<SystemVarType> kVarTypes[] = {
    {"vtPrintDateTime", SystemVarType::kPrintDateTime}, {"vtDate", SystemVarType::kDate},
    {"vtTime", SystemVarType::kTime}, {"vtDateTime", SystemVarType::kDateTime},
    {"vtPageNo", SystemVarType::kPageNo}, {"vtPageCount", SystemVarType::kPageCount},
    {"vtPageSet", SystemVarType::kPageSet}, {"vtPageSetDesc", SystemVarType::kPageSetDesc},
    {"vtDocumentName", SystemVarType::kDocumentName},
};
inline constexpr EnumName<CalcType> kCalcTypes[] = {
    {"dcSum", CalcType::kSum}, {"dcCount", CalcType::kCount}, {"dcMinimum", CalcType::kMin},
    {"dcMaximum", CalcType::kMax}, {"dcAverage", CalcType::kAverage},
};
inline constexpr EnumName<ShapeType> kShapes[] = {
    {"stRectangle", ShapeType::kRectangle}, {"stRoundRect", ShapeType::kRoundRect},
    {"stEllipse", ShapeType::kEllipse},     {"stCircle", ShapeType::kCircle},
    {"stSquare", ShapeType::kSquare},       {"stRoundSquare", ShapeType::kRoundSquare},
};
inline constexpr EnumName<LinePosition> kLinePositions[] = {
    {"lpTop", LinePosition::kTop}, {"lpBottom", LinePosition::kBottom},
    {"lpLeft", LinePosition::kLeft}, {"lpRight", LinePosition::kRight},
};
inline constexpr EnumName<Units> kUnitNames[] = {
    {"utInches", Units::kInches}, {"utMillimeters", Units::kMillimeters},
    {"utScreenPixels", Units::kScreenPixels}, {"utPrinterPixels", Units::kPrinterPixels},
    {"utMMThousandths", Units::kMMThousandths},
};

}  // namespace engine
