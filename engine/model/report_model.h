// The typed report: printer setup, bands, groups and components, every
// property filled in (the engine's default where the template leaves it
// out). Lengths are thousandths of a millimetre (µm) unless said otherwise;
// component positions are relative to their band (or region). Texts are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/event_handler.h"

namespace engine {

// A display format is kept up to this many bytes (the builder notes a longer
// one): real formats are a few dozen, and one is applied once per record, so
// a huge one must not cost more than a short one.
constexpr size_t kMaxDisplayFormatLength = 1024;

// A colour as the templates store it: $00BBGGRR.
using Color = uint32_t;
constexpr Color kBlack = 0x000000;
constexpr Color kWhite = 0xFFFFFF;
inline int Red(Color c) { return static_cast<int>(c & 0xFF); }
inline int Green(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int Blue(Color c) { return static_cast<int>((c >> 16) & 0xFF); }

// The designer's display unit only: every stored length is µm whatever it is.
enum class Units { kInches, kMillimeters, kScreenPixels, kPrinterPixels, kMMThousandths };
enum class Orientation { kPortrait, kLandscape };

struct PrinterSetup {
  std::string paperName = "Letter";
  int paperSize = 1;  // Windows paper code: 1 Letter, 9 A4
  int32_t paperWidth = 215900, paperHeight = 279401;  // already swapped for landscape
  Orientation orientation = Orientation::kPortrait;
  int32_t marginLeft = 6350, marginTop = 6350, marginRight = 6350, marginBottom = 6350;
  std::string documentName = "Report";
  std::string printerName = "Default", binName = "Default";
  int copies = 1;
  std::string duplex = "dpNone";  // dpNone, dpHorizontal, dpVertical, as written
};

enum class PenStyle { kSolid, kDash, kDot, kDashDot, kDashDotDot, kClear };

struct Pen {
  Color color = kBlack;
  PenStyle style = PenStyle::kSolid;
  int width = 1;  // pixels at 96 per inch, as the designer stores it
};

struct Brush {
  Color color = kWhite;
  bool clear = false;  // bsClear: no fill
};

struct Font {
  std::string name = "Arial";
  int size = 10;  // points
  bool bold = false, italic = false, underline = false, strikeOut = false;
  Color color = kBlack;
  int charset = 1;  // DEFAULT_CHARSET
};

enum class HAlign { kLeft, kCenter, kRight, kJustify };
enum class VAlign { kTop, kCenter, kBottom };

struct Border {
  bool visible = false;
  bool left = false, top = false, right = false, bottom = false;
  Color color = kBlack;
  PenStyle style = PenStyle::kSolid;
  double weight = 1.0;  // points
  int32_t padding = 0;
};

enum class ComponentKind {
  kLabel,
  kDBText,
  kMemo,
  kDBMemo,
  kSystemVariable,
  kVariable,
  kDBCalc,
  kShape,
  kLine,
  kImage,
  kDBImage,
  kRichText,
  kDBRichText,
  kRegion,
  kSubReport,
  kBarCode,
  kDBBarCode,
  kCheckBox,
  kDBCheckBox,
};

enum class SystemVarType {
  kPrintDateTime,
  kDate,  // the default when VarType is absent
  kTime,
  kDateTime,
  kPageNo,
  kPageCount,
  kPageSet,      // "n of m"
  kPageSetDesc,  // "Page n of m"
  kDocumentName,
};

enum class CalcType { kSum, kCount, kMin, kMax, kAverage };
enum class ShapeType { kRectangle, kRoundRect, kEllipse, kCircle, kSquare, kRoundSquare };
enum class LinePosition { kTop, kBottom, kLeft, kRight };

struct Report;

struct Component {
  ComponentKind kind = ComponentKind::kLabel;
  std::string className, name, userName;
  int line = 0;  // where its object starts in the template
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool visible = true;

  // Text components.
  Font font;
  HAlign alignment = HAlign::kLeft;  // images: AlignHorizontal; bar codes: AlignBarCode
  VAlign verticalAlignment = VAlign::kTop;  // VerticalAlignment; images: AlignVertical
  bool transparent = false;
  Color color = kWhite;  // background when not transparent
  bool autoSize = false, wordWrap = false, charWrap = false;
  Border border;
  std::string caption;             // label; memo designer caption
  std::vector<std::string> lines;  // memo, as Lines.Strings
  std::string dataPipeline, dataField, displayFormat;  // displayFormat: kMaxDisplayFormatLength
  bool blankWhenZero = false, suppressRepeatedValues = false;
  bool reprintOnSubsequent = false;  // a suppressed value prints again at the top of a page
  bool forceJustifyLastLine = false;  // justified text: the last line of a paragraph too
  bool stretch = false, removeEmptyLines = false;
  int32_t leading = 0;  // mmLeading: extra space between memo lines
  // Angle: degrees anticlockwise the text is turned, about the point
  // (RotatedOriginLeft, RotatedOriginTop) of the box when given, else about
  // the box's centre with the text laid out across the turned box.
  int angle = 0;
  bool rotatedOrigin = false;
  int32_t rotatedOriginLeft = 0, rotatedOriginTop = 0;

  SystemVarType varType = SystemVarType::kDate;
  CalcType calcType = CalcType::kSum;
  std::string resetGroup;  // name of the group whose break resets a calculation
  std::string onCalc;      // a variable's handler in the application: code we do not have
  std::string dataType = "dtString";  // a variable's DataType, as written
  int calcOrder = 0;                  // a variable's place among its band's variables
  std::string resetType = "veReportStart";  // when a variable starts again, as written
  ComponentHandlers handlers;         // the template's own code at this component's events

  // Shapes and lines.
  ShapeType shape = ShapeType::kRectangle;
  Pen pen;
  Brush brush;
  LinePosition position = LinePosition::kTop;
  double weight = 0.75;  // points
  bool doubleLine = false;

  // Images: the bytes of an image file (BMP, JPEG, GIF or PNG), empty when none.
  std::string picture;
  bool stretchImage = false, maintainAspectRatio = true, center = false;

  std::string richText;  // RTF as stored
  bool mailMerge = false;  // its <dbtext>FIELD</dbtext> tags print the record's values

  // Bar codes.
  std::string barCodeType = "bcCode39";  // as written
  Color barColor = kBlack;
  int32_t barWidth = 254;        // mmBarWidth: the narrow bar
  int32_t wideBarRatio = 76200;  // mmWideBarRatio: 25400 = 1:1
  bool printHumanReadable = true;
  std::string barData;                    // a fixed bar code's Data
  std::string barOrientation = "boOrient0";  // as written

  bool shiftWithParent = false, stretchWithParent = false;
  bool parentWidth = false, parentHeight = false;
  // Anchors: the edges of its parent (band or region) it keeps its distance
  // to; anchored to both edges of a side it grows with the parent.
  bool anchorLeft = true, anchorTop = true, anchorRight = false, anchorBottom = false;

  std::vector<Component> children;     // a region's components
  std::shared_ptr<Report> subReport;   // a subreport's child report
  bool parentPrinterSetup = true;      // a subreport prints on its parent's paper
  bool newPrintJob = false;            // a section subreport: its own pages
  bool traverseAllData = false;
  std::string shiftRelativeTo;         // the component this one moves down with
};

enum class BandKind {
  kTitle,
  kHeader,
  kColumnHeader,
  kDetail,
  kColumnFooter,
  kFooter,
  kSummary,
  kGroupHeader,
  kGroupFooter,
  kPageStyle,  // printed behind everything else on every page
};

struct Band {
  BandKind kind = BandKind::kDetail;
  std::string name;
  int32_t height = 0;
  bool dynamicHeight = false;  // PrintHeight = phDynamic
  bool visible = true;
  int32_t bottomOffset = 0;
  bool printOnFirstPage = true, printOnLastPage = true;  // header and footer bands
  bool newPage = false;  // title band: the report starts on the next page
  bool columnsAcross = false;  // detail band, ColumnTraversal = ctLeftToRight: a row at a time
  Brush background;      // Background.Brush
  std::vector<Component> components;
  int group = -1;  // group header/footer: index into Report::groups
};

struct Group {
  std::string name;
  std::string breakName;  // the field whose change breaks the group
  bool customField = false;  // BreakType = btCustomField: breakName names a component
  bool keepTogether = false, newPage = false, reprintOnSubsequentPage = true,
       resetPageNo = false;
  int32_t newPageThreshold = 0;
  int headerBand = -1, footerBand = -1;  // indices into Report::bands, -1 when absent
};

struct Report {
  std::string name, className;
  PrinterSetup printerSetup;
  Units units = Units::kInches;
  std::string dataPipelineName;
  int columns = 1;
  int32_t columnWidth = 0;
  std::vector<int32_t> columnPositions;
  bool twoPass = false;  // PassSetting = psTwoPass
  // OutlineSettings.Enabled: the document's outline of groups goes with it
  // (bookmarks of a PDF).
  bool outlineEnabled = false;
  std::vector<Band> bands;    // as the file lists them
  std::vector<Group> groups;  // outermost first

  const Band* FindBand(BandKind kind) const;  // first of that kind, or nullptr
};

// Something the model skipped (an unknown class or property, an event
// handler, embedded code): never an error.
struct Note {
  int line = 0;
  std::string text;
};

}  // namespace engine
