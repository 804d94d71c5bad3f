// Renders the components of a band into display items relative to the
// band's top-left corner (text broken into lines, backgrounds, borders,
// shapes, lines, images) and finds the height a dynamic band grows to. What
// depends on the page it lands on (system variables, suppressed repeated
// values) stays open until the band is placed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/layout/layout.h"
#include "engine/layout/record_sets.h"
#include "engine/layout/system_variables.h"
#include "engine/layout/text_layout.h"

namespace engine {

// Notes once per component and message.
class NoteSink {
 public:
  explicit NoteSink(std::vector<Note>* notes) : notes_(notes) {}
  void Add(const Component& c, const std::string& text);
  void Add(int line, const std::string& text);

 private:
  std::vector<Note>* notes_;
  std::set<std::string> seen_;
};

class EventRunner;
struct HandlerState;

struct DataContext {
  const std::vector<const Row*>* rows = nullptr;  // the current record of each set (null: none)
  int set = -1;  // the set of the band's report: what components naming no pipeline read
  std::function<std::optional<double>(const Component&)> calc;  // DBCalc values
  EventRunner* events = nullptr;           // the template's handlers; null when it has none
  const HandlerState* handlers = nullptr;  // the variables and changes they hold for this record
  const HandlerState* printed = nullptr;   // with this band's OnPrint changes (set by Prepare)
};

// Where a component's field lies: the record set it reads and the field's
// index there (-1: none).
struct FieldRef {
  int set = -1, field = -1;
};

struct Piece {
  enum class Kind { kItems, kSystemVariable, kSuppressible };
  Kind kind = Kind::kItems;
  std::vector<PageItem> items;
  const Component* component = nullptr;
  Rect box;           // kSystemVariable: where it prints, band-relative
  std::string value;  // kSuppressible: the text compared with the one printed before
};

struct PreparedBand {
  int32_t height = 0;
  std::vector<Piece> pieces;
};

// Moves everything of a prepared band by (dx, dy).
void OffsetBand(PreparedBand& band, int32_t dx, int32_t dy);

// The value each suppressing component printed last (over a page break
// too, unless the component reprints it there).
struct SuppressState {
  std::map<const Component*, std::string> last;
};

// Where a band part comes from: its components, design height and growth.
struct BandPart {
  std::vector<const Component*> components;
  int32_t designHeight = 0;
  bool dynamic = false;
  int32_t bottomOffset = 0;
  int32_t yShift = 0;       // subtracted from the components' tops
  int32_t parentWidth = 0;  // the width ParentWidth components take
  Brush background{kWhite, true};
};

class BandRenderer {
 public:
  BandRenderer(Document& doc, TextMeasurer& measurer, const LayoutOptions& options,
               const RecordSets& sets, NoteSink& notes);

  PreparedBand Prepare(const BandPart& part, const DataContext& data);

  // Appends the band's items moved by (dx, dy) to `out`; `consume` moves
  // them out of a band that is not placed again.
  void Place(PreparedBand& band, bool consume, int32_t dx, int32_t dy, const PageContext& page,
             SuppressState& suppress, std::vector<PageItem>& out);

  // The field a component reads: of the pipeline it names, else of
  // `reportSet` (its report's set); noted once when there is none.
  FieldRef FieldOf(const Component& c, int reportSet);

 private:
  struct TextBox {
    Rect box;
    std::vector<TextLine> lines;
    int font = 0;
    int32_t ascent = 0, lineHeight = 0, pad = 0;
    RunValue value;  // what a data text stands for
    bool rich = false;           // rich text: `runs` instead of `lines`
    std::vector<TextRun> runs;   // from the inner box's top-left corner
  };
  struct Laid;

  void Lay(const Component& c, int32_t ox, int32_t oy, int parent, const DataContext& data,
           std::vector<Laid>& out);
  static void Settle(std::vector<Laid>& laid);
  TextBox LayText(const Component& c, const std::string& text, const Rect& design);
  TextBox LayRichText(const Component& c, const std::string& rtf, const Rect& design);
  void DrawBackground(const Component& c, const Rect& box, std::vector<PageItem>& out);
  void DrawRuns(const Component& c, const TextBox& t, std::vector<PageItem>& out);
  void DrawBorder(const Component& c, const Rect& box, std::vector<PageItem>& out);
  void DrawShape(const Component& c, const Rect& box, std::vector<PageItem>& out);
  void DrawLine(const Component& c, const Rect& box, std::vector<PageItem>& out);
  void DrawImage(const Component& c, const std::string& bytes, const Rect& box,
                 std::vector<PageItem>& out);
  void DrawCheckBox(const Component& c, bool checked, const Rect& box, std::vector<PageItem>& out);
  void DrawBarCode(const Component& c, const std::string& text, const Rect& box,
                   std::vector<PageItem>& out);
  // `value`, when given, learns the number or date the text prints.
  std::string TextOf(const Component& c, const DataContext& data, bool& suppressible,
                     RunValue* value = nullptr);
  // The current value of the field a component reads, and its kind; null when none.
  const FieldValue* ValueOf(const Component& c, const DataContext& data, FieldKind& kind);

  Document& doc_;
  TextMeasurer& measurer_;
  const LayoutOptions& options_;
  const RecordSets& sets_;
  NoteSink& notes_;
  std::unordered_map<const Component*, FieldRef> fieldIndex_;
  std::unordered_map<std::string, int> images_;  // image bytes → Document::images index
  std::unordered_map<const Component*, std::pair<int, FontMetrics>> fonts_;  // index, metrics
  std::unordered_map<const Component*, TextBox> fixedText_;  // labels and memos, at c.left/c.top
};

// Micrometres of a length in points and in screen pixels (96 per inch).
inline int32_t PointsToUm(double pt) { return static_cast<int32_t>(pt * 25400.0 / 72.0 + 0.5); }
inline int32_t PixelsToUm(double px) { return static_cast<int32_t>(px * 25400.0 / 96.0 + 0.5); }

}  // namespace engine
