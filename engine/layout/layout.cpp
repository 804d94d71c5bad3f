#include "engine/layout/layout.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <functional>
#include <tuple>
#include <unordered_map>

#include "engine/layout/band_renderer.h"
#include "engine/layout/band_slice.h"
#include "engine/layout/band_store.h"
#include "engine/layout/calculations.h"
#include "engine/layout/page_breaker.h"
#include "engine/layout/script_events.h"
#include "platform/ascii.h"

namespace engine {
namespace {

// Subreports inside subreports deeper than this are not followed: a
// template cannot nest that deep by design, only by a loop.
constexpr int kMaxDepth = 8;
// More columns than this print in the first ones: no sheet holds them.
constexpr int kMostColumns = 100;


// Where the columns of a report in columns start, from the left of its
// `width`: at its ColumnPositions when it gives one for each, else a column
// width apart (ColumnWidth, else the width shared out); `columnWidth` gets
// the width of one.
std::vector<int32_t> ColumnOffsets(const Report& r, int32_t width, int32_t& columnWidth) {
  const int count = std::clamp(r.columns, 1, kMostColumns);
  columnWidth = r.columnWidth > 0 ? r.columnWidth : width / count;
  std::vector<int32_t> offsets;
  for (int k = 0; k < count; ++k)
    offsets.push_back(static_cast<int>(r.columnPositions.size()) >= count
                          ? r.columnPositions[static_cast<size_t>(k)] - r.columnPositions.front()
                          : k * columnWidth);
  return offsets;
}

const Band* FirstBand(const Report& r, BandKind kind) {
  for (const Band& b : r.bands)
    if (b.kind == kind && b.visible) return &b;
  return nullptr;
}

const Component* FindComponent(const std::vector<Component>& list, std::string_view name) {
  for (const Component& c : list) {
    if (platform::SameAscii(c.name, name)) return &c;
    if (const Component* found = FindComponent(c.children, name)) return found;
  }
  return nullptr;
}

bool HasSubreport(const Band& band) {
  return std::any_of(band.components.begin(), band.components.end(), [](const Component& c) {
    return c.kind == ComponentKind::kSubReport && c.visible;
  });
}

void CollectCalcs(const std::vector<Component>& list, std::vector<const Component*>& out) {
  for (const Component& c : list) {
    if (c.kind == ComponentKind::kDBCalc) out.push_back(&c);
    CollectCalcs(c.children, out);
  }
}

class Layouter {
 public:
  Layouter(const Report& report, const std::vector<PipelineData>& data, TextMeasurer& measurer,
           const LayoutOptions& options)
      : report_(report), options_(options), notes_(options.notes), measurer_(measurer), sets_(data),
        cursor_(static_cast<size_t>(sets_.Count()), -1) {
    renderer_.emplace(doc_, measurer, options_, sets_, notes_);
    events_.emplace(report, sets_, options_, notes_);
    if (!events_->Active()) events_.reset();
  }

  Document Run();

 private:
  struct Calcs {
    std::vector<const Component*> list;
    std::vector<int> resetGroup;  // index into the report's groups, -1 for the report
    std::unordered_map<const Component*, Accumulator> acc;
    std::vector<Accumulator*> slot;  // acc's entry of each in list, looked up once
    std::vector<FieldRef> field;     // and the field each adds up
  };
  struct Walk {
    const Report* report = nullptr;
    int set = -1;           // the record set it traverses, -1: none (its bands print once)
    std::vector<int> rows;  // the records it prints, in order; {-1} for one pass without
    int32_t dx = 0, width = 0;
    int depth = 0;
    Calcs calcs;
    std::function<std::optional<double>(const Component&)> pageCalc;  // a page band's totals
    // In columns: the offsets of the columns (an index into columnTables_),
    // their width and the group its items share.
    int columnTable = -1;
    int32_t columnWidth = 0;
    int columnGroup = 0;
    std::vector<int> outerReprints;
    // The outline levels of the groups open in the walks around it, and
    // how many of its own groups are open where it is.
    int outlineBase = 0;
    int openGroups = 0;
  };
  // A band prepared while a page band is put together, and its offset.
  struct Collected {
    PreparedBand band;
    int32_t dx = 0;
  };

  void WalkReport(const Report& r, int set, std::vector<int> rows, int32_t dx, int32_t width,
                  int depth, const std::vector<int>& outerReprints, int outlineBase = 0);
  // `at` is the position in w.rows of the record the band shows (-1: none);
  // [rangeBegin, rangeEnd) the positions a subreport on the same pipeline prints.
  void EmitBand(const Band& band, int at, int rangeBegin, int rangeEnd, Walk& w, FlowItem proto,
                bool groupHeader = false);
  void WalkSubreport(const Component& sub, const Walk& w, int rangeBegin, int rangeEnd,
                     const std::vector<int>& reprints);
  void Push(FlowItem item, PreparedBand band, int32_t dx, int columnTable, bool groupHeader);
  void ColumnsOfSubreport(Walk& w);
  int32_t ColumnOffset(int item, int column) const;
  const Row* CurrentRow(int set) const;
  DataContext Data(int set, Calcs* calcs);
  int GroupField(const Walk& w, const Group& g);
  PreparedBand PreparePageBand(const Band& band, int record, int flowIndex, int stateIndex = -1);

  const Report& report_;
  const LayoutOptions& options_;
  NoteSink notes_;
  TextMeasurer& measurer_;
  Document doc_;
  RecordSets sets_;
  std::vector<int> cursor_;  // the record each set is on, -1 before its first
  std::vector<const Row*> rows_;  // scratch: the current record of each set
  int mainSet_ = -1;
  std::optional<BandRenderer> renderer_;
  std::vector<Collected>* collector_ = nullptr;  // set: bands go here, not into the flow
  std::optional<EventRunner> events_;  // the template's handlers, when it has any
  std::vector<std::shared_ptr<const HandlerState>> pageStates_;  // after each flow item
  const HandlerState* pageState_ = nullptr;  // what a page band being prepared prints with

  std::vector<std::vector<int32_t>> columnTables_;  // column offsets of the reports in columns
  int columnGroups_ = 0;
  int32_t mainColumnWidth_ = 0;  // the main report in columns: the width of a column
  // The flow the page breaking reads, and beside each of its items what the
  // layout keeps to place it.
  std::vector<FlowItem> flow_;
  struct FlowBand {
    int32_t dx = 0;
    int columnTable = -1;  // -1 when it is not in columns
    int record = -1;       // the main report's record when the item was made
    bool groupHeader = false;
  };
  std::vector<FlowBand> flowBands_;
  BandStore bands_{options_.bandMemory};  // the prepared band of each flow item
  // The groups of the report and its subreports as they open: the flow's size then, and the
  // entry whose page and height the page breaking gives.
  std::vector<std::pair<size_t, OutlineEntry>> outlineStarts_;
  void PlaceOutline(const std::vector<PagePlan>& plans);
  FlowItem pending_;  // flags of a group without a header band, for the next item

  // The page bands' calculations: a page footer's total is the main
  // report's total up to that page, known only once the flow is broken into
  // pages. What changes them (a record added, a group's reset) is logged as
  // the main report is walked, and played again, in order, as the pages ask;
  // the totals are kept once and updated in place, never copied per band.
  struct CalcEvent {
    int32_t stamp;      // the flow's size when it happened
    int32_t group;      // >= 0: that group's calculations reset; -1: a record added
    uint32_t cursorAt;  // a record: where the sets' cursors are in eventCursors_
  };
  void LogRecordAdded();
  void LogGroupReset(int group);
  // The page calculations' values as they were when flow item `flowIndex` was made.
  const std::vector<std::optional<double>>& PageCalcValues(int flowIndex);

  Walk* mainWalk_ = nullptr;
  std::vector<const Component*> pageCalcs_;
  // Calculations of the same field and reset group share one total (it
  // keeps the sum, count, minimum and maximum alike): pageCalcTotal_ is each
  // one's index into the totals, described by totalGroup_ and totalField_.
  std::vector<size_t> pageCalcTotal_;
  std::vector<int> totalGroup_;       // -1: reset only at the report's start
  std::vector<FieldRef> totalField_;
  std::unordered_map<const Component*, size_t> pageCalcIndex_;
  std::vector<CalcEvent> calcEvents_;
  std::vector<int> eventCursors_;
  struct Replayed {  // a set's record, as the play-back last read it
    int at = -1;
    Row values;
    std::vector<size_t> set;
  };
  std::vector<Accumulator> replayed_;  // the totals after events [0, replayNext_)
  std::vector<Replayed> replayRows_;
  size_t replayNext_ = 0;
  int replayedUpTo_ = -1;
  std::vector<std::optional<double>> pageValues_;
};

void Layouter::LogRecordAdded() {
  if (pageCalcs_.empty()) return;
  calcEvents_.push_back({static_cast<int32_t>(flow_.size()), -1, static_cast<uint32_t>(eventCursors_.size())});
  eventCursors_.insert(eventCursors_.end(), cursor_.begin(), cursor_.end());
}

void Layouter::LogGroupReset(int group) {
  if (pageCalcs_.empty()) return;
  calcEvents_.push_back({static_cast<int32_t>(flow_.size()), group, 0});
}

const std::vector<std::optional<double>>& Layouter::PageCalcValues(int flowIndex) {
  if (flowIndex < replayedUpTo_) {
    replayed_.assign(totalField_.size(), Accumulator());
    replayNext_ = 0;
  }
  replayed_.resize(totalField_.size());
  replayRows_.resize(static_cast<size_t>(sets_.Count()));
  replayedUpTo_ = flowIndex;
  for (; replayNext_ < calcEvents_.size() && calcEvents_[replayNext_].stamp <= flowIndex; ++replayNext_) {
    const CalcEvent& e = calcEvents_[replayNext_];
    for (size_t k = 0; k < totalField_.size(); ++k) {
      if (e.group >= 0) {
        if (totalGroup_[k] == e.group) replayed_[k].Reset();
        continue;
      }
      const FieldRef f = totalField_[k];
      if (f.set < 0 || f.field < 0) {
        replayed_[k].AddRecord();
        continue;
      }
      // A set nobody traverses stays on its first record.
      const int at = std::max(0, eventCursors_[e.cursorAt + static_cast<size_t>(f.set)]);
      if (static_cast<size_t>(at) >= sets_[f.set].Size()) {
        replayed_[k].AddRecord();
        continue;
      }
      Replayed& row = replayRows_[static_cast<size_t>(f.set)];
      if (row.at != at) {
        sets_[f.set].Records().Read(static_cast<size_t>(at), row.values, row.set);
        row.at = at;
      }
      replayed_[k].Add(row.values[static_cast<size_t>(f.field)]);
    }
  }
  pageValues_.clear();
  for (size_t k = 0; k < pageCalcs_.size(); ++k)
    pageValues_.push_back(replayed_[pageCalcTotal_[k]].Value(pageCalcs_[k]->calcType));
  return pageValues_;
}

const Row* Layouter::CurrentRow(int set) const {
  if (set < 0) return nullptr;
  // A set nobody traverses stays on its first record.
  const int at = cursor_[static_cast<size_t>(set)] >= 0 ? cursor_[static_cast<size_t>(set)] : 0;
  return sets_[set].RowAt(at);
}

DataContext Layouter::Data(int set, Calcs* calcs) {
  rows_.resize(static_cast<size_t>(sets_.Count()));
  for (int k = 0; k < sets_.Count(); ++k) rows_[static_cast<size_t>(k)] = CurrentRow(k);
  DataContext d;
  d.rows = &rows_;
  d.set = set;
  if (events_) {
    d.events = &*events_;
    d.handlers = pageState_ ? pageState_ : &events_->Current();
  }
  if (calcs)
    d.calc = [calcs](const Component& c) -> std::optional<double> {
      const auto it = calcs->acc.find(&c);
      if (it == calcs->acc.end()) return std::nullopt;
      return it->second.Value(c.calcType);
    };
  return d;
}

int Layouter::GroupField(const Walk& w, const Group& g) {
  const Report& r = *w.report;
  std::string field = g.breakName;
  if (g.customField) {
    const Component* c = nullptr;
    for (const Band& b : r.bands)
      if (!c) c = FindComponent(b.components, g.breakName);
    if (!c) {
      notes_.Add(0, g.name + ": breaks on " + g.breakName + ", which the report does not have; "
                             "the group never breaks");
      return -1;
    }
    // A component without a field prints the same text on every record.
    if (c->dataField.empty()) return -1;
    field = c->dataField;
  }
  if (w.set < 0) return -1;
  const RecordSet& set = sets_[w.set];
  const int index = FieldIndex(set.fields, field);
  if (index < 0 && set.Size() > 0)
    notes_.Add(0, g.name + ": the data has no field " + field + "; the group never breaks");
  return index;
}

// A subreport in columns shares its width out, or takes the offsets of its
// ColumnPositions (measured from the first) and mmColumnWidth.
void Layouter::ColumnsOfSubreport(Walk& w) {
  std::vector<int32_t> offsets = ColumnOffsets(*w.report, w.width, w.columnWidth);
  w.columnTable = static_cast<int>(columnTables_.size());
  w.columnGroup = ++columnGroups_;
  columnTables_.push_back(std::move(offsets));
}

int32_t Layouter::ColumnOffset(int item, int column) const {
  const int table = flowBands_[static_cast<size_t>(item)].columnTable;
  if (table < 0) return 0;
  const std::vector<int32_t>& offsets = columnTables_[static_cast<size_t>(table)];
  return static_cast<size_t>(column) < offsets.size() ? offsets[static_cast<size_t>(column)] : 0;
}

void Layouter::Push(FlowItem item, PreparedBand band, int32_t dx, int columnTable, bool groupHeader) {
  if (collector_) {
    collector_->push_back({std::move(band), dx});
    return;
  }
  item.height = band.height;
  // A group without a header band passes its flags to the first band it prints.
  item.newPageBefore |= pending_.newPageBefore;
  item.resetPageNo |= pending_.resetPageNo;
  item.newPageThreshold = std::max(item.newPageThreshold, pending_.newPageThreshold);
  pending_ = FlowItem();
  flow_.push_back(std::move(item));
  bands_.Add(std::move(band));
  flowBands_.push_back({dx, flow_.back().columnar ? columnTable : -1,
                        mainSet_ >= 0 ? cursor_[static_cast<size_t>(mainSet_)] : -1, groupHeader});
  if (events_) pageStates_.push_back(events_->PageSnapshot());
  if (!groupHeader) {
    // Group headers stay on the page of the first band that follows them.
    int32_t below = flow_.back().height;
    for (size_t j = flow_.size() - 1; j-- > 0 && flowBands_[j].groupHeader;) {
      flow_[j].keepWithNext = below;
      below += flow_[j].height;
    }
  }
}

void Layouter::EmitBand(const Band& band, int at, int rangeBegin, int rangeEnd, Walk& w,
                        FlowItem proto, bool groupHeader) {
  if (!band.visible) return;
  std::vector<const Component*> subreports;
  for (const Component& c : band.components)
    if (c.kind == ComponentKind::kSubReport && c.visible) {
      if (c.subReport && w.depth < kMaxDepth)
        subreports.push_back(&c);
      else
        notes_.Add(c, c.subReport ? "subreport nested too deep, not printed"
                                  : "subreport without a report, not printed");
    }
  std::stable_sort(subreports.begin(), subreports.end(),
                   [](const Component* a, const Component* b) { return a->top < b->top; });

  // A band with subreports prints in parts: what lies above each subreport
  // (and beside it), the subreport's own bands, and what lies below the last.
  const int record = at >= 0 ? w.rows[static_cast<size_t>(at)] : -1;
  int32_t segmentTop = 0;
  bool first = true;
  auto emitPart = [&](int32_t segmentEnd, int32_t height, bool last) {
    BandPart part;
    for (const Component& c : band.components)
      if (c.kind != ComponentKind::kSubReport && c.top >= (first ? INT32_MIN : segmentTop) &&
          (last || c.top < segmentEnd))
        part.components.push_back(&c);
    part.designHeight = std::max<int32_t>(0, height);
    part.dynamic = band.dynamicHeight && last;
    part.bottomOffset = last ? band.bottomOffset : 0;
    part.yShift = segmentTop;
    part.parentWidth = proto.columnar ? w.columnWidth : w.width;
    part.background = band.background;
    FlowItem item = first ? proto : FlowItem();
    if (!first) {
      item.reprints = proto.reprints;
      item.columnar = proto.columnar;
      item.columns = proto.columns;
      item.across = proto.across;
      item.columnGroup = proto.columnGroup;
    }
    item.splittable = part.dynamic;  // a band that stretches may go on over pages
    // A subreport on the same set moved its cursor; the band shows its own record.
    if (w.set >= 0 && record >= 0) cursor_[static_cast<size_t>(w.set)] = record;
    DataContext data = Data(w.set, &w.calcs);
    if (w.pageCalc) data.calc = w.pageCalc;
    Push(std::move(item), renderer_->Prepare(part, data), w.dx, w.columnTable, groupHeader && first);
    first = false;
  };
  for (const Component* sub : subreports) {
    emitPart(sub->top + sub->height, sub->top - segmentTop, false);
    if (band.kind == BandKind::kDetail) rangeBegin = at, rangeEnd = at + 1;
    WalkSubreport(*sub, w, rangeBegin, rangeEnd, proto.reprints);
    segmentTop = std::max(segmentTop, sub->top + sub->height);
  }
  emitPart(INT32_MAX, band.height - segmentTop, true);
}

// A subreport prints the records of its own pipeline once per print of its
// band: all of them, or those of the master's current record when its set is
// linked. On the pipeline of the report that holds it, it prints the part of
// that report's records the band stands for: the record of a detail band,
// the group of a group band, else all.
void Layouter::WalkSubreport(const Component& sub, const Walk& w, int rangeBegin, int rangeEnd,
                             const std::vector<int>& reprints) {
  const Report& child = *sub.subReport;
  const std::string& pipeline = child.dataPipelineName;
  const int set = sets_.Find(pipeline);
  std::vector<int> rows;
  if (pipeline.empty()) {
    rows = {-1};
  } else if (set >= 0 && set == w.set && w.report && SamePipeline(pipeline, w.report->dataPipelineName)) {
    if (rangeBegin >= 0)
      rows.assign(w.rows.begin() + rangeBegin, w.rows.begin() + std::max(rangeBegin, rangeEnd));
    if (rows.size() == 1 && rows.front() < 0) rows.clear();
  } else if (set >= 0) {
    const int master = sets_[set].master;
    if (master >= 0 && sub.traverseAllData)
      rows = sets_.Matching(set, nullptr);
    else
      rows = sets_.Matching(set, master >= 0 ? CurrentRow(master) : nullptr);
  } else if (sets_.Named()) {
    notes_.Add(sub, "no record set for its pipeline " + pipeline + ": printed without records");
  }
  WalkReport(child, set, std::move(rows), w.dx + sub.left, sub.width, w.depth + 1, reprints,
             w.outlineBase + w.openGroups);
}

void Layouter::WalkReport(const Report& r, int set, std::vector<int> rows, int32_t dx,
                          int32_t width, int depth, const std::vector<int>& outerReprints,
                          int outlineBase) {
  Walk w;
  w.outlineBase = outlineBase;
  w.report = &r;
  w.set = set;
  w.rows = std::move(rows);
  w.dx = dx;
  w.width = width;
  w.depth = depth;
  w.outerReprints = outerReprints;
  if (depth == 0) mainWalk_ = &w;
  if (events_) events_->StartReport(r);
  const int begin = 0, end = static_cast<int>(w.rows.size());
  for (const Band& b : r.bands) CollectCalcs(b.components, w.calcs.list);
  auto groupOf = [&](const Component* c) {
    int group = -1;
    for (size_t g = 0; g < r.groups.size(); ++g)
      if (!c->resetGroup.empty() && platform::SameAscii(r.groups[g].name, c->resetGroup)) group = static_cast<int>(g);
    return group;
  };
  if (depth == 0) {
    // The page bands' calculations are played back for each page, not kept here.
    for (const Component* c : pageCalcs_) {
      const int group = groupOf(c);
      const FieldRef field = renderer_->FieldOf(*c, w.set);
      size_t total = 0;
      while (total < totalField_.size() &&
             !(totalGroup_[total] == group && totalField_[total].set == field.set &&
               totalField_[total].field == field.field))
        ++total;
      if (total == totalField_.size()) {
        totalGroup_.push_back(group);
        totalField_.push_back(field);
      }
      pageCalcTotal_.push_back(total);
      pageCalcIndex_.emplace(c, pageCalcIndex_.size());
    }
    std::erase_if(w.calcs.list, [&](const Component* c) { return pageCalcIndex_.count(c) > 0; });
  }
  for (const Component* c : w.calcs.list) {
    w.calcs.resetGroup.push_back(groupOf(c));
    w.calcs.slot.push_back(&w.calcs.acc.emplace(c, Accumulator()).first->second);
    w.calcs.field.push_back(renderer_->FieldOf(*c, w.set));
  }
  const bool columnar = r.columns > 1;
  if (columnar && depth > 0) ColumnsOfSubreport(w);
  // Details and group bands of a report in columns fill them.
  const Band* detailBand = FirstBand(r, BandKind::kDetail);
  const bool across = detailBand && detailBand->columnsAcross;
  auto inColumns = [&](FlowItem& item) {
    item.columnar = columnar;
    // Only a subreport in columns has a table of its own; the others have none.
    item.columns = columnar && depth > 0 && w.columnTable >= 0
                       ? static_cast<int>(columnTables_[static_cast<size_t>(w.columnTable)].size())
                       : 0;
    item.across = across;
    item.columnGroup = w.columnGroup;
  };
  if (columnar && depth == 0) {
    w.columnTable = 0;
    w.columnWidth = mainColumnWidth_;
  }
  if (depth > 0)
    for (const Band& b : r.bands)
      if ((b.kind == BandKind::kHeader || b.kind == BandKind::kFooter) && !b.components.empty())
        notes_.Add(0, r.name + ": page header and footer of a subreport not printed");

  if (set < 0 && end == 1 && w.rows.front() < 0 && FirstBand(r, BandKind::kDetail))
    notes_.Add(0, (r.name.empty() ? "the report" : r.name) +
                      ": no data pipeline; its detail band prints once");
  const int lastRecord = end > begin ? end - 1 : -1;
  if (const Band* title = FirstBand(r, BandKind::kTitle)) {
    FlowItem item;
    item.body = depth > 0;
    item.reprints = outerReprints;
    EmitBand(*title, begin < end ? begin : -1, begin, end, w, item);
    // A title on a page of its own: the report proper starts on the next.
    if (title->newPage && depth == 0 && !flow_.empty()) {
      flow_.back().body = true;
      pending_.newPageBefore = true;
    }
  }

  const size_t groups = r.groups.size();
  std::vector<int> field(groups), openHeader(groups, -1), groupBegin(groups, begin);
  std::vector<size_t> groupStart(groups, 0);
  for (size_t g = 0; g < groups; ++g) field[g] = GroupField(w, r.groups[g]);
  auto key = [&](size_t g, int at) -> FieldValue {
    const int rec = w.rows[static_cast<size_t>(at)];
    if (field[g] < 0 || rec < 0) return {};
    return sets_[w.set].Records().Value(static_cast<size_t>(rec), static_cast<size_t>(field[g]));
  };
  auto reprints = [&](size_t upTo) {
    std::vector<int> out = outerReprints;
    for (size_t g = 0; g < upTo && g < groups; ++g)
      if (openHeader[g] >= 0 && r.groups[g].reprintOnSubsequentPage) out.push_back(openHeader[g]);
    return out;
  };
  auto bandAt = [&](int index) -> const Band* {
    return index >= 0 && index < static_cast<int>(r.bands.size()) ? &r.bands[static_cast<size_t>(index)]
                                                                    : nullptr;
  };
  auto closeGroups = [&](size_t level, int lastRec) {
    for (size_t g = groups; g-- > level;) {
      const Group& grp = r.groups[g];
      w.openGroups = static_cast<int>(g) + 1;
      if (const Band* footer = bandAt(grp.footerBand)) {
        FlowItem item;
        inColumns(item);
        item.reprints = reprints(g + 1);
        EmitBand(*footer, lastRec, groupBegin[g], lastRec + 1, w, item);
      }
      for (size_t k = 0; k < w.calcs.list.size(); ++k)
        if (w.calcs.resetGroup[k] == static_cast<int>(g)) w.calcs.slot[k]->Reset();
      if (&w == mainWalk_) LogGroupReset(static_cast<int>(g));
      if (events_) events_->ResetGroup(r, grp.name, true);
      if (grp.keepTogether && flow_.size() > groupStart[g]) {
        int32_t total = 0;
        for (size_t k = groupStart[g]; k < flow_.size(); ++k) total += flow_[k].height;
        flow_[groupStart[g]].keepTogether = std::max(flow_[groupStart[g]].keepTogether, total);
      }
      openHeader[g] = -1;
    }
    w.openGroups = static_cast<int>(level);
  };

  for (int rec = begin; rec < end; ++rec) {
    size_t level = groups;
    if (rec == begin) {
      level = 0;
    } else {
      for (size_t g = 0; g < groups && level == groups; ++g)
        if (!(key(g, rec) == key(g, rec - 1))) level = g;
      closeGroups(level, rec - 1);
    }
    // Variables are calculated when their record is reached, before its bands print.
    if (events_) {
      const int reached = w.rows[static_cast<size_t>(rec)];
      if (w.set >= 0 && reached >= 0) cursor_[static_cast<size_t>(w.set)] = reached;
      for (size_t g = level; g < groups; ++g) events_->ResetGroup(r, r.groups[g].name, false);
      events_->CalcRecord(r, Data(w.set, &w.calcs));
    }
    // Groups that open together start one page, before the first band any of
    // them prints: the inner group's header follows the outer one's.
    for (size_t g = level; g < groups; ++g) {
      const Group& grp = r.groups[g];
      pending_.newPageBefore |= grp.newPage && depth == 0;
      pending_.resetPageNo |= grp.resetPageNo && depth == 0;
      pending_.newPageThreshold = std::max(pending_.newPageThreshold, grp.newPageThreshold);
    }
    for (size_t g = level; g < groups; ++g) {
      const Group& grp = r.groups[g];
      w.openGroups = static_cast<int>(g) + 1;
      // The outline: the groups of the report and of its subreports, each
      // under the group it prints in; not those of the page bands.
      if (!collector_) {
        OutlineEntry entry;
        entry.level = w.outlineBase + static_cast<int>(g);
        if (field[g] >= 0)
          entry.caption = FormatFieldValue(key(g, rec), sets_[w.set].fields[static_cast<size_t>(field[g])].kind,
                                           "", options_.separators);
        outlineStarts_.emplace_back(flow_.size(), std::move(entry));
      }
      groupStart[g] = flow_.size();
      groupBegin[g] = rec;
      if (const Band* header = bandAt(grp.headerBand); header && header->visible) {
        int groupEnd = rec + 1;
        while (groupEnd < end) {
          bool same = true;
          for (size_t k = 0; k <= g && same; ++k) same = key(k, groupEnd) == key(k, rec);
          if (!same) break;
          ++groupEnd;
        }
        FlowItem item;
        inColumns(item);
        item.reprints = reprints(g);
        const size_t at = flow_.size();
        EmitBand(*header, rec, rec, groupEnd, w, item, true);
        if (flow_.size() > at) openHeader[g] = static_cast<int>(at);
      }
    }
    const int record = w.rows[static_cast<size_t>(rec)];
    if (w.set >= 0 && record >= 0) cursor_[static_cast<size_t>(w.set)] = record;
    const Row* own = CurrentRow(w.set);
    for (size_t k = 0; k < w.calcs.list.size() && record >= 0; ++k) {
      const FieldRef f = w.calcs.field[k];
      Accumulator& acc = *w.calcs.slot[k];
      const Row* row = f.set == w.set ? own : CurrentRow(f.set);
      if (f.field >= 0 && row)
        acc.Add((*row)[static_cast<size_t>(f.field)]);
      else
        acc.AddRecord();
    }
    if (&w == mainWalk_ && record >= 0) LogRecordAdded();
    if (const Band* detail = FirstBand(r, BandKind::kDetail)) {
      FlowItem item;
      inColumns(item);
      item.reprints = reprints(groups);
      EmitBand(*detail, rec, begin, end, w, item);
    }
  }
  if (end > begin) closeGroups(0, end - 1);
  pending_ = FlowItem();

  if (const Band* summary = FirstBand(r, BandKind::kSummary)) {
    FlowItem item;
    item.afterColumnFooter = depth == 0;
    item.reprints = outerReprints;
    EmitBand(*summary, lastRecord, begin, end, w, item);
  }
  if (depth == 0) mainWalk_ = nullptr;
}

// A group starts where the first band it printed (or, printing none, the
// next band of the report) stands on the pages.
void Layouter::PlaceOutline(const std::vector<PagePlan>& plans) {
  if (outlineStarts_.empty() || plans.empty()) return;
  std::vector<std::pair<int, int32_t>> placed(flow_.size(), {-1, 0});
  for (size_t page = 0; page < plans.size(); ++page)
    for (const Placement& p : plans[page].placements)
      if (p.slot == Slot::kFlow && p.item >= 0 && placed[static_cast<size_t>(p.item)].first < 0)
        placed[static_cast<size_t>(p.item)] = {static_cast<int>(page), p.y};
  // Where each flow item, or the first placed one after it, stands.
  const std::pair<int, int32_t> end = {static_cast<int>(plans.size()) - 1,
                                       report_.printerSetup.marginTop};
  std::pair<int, int32_t> next = end;
  for (size_t i = placed.size(); i-- > 0;) {
    if (placed[i].first >= 0)
      next = placed[i];
    else
      placed[i] = next;
  }
  for (auto& [flowIndex, entry] : outlineStarts_) {
    std::tie(entry.page, entry.y) = flowIndex < placed.size() ? placed[flowIndex] : end;
    doc_.outline.push_back(std::move(entry));
  }
}

// Page bands print on every page from the records and totals of that page;
// a subreport in one prints there, its bands stacked in the band's place.
PreparedBand Layouter::PreparePageBand(const Band& band, int record, int flowIndex, int stateIndex) {
  if (mainSet_ >= 0) cursor_[static_cast<size_t>(mainSet_)] = record;
  const std::vector<std::optional<double>>* values =
      !pageCalcs_.empty() && flowIndex >= 0 && static_cast<size_t>(flowIndex) < flow_.size()
          ? &PageCalcValues(flowIndex)
          : nullptr;
  std::function<std::optional<double>(const Component&)> calc;
  if (values) {
    calc = [this, values](const Component& c) -> std::optional<double> {
      const auto it = pageCalcIndex_.find(&c);
      return it == pageCalcIndex_.end() ? std::nullopt : (*values)[it->second];
    };
  } else {
    calc = [](const Component& c) -> std::optional<double> {
      if (c.calcType == CalcType::kSum || c.calcType == CalcType::kCount) return 0.0;
      return std::nullopt;
    };
  }
  const PrinterSetup& ps = report_.printerSetup;
  Walk w;
  w.report = &report_;
  w.set = mainSet_;
  w.rows = {record};
  w.width = ps.paperWidth - ps.marginLeft - ps.marginRight;
  w.pageCalc = std::move(calc);
  std::vector<Collected> parts;
  collector_ = &parts;
  // Page bands print what the handlers held when the page's band printed.
  if (events_ && !pageStates_.empty())
    pageState_ = pageStates_[static_cast<size_t>(
                                 std::clamp<int>(stateIndex, 0, static_cast<int>(pageStates_.size()) - 1))]
                     .get();
  EmitBand(band, 0, 0, 1, w, FlowItem());
  pageState_ = nullptr;
  collector_ = nullptr;
  if (parts.size() == 1) return std::move(parts.front().band);
  PreparedBand out;
  for (Collected& part : parts) {
    OffsetBand(part.band, part.dx, out.height);
    out.height += part.band.height;
    for (Piece& piece : part.band.pieces) out.pieces.push_back(std::move(piece));
  }
  return out;
}

Document Layouter::Run() {
  const Report& r = report_;
  const PrinterSetup& ps = r.printerSetup;
  doc_.title = ps.documentName;
  doc_.outlineWanted = report_.outlineEnabled;
  const Band* pageBands[4] = {FirstBand(r, BandKind::kHeader), FirstBand(r, BandKind::kFooter),
                              FirstBand(r, BandKind::kColumnHeader),
                              FirstBand(r, BandKind::kColumnFooter)};
  // The page style prints behind everything on every page, from the
  // printable area's corner.
  const Band* pageStyle = FirstBand(r, BandKind::kPageStyle);
  if (pageStyle && (!pageStyle->visible || pageStyle->components.empty())) pageStyle = nullptr;
  if (pageStyle) notes_.Add(0, (pageStyle->name.empty() ? std::string("the page style") : pageStyle->name) +
                                   ": printed on every page (StartPage, EndPage and SinglePage are not followed)");
  for (const Band* b : pageBands)
    if (b) CollectCalcs(b->components, pageCalcs_);
  if (pageStyle) CollectCalcs(pageStyle->components, pageCalcs_);

  const int32_t width = ps.paperWidth - ps.marginLeft - ps.marginRight;
  std::vector<int32_t> columnX{0};
  if (r.columns > 1) {
    columnX = ColumnOffsets(r, width, mainColumnWidth_);
  }
  columnTables_.push_back(columnX);
  mainSet_ = sets_.Find(r.dataPipelineName);
  std::vector<int> rows;
  if (r.dataPipelineName.empty()) {
    rows = {-1};
  } else if (mainSet_ >= 0) {
    const int master = sets_[mainSet_].master;
    rows = sets_.Matching(mainSet_, master >= 0 ? CurrentRow(master) : nullptr);
  } else if (sets_.Named()) {
    notes_.Add(0, (r.name.empty() ? "the report" : r.name) + ": no record set for its pipeline " +
                      r.dataPipelineName + "; printed without records");
  }
  WalkReport(r, mainSet_, std::move(rows), 0, width, 0, {});
  // Page bands show the main report's records; every other set its first.
  std::fill(cursor_.begin(), cursor_.end(), -1);

  // Page bands are as high as designed, or as they grow with the first record.
  const int firstRecord = mainSet_ >= 0 && sets_[mainSet_].Size() > 0 ? 0 : -1;
  int32_t heights[4] = {0, 0, 0, 0};
  for (int k = 0; k < 4; ++k)
    if (pageBands[k])
      heights[k] = pageBands[k]->dynamicHeight || HasSubreport(*pageBands[k])
                       ? PreparePageBand(*pageBands[k], firstRecord, -1).height
                       : pageBands[k]->height;
  PageFrame frame;
  frame.top = ps.marginTop;
  frame.bottom = ps.paperHeight - ps.marginBottom;
  frame.header = heights[0];
  frame.footer = heights[1];
  frame.columnHeader = heights[2];
  frame.columnFooter = heights[3];
  frame.headerOnFirstPage = !pageBands[0] || pageBands[0]->printOnFirstPage;
  frame.footerOnFirstPage = !pageBands[1] || pageBands[1]->printOnFirstPage;
  if (columnX.size() > 1) frame.columns = columnX;

  // Bands placed once give their items to the page; reprinted headers copy them.
  std::vector<bool> reprinted(flow_.size());
  for (const FlowItem& item : flow_)
    for (int k : item.reprints) reprinted[static_cast<size_t>(k)] = true;
  // A band taller than a page (a stretching memo) goes on over the following
  // pages, cut between the lines of its texts.
  const int32_t body = BodyHeight(frame);
  std::vector<FontMetrics> fontMetrics;
  for (size_t i = 0; i < flow_.size(); ++i) {
    if (flow_[i].columnar || reprinted[i]) flow_[i].splittable = false;
    if (flow_[i].height <= body || !flow_[i].splittable) continue;
    while (fontMetrics.size() < doc_.fonts.size()) fontMetrics.push_back(measurer_.Metrics(doc_.fonts[fontMetrics.size()]));
    flow_[i].keep = KeepRanges(bands_[i], fontMetrics, body);
    bands_.Unload(i);
  }

  const std::vector<PagePlan> plans = BreakPages(frame, flow_);
  PlaceOutline(plans);
  // The parts of the split bands, cut all at once when the first is placed.
  struct SplitBand {
    std::vector<int32_t> cuts{0};
    std::vector<PreparedBand> parts;
    size_t next = 0;
  };
  std::unordered_map<int, SplitBand> splits;
  // The page each band prints on last: its memory is given back after it.
  std::vector<int> lastPage(flow_.size(), -1);
  for (size_t page = 0; page < plans.size(); ++page)
    for (const Placement& p : plans[page].placements)
      if (p.slot == Slot::kFlow || p.slot == Slot::kReprint) {
        lastPage[static_cast<size_t>(p.item)] = static_cast<int>(page);
        if (p.to >= 0) splits[p.item].cuts.push_back(p.to);
      }
  if (options_.pages) options_.pages->Begin(doc_, static_cast<int>(plans.size()));
  SuppressState suppress;
  for (const PagePlan& plan : plans) {
    // The last page keeps the room of a header or footer it does not print.
    const bool last = &plan == &plans.back();
    Page page;
    page.width = ps.paperWidth;
    page.height = ps.paperHeight;
    page.pageNo = plan.pageNo;
    PageContext ctx{plan.pageNo, plan.pageCount, options_.printDateTime, ps.documentName};
    // Page bands show the first record on the page at the top, the last at the bottom.
    int firstFlow = -1, lastFlow = -1, firstReprint = -1;
    for (const Placement& p : plan.placements) {
      if (p.slot == Slot::kReprint && firstReprint < 0) firstReprint = p.item;
      if (p.slot != Slot::kFlow) continue;
      if (firstFlow < 0) firstFlow = p.item;
      lastFlow = p.item;
    }
    if (firstFlow < 0) firstFlow = lastFlow = firstReprint;
    auto recordOf = [&](int flowIndex) {
      return flowIndex >= 0 ? flowBands_[static_cast<size_t>(flowIndex)].record : firstRecord;
    };
    size_t itemCount = 0;
    for (const Placement& p : plan.placements)
      if (p.slot == Slot::kFlow || p.slot == Slot::kReprint)
        for (const Piece& piece : bands_[static_cast<size_t>(p.item)].pieces)
          itemCount += piece.items.size() + 3;
    page.items.reserve(itemCount + 64);
    if (pageStyle) {
      PreparedBand background = PreparePageBand(*pageStyle, recordOf(firstFlow), firstFlow - 1, firstFlow);
      renderer_->Place(background, true, ps.marginLeft, ps.marginTop, ctx, suppress, page.items);
    }
    // A suppressed value stays suppressed over a page break unless its
    // component reprints it on the pages that follow.
    std::erase_if(suppress.last, [](const auto& entry) { return entry.first->reprintOnSubsequent; });
    for (const Placement& p : plan.placements) {
      const Band* pageBand = nullptr;
      int flowIndex = lastFlow;
      switch (p.slot) {
        case Slot::kFlow:
        case Slot::kReprint: {
          PreparedBand& band = bands_[static_cast<size_t>(p.item)];
          const int32_t x = ps.marginLeft + flowBands_[static_cast<size_t>(p.item)].dx +
                            ColumnOffset(p.item, p.column);
          if (p.to < 0) {
            renderer_->Place(band, !reprinted[static_cast<size_t>(p.item)], x, p.y, ctx, suppress,
                             page.items);
            continue;
          }
          if (p.cutsLine)
            notes_.Add(0, "cut at a page break: a line taller than the page, or a band over more "
                          "pages than a band may take (" + std::to_string(kMaxBandPages) + ")");
          SplitBand& split = splits[p.item];
          if (split.parts.empty()) split.parts = SliceBand(band, split.cuts);
          if (split.next < split.parts.size())
            renderer_->Place(split.parts[split.next++], true, x, p.y - p.from, ctx, suppress, page.items);
          if (split.next == split.parts.size()) splits.erase(p.item);
          continue;
        }
        case Slot::kPageHeader:
          pageBand = pageBands[0];
          flowIndex = firstFlow;
          break;
        case Slot::kColumnHeader:
          pageBand = pageBands[2];
          flowIndex = firstFlow;
          break;
        case Slot::kPageFooter:
          pageBand = pageBands[1];
          break;
        case Slot::kColumnFooter:
          pageBand = pageBands[3];
          break;
      }
      if (!pageBand || (last && !pageBand->printOnLastPage && &plan != &plans.front() &&
                        (pageBand == pageBands[0] || pageBand == pageBands[1])))
        continue;
      // A header's totals are those carried over from the pages before.
      int snapshot = flowIndex;
      if (flowIndex == firstFlow && (p.slot == Slot::kPageHeader || p.slot == Slot::kColumnHeader))
        snapshot = firstFlow - 1;
      PreparedBand band = PreparePageBand(*pageBand, recordOf(flowIndex), snapshot, flowIndex);
      renderer_->Place(band, true, ps.marginLeft + columnX[static_cast<size_t>(p.column)], p.y, ctx,
                       suppress, page.items);
    }
    page.items.shrink_to_fit();  // the reservation above counts only the flow's items
    for (const Placement& p : plan.placements)
      if ((p.slot == Slot::kFlow || p.slot == Slot::kReprint) &&
          lastPage[static_cast<size_t>(p.item)] == &plan - plans.data())
        bands_.Release(static_cast<size_t>(p.item));
    if (options_.pages)
      options_.pages->TakePage(doc_, std::move(page));
    else
      doc_.pages.push_back(std::move(page));
  }
  return std::move(doc_);
}

}  // namespace

Document LayOutReport(const Report& report, const std::vector<PipelineData>& data,
                      TextMeasurer& measurer, const LayoutOptions& options) {
  Layouter layouter(report, data, measurer, options);
  return layouter.Run();
}

Document LayOutReport(const Report& report, RecordSource* source, TextMeasurer& measurer,
                      const LayoutOptions& options) {
  std::vector<PipelineData> data;
  if (source) data.push_back({std::string(), source, {}});
  return LayOutReport(report, data, measurer, options);
}

}  // namespace engine
