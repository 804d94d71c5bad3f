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
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/layout/band_geometry.h"
#include "engine/layout/component_items.h"
#include "engine/layout/layout.h"
#include "engine/layout/note_sink.h"
#include "engine/layout/record_sets.h"
#include "engine/layout/system_variables.h"
#include "engine/layout/text_layout.h"

namespace engine {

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

// The value each suppressing component printed last (over a page break
// too, unless the component reprints it there).
struct SuppressState {
  std::map<const Component*, std::string> last;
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
  void Lay(const Component& c, int32_t ox, int32_t oy, int parent, const DataContext& data,
           std::vector<LaidComponent>& out);
  LaidText LayText(const Component& c, const std::string& text, const Rect& design);
  LaidText LayRichText(const Component& c, const std::string& rtf, const Rect& design);
  // The items a laid component prints, in z-order, into `band`'s pieces.
  void AddItems(const LaidComponent& l, PreparedBand& band);
  // `value`, when given, learns the number or date the text prints.
  std::string TextOf(const Component& c, const DataContext& data, bool& suppressible,
                     RunValue* value = nullptr);
  // A rich text's RTF with its mail-merge tags filled in from the current records.
  std::string Merge(const Component& c, std::string_view rtf, const DataContext& data);
  // The current value of the field a component reads, and its kind; null when none.
  const FieldValue* ValueOf(const Component& c, const DataContext& data, FieldKind& kind);

  Document& doc_;
  TextMeasurer& measurer_;
  const LayoutOptions& options_;
  const RecordSets& sets_;
  NoteSink& notes_;
  std::unordered_map<const Component*, FieldRef> fieldIndex_;
  ComponentItems items_;
  std::unordered_map<const Component*, std::pair<int, FontMetrics>> fonts_;  // index, metrics
  std::unordered_map<const Component*, LaidText> fixedText_;  // labels and memos, at c.left/c.top
};

}  // namespace engine
