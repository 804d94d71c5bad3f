/*
 * Turns a report model and its records into pages of positioned items. The constructor reads every
 * record into memory. Run first walks the report, and each subreport through EmitBand, into one
 * flat flow of prepared bands, with parallel vectors for each item's offset, record and
 * group-header flag. While the flow is built, the main report's values of the page-band
 * calculations are stored after each item. BreakPages then splits the flow into page plans. Run
 * places the flow bands and prepares each page band from the records and stored values of the
 * first or last item on that page.
 */
#include "engine/layout.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <unordered_map>

#include "engine/band_renderer.h"
#include "engine/calculations.h"
#include "engine/page_breaker.h"

namespace engine {
namespace {

// Subreports inside subreports deeper than this are not followed: a
// template cannot nest that deep by design, only by a loop.
constexpr int kMaxDepth = 8;

// Compares byte by byte through tolower after checking the lengths, so "Total" and "TOTAL" match
// but names of different lengths never do.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Only the first visible band of a kind counts; later bands of that kind are ignored, and null
// means there is none.
const Band* FirstBand(const Report& r, BandKind kind) {
  for (const Band& b : r.bands)
    if (b.kind == kind && b.visible) return &b;
  return nullptr;
}

// Depth first: a component is tested before its children, and all of its children before its next
// sibling, so the first match in that order wins.
const Component* FindComponent(const std::vector<Component>& list, std::string_view name) {
  for (const Component& c : list) {
    if (SameName(c.name, name)) return &c;
    if (const Component* found = FindComponent(c.children, name)) return found;
  }
  return nullptr;
}

// Gathers the calculation components at every depth in document order; the pointers stay valid
// only as long as the report's component vectors.
void CollectCalcs(const std::vector<Component>& list, std::vector<const Component*>& out) {
  for (const Component& c : list) {
    if (c.kind == ComponentKind::kDBCalc) out.push_back(&c);
    CollectCalcs(c.children, out);
  }
}

// Single use: the constructor buffers all records, and Run moves the document out, so Run is
// called once.
class Layouter {
 public:
  Layouter(const Report& report, RecordSource* source, TextMeasurer& measurer,
           const LayoutOptions& options)
      : report_(report), options_(options), notes_(options.notes) {
    if (source) {
      fields_ = source->Fields();
      // Reading stops at Eof or as soon as First or Next fails; each row holds one value per
      // field, in field order.
      for (bool ok = source->First(); ok && !source->Eof(); ok = source->Next()) {
        std::vector<FieldValue> row;
        row.reserve(fields_.size());
        for (size_t i = 0; i < fields_.size(); ++i) row.push_back(source->Value(static_cast<int>(i)));
        records_.push_back(std::move(row));
      }
    }
    // The renderer is built only after the field list has been read, so it is given the complete
    // list.
    renderer_.emplace(doc_, measurer, options_, fields_, notes_);
  }

  Document Run();

 private:
  // list and resetGroup run in parallel by index; acc is keyed by component pointer.
  struct Calcs {
    std::vector<const Component*> list;
    std::vector<int> resetGroup;  // index into the report's groups, -1 for the report
    std::unordered_map<const Component*, Accumulator> acc;
  };
  // The state of one report or subreport walk: dx is its horizontal offset on the page, width its
  // available width, and outerReprints the flow indices of headers reprinted by the enclosing
  // walks.
  struct Walk {
    const Report* report = nullptr;
    int32_t dx = 0, width = 0;
    int depth = 0;
    Calcs calcs;
    std::vector<int> outerReprints;
  };

  void WalkReport(const Report& r, int begin, int end, int32_t dx, int32_t width, int depth,
                  const std::vector<int>& outerReprints);
  void EmitBand(const Band& band, int record, int rangeBegin, int rangeEnd, Walk& w,
                FlowItem proto, bool groupHeader = false);
  void Push(FlowItem item, PreparedBand band, int32_t dx, int record, bool groupHeader);
  DataContext Data(int record, Calcs* calcs);
  int GroupField(const Report& r, const Group& g);
  PreparedBand PreparePageBand(const Band& band, int record, int flowIndex);

  const Report& report_;
  const LayoutOptions& options_;
  NoteSink notes_;
  Document doc_;
  std::vector<FieldInfo> fields_;
  std::vector<std::vector<FieldValue>> records_;
  std::optional<BandRenderer> renderer_;

  std::vector<FlowItem> flow_;
  std::vector<PreparedBand> prepared_;
  std::vector<int32_t> flowDx_;
  std::vector<int> flowRecord_;
  std::vector<bool> isGroupHeader_;
  FlowItem pending_;  // flags of a group without a header band, for the next item

  // Values of the main report's calculations after each flow item, for the
  // page bands (a page footer's total is the total up to that page).
  Walk* mainWalk_ = nullptr;
  std::vector<const Component*> pageCalcs_;
  std::vector<std::vector<std::optional<double>>> calcSnapshots_;
};

// A record outside the buffered rows, such as -1 when there are none, leaves record unset. The
// calc lambda keeps the Calcs pointer and reads the accumulator when it is called, so the context
// must not outlive the walk.
DataContext Layouter::Data(int record, Calcs* calcs) {
  DataContext d;
  if (record >= 0 && record < static_cast<int>(records_.size()))
    d.record = &records_[static_cast<size_t>(record)];
  if (calcs)
    d.calc = [calcs](const Component& c) -> std::optional<double> {
      const auto it = calcs->acc.find(&c);
      if (it == calcs->acc.end()) return std::nullopt;
      return it->second.Value(c.calcType);
    };
  return d;
}

// Returns the field index the group's key is read from, or -1. With -1 the key is the same on
// every record, so the group opens once and never breaks. For a custom field the first component
// found with that name, band by band, supplies the field.
int Layouter::GroupField(const Report& r, const Group& g) {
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
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameName(fields_[i].name, field)) return static_cast<int>(i);
  if (!records_.empty())
    notes_.Add(0, g.name + ": the data has no field " + field + "; the group never breaks");
  return -1;
}

// Keeps flow_, prepared_, flowDx_, flowRecord_ and isGroupHeader_ in step: index k in each
// describes the same flow item.
void Layouter::Push(FlowItem item, PreparedBand band, int32_t dx, int record, bool groupHeader) {
  item.height = band.height;
  // A group without a header band passes its flags to the first band it prints.
  item.newPageBefore |= pending_.newPageBefore;
  item.resetPageNo |= pending_.resetPageNo;
  item.newPageThreshold = std::max(item.newPageThreshold, pending_.newPageThreshold);
  pending_ = FlowItem();
  flow_.push_back(std::move(item));
  prepared_.push_back(std::move(band));
  flowDx_.push_back(dx);
  flowRecord_.push_back(record);
  isGroupHeader_.push_back(groupHeader);
  if (!groupHeader) {
    // Group headers stay on the page of the first band that follows them.
    int32_t below = flow_.back().height;
    // Walks back over the run of group headers just before the new item. Headers A (20 high) and B
    // (15) before a 30-high detail give B.keepWithNext 30 and A.keepWithNext 45.
    for (size_t j = flow_.size() - 1; j-- > 0 && isGroupHeader_[j];) {
      flow_[j].keepWithNext = below;
      below += flow_[j].height;
    }
  }
  // One snapshot per flow item, so snapshot k belongs to flow item k, as long as a main walk is
  // running.
  if (!pageCalcs_.empty() && mainWalk_) {
    std::vector<std::optional<double>> values;
    for (const Component* c : pageCalcs_) {
      const auto it = mainWalk_->calcs.acc.find(c);
      values.push_back(it == mainWalk_->calcs.acc.end() ? std::nullopt
                                                         : it->second.Value(c->calcType));
    }
    calcSnapshots_.push_back(std::move(values));
  }
}

// proto carries the page flags and reprints meant for the first part of the band; groupHeader
// marks only that first part.
void Layouter::EmitBand(const Band& band, int record, int rangeBegin, int rangeEnd, Walk& w,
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
  // Subreports are cut out top to bottom; the stable sort keeps design order among subreports with
  // the same top.
  std::stable_sort(subreports.begin(), subreports.end(),
                   [](const Component* a, const Component* b) { return a->top < b->top; });

  // A band with subreports prints in parts: what lies above each subreport
  // (and beside it), the subreport's own bands, and what lies below the last.
  int32_t segmentTop = 0;
  bool first = true;
  // A band 100 high with a subreport at top 30, 20 high, gives a first part of the components
  // above 50, 30 high. Then come the subreport's bands. The last part holds the components from 50
  // down, is 50 high and is shifted up by 50. Only the last part may grow or keep the bottom
  // offset.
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
    part.parentWidth = w.width;
    part.background = band.background;
    // Later parts drop the page flags so that only the first part can break the page, but they
    // keep the reprints.
    FlowItem item = first ? proto : FlowItem();
    if (!first) item.reprints = proto.reprints;
    Push(std::move(item), renderer_->Prepare(part, Data(record, &w.calcs)), w.dx, record,
         groupHeader && first);
    first = false;
  };
  for (const Component* sub : subreports) {
    emitPart(sub->top + sub->height, sub->top - segmentTop, false);
    int b = rangeBegin, e = rangeEnd;
    // A subreport in the detail band sees only the current record; in any other band it sees the
    // whole range the band covers.
    if (band.kind == BandKind::kDetail) b = record, e = record + 1;
    WalkReport(*sub->subReport, b, e, w.dx + sub->left, sub->width, w.depth + 1, proto.reprints);
    // The max keeps the cut from moving back up when subreports overlap.
    segmentTop = std::max(segmentTop, sub->top + sub->height);
  }
  emitPart(INT32_MAX, band.height - segmentTop, true);
}

void Layouter::WalkReport(const Report& r, int begin, int end, int32_t dx, int32_t width, int depth,
                          const std::vector<int>& outerReprints) {
  Walk w;
  w.report = &r;
  w.dx = dx;
  w.width = width;
  w.depth = depth;
  w.outerReprints = outerReprints;
  // mainWalk_ points at this local Walk and is cleared at the end, so snapshots are read only
  // while the main walk is running.
  if (depth == 0) mainWalk_ = &w;
  for (const Band& b : r.bands) CollectCalcs(b.components, w.calcs.list);
  for (const Component* c : w.calcs.list) {
    int group = -1;
    // A calculation resets with the group of that name; if several groups share the name, the last
    // one wins, and -1 means it never resets.
    for (size_t g = 0; g < r.groups.size(); ++g)
      if (!c->resetGroup.empty() && SameName(r.groups[g].name, c->resetGroup)) group = static_cast<int>(g);
    w.calcs.resetGroup.push_back(group);
    w.calcs.acc.emplace(c, Accumulator());
  }
  if (r.columns > 1) notes_.Add(0, r.name + ": " + std::to_string(r.columns) + " columns printed as one");
  if (depth > 0)
    for (const Band& b : r.bands)
      if ((b.kind == BandKind::kHeader || b.kind == BandKind::kFooter) && !b.components.empty())
        notes_.Add(0, r.name + ": page header and footer of a subreport not printed");

  // -1 stands for no record when the range is empty; the title and summary then get no record.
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
  // openHeader holds the flow index of each open group's header, or -1; groupBegin holds the
  // group's first record, and groupStart its first flow index.
  std::vector<int> field(groups), openHeader(groups, -1), groupBegin(groups, begin);
  std::vector<size_t> groupStart(groups, 0);
  for (size_t g = 0; g < groups; ++g) field[g] = GroupField(r, r.groups[g]);
  // Groups without a field compare a shared empty value, so they never differ between records.
  auto key = [&](size_t g, int rec) -> const FieldValue* {
    static const FieldValue kNone;
    return field[g] < 0 ? &kNone : &records_[static_cast<size_t>(rec)][static_cast<size_t>(field[g])];
  };
  // The headers repeated on a new page: the outer walk's, plus those of open groups above level
  // upTo that ask to be reprinted.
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
  // Closes groups from the innermost out to level. Each footer covers groupBegin through lastRec
  // and is emitted before the group's accumulators reset, so it sees the group's totals.
  auto closeGroups = [&](size_t level, int lastRec) {
    for (size_t g = groups; g-- > level;) {
      const Group& grp = r.groups[g];
      if (const Band* footer = bandAt(grp.footerBand)) {
        FlowItem item;
        item.reprints = reprints(g + 1);
        EmitBand(*footer, lastRec, groupBegin[g], lastRec + 1, w, item);
      }
      for (size_t k = 0; k < w.calcs.list.size(); ++k)
        if (w.calcs.resetGroup[k] == static_cast<int>(g)) w.calcs.acc[w.calcs.list[k]].Reset();
      // The group's first item records the height of everything the group emitted, for the page
      // breaker.
      if (grp.keepTogether && flow_.size() > groupStart[g]) {
        int32_t total = 0;
        for (size_t k = groupStart[g]; k < flow_.size(); ++k) total += flow_[k].height;
        flow_[groupStart[g]].keepTogether = std::max(flow_[groupStart[g]].keepTogether, total);
      }
      openHeader[g] = -1;
    }
  };

  // level is the outermost group whose key changed. With groups Country then City, a new country
  // closes and reopens both; a new city in the same country closes and reopens only City.
  for (int rec = begin; rec < end; ++rec) {
    size_t level = groups;
    if (rec == begin) {
      level = 0;
    } else {
      for (size_t g = 0; g < groups && level == groups; ++g)
        if (!(*key(g, rec) == *key(g, rec - 1))) level = g;
      closeGroups(level, rec - 1);
    }
    for (size_t g = level; g < groups; ++g) {
      const Group& grp = r.groups[g];
      groupStart[g] = flow_.size();
      groupBegin[g] = rec;
      // Page breaks and page-number resets apply only in the main report; the threshold applies at
      // any depth.
      pending_.newPageBefore |= grp.newPage && depth == 0;
      pending_.resetPageNo |= grp.resetPageNo && depth == 0;
      pending_.newPageThreshold = std::max(pending_.newPageThreshold, grp.newPageThreshold);
      if (const Band* header = bandAt(grp.headerBand); header && header->visible) {
        // Scans ahead while this group's key and every outer key still match, so groupEnd is one
        // past the group's last record.
        int groupEnd = rec + 1;
        while (groupEnd < end) {
          bool same = true;
          for (size_t k = 0; k <= g && same; ++k) same = *key(k, groupEnd) == *key(k, rec);
          if (!same) break;
          ++groupEnd;
        }
        FlowItem item;
        item.reprints = reprints(g);
        const size_t at = flow_.size();
        EmitBand(*header, rec, rec, groupEnd, w, item, true);
        // openHeader is set only if the header actually emitted an item, at the index of its first
        // part.
        if (flow_.size() > at) openHeader[g] = static_cast<int>(at);
      }
    }
    // Headers are prepared before this record is added to the accumulators. A calculation without
    // a field counts records.
    for (size_t k = 0; k < w.calcs.list.size(); ++k) {
      const int f = renderer_->FieldOf(*w.calcs.list[k]);
      Accumulator& acc = w.calcs.acc[w.calcs.list[k]];
      if (f >= 0)
        acc.Add(records_[static_cast<size_t>(rec)][static_cast<size_t>(f)]);
      else
        acc.AddRecord();
    }
    if (const Band* detail = FirstBand(r, BandKind::kDetail)) {
      FlowItem item;
      item.reprints = reprints(groups);
      EmitBand(*detail, rec, begin, end, w, item);
    }
  }
  // Closes every group still open, with the last record of the range.
  if (end > begin) closeGroups(0, end - 1);
  // Group flags never carried to a band are dropped, so they cannot reach the summary or the
  // enclosing report.
  pending_ = FlowItem();

  if (const Band* summary = FirstBand(r, BandKind::kSummary)) {
    FlowItem item;
    item.afterColumnFooter = depth == 0;
    item.reprints = outerReprints;
    EmitBand(*summary, lastRecord, begin, end, w, item);
  }
  if (depth == 0) mainWalk_ = nullptr;
}

// Page bands never contain subreports. Their calculations come from the snapshot of flowIndex when
// there is one. Otherwise sums and counts read 0 and every other kind has no value.
PreparedBand Layouter::PreparePageBand(const Band& band, int record, int flowIndex) {
  BandPart part;
  for (const Component& c : band.components) {
    if (c.kind == ComponentKind::kSubReport)
      notes_.Add(c, "subreport in a page band not printed");
    else
      part.components.push_back(&c);
  }
  part.designHeight = band.height;
  part.dynamic = band.dynamicHeight;
  part.bottomOffset = band.bottomOffset;
  const PrinterSetup& ps = report_.printerSetup;
  part.parentWidth = ps.paperWidth - ps.marginLeft - ps.marginRight;
  part.background = band.background;
  DataContext data = Data(record, nullptr);
  if (flowIndex >= 0 && static_cast<size_t>(flowIndex) < calcSnapshots_.size()) {
    const std::vector<std::optional<double>>* values = &calcSnapshots_[static_cast<size_t>(flowIndex)];
    data.calc = [this, values](const Component& c) -> std::optional<double> {
      for (size_t k = 0; k < pageCalcs_.size(); ++k)
        if (pageCalcs_[k] == &c) return (*values)[k];
      return std::nullopt;
    };
  } else {
    data.calc = [](const Component& c) -> std::optional<double> {
      if (c.calcType == CalcType::kSum || c.calcType == CalcType::kCount) return 0.0;
      return std::nullopt;
    };
  }
  return renderer_->Prepare(part, data);
}

Document Layouter::Run() {
  const Report& r = report_;
  const PrinterSetup& ps = r.printerSetup;
  doc_.title = ps.documentName;
  const Band* pageBands[4] = {FirstBand(r, BandKind::kHeader), FirstBand(r, BandKind::kFooter),
                              FirstBand(r, BandKind::kColumnHeader),
                              FirstBand(r, BandKind::kColumnFooter)};
  // Page calculations are collected in the order header, footer, column header, column footer,
  // matching pageBands.
  for (const Band* b : pageBands)
    if (b) CollectCalcs(b->components, pageCalcs_);

  const int32_t width = ps.paperWidth - ps.marginLeft - ps.marginRight;
  WalkReport(r, 0, static_cast<int>(records_.size()), 0, width, 0, {});

  // Page bands are as high as designed, or as they grow with the first record.
  const int firstRecord = records_.empty() ? -1 : 0;
  int32_t heights[4] = {0, 0, 0, 0};
  // A growing page band is measured once, with the first record, and keeps that height on every
  // page.
  for (int k = 0; k < 4; ++k)
    if (pageBands[k])
      heights[k] = pageBands[k]->dynamicHeight ? PreparePageBand(*pageBands[k], firstRecord, -1).height
                                               : pageBands[k]->height;
  PageFrame frame;
  frame.top = ps.marginTop;
  frame.bottom = ps.paperHeight - ps.marginBottom;
  frame.header = heights[0];
  frame.footer = heights[1];
  frame.columnHeader = heights[2];
  frame.columnFooter = heights[3];
  // A missing band counts as printed on the first page.
  frame.headerOnFirstPage = !pageBands[0] || pageBands[0]->printOnFirstPage;
  frame.footerOnFirstPage = !pageBands[1] || pageBands[1]->printOnFirstPage;

  const std::vector<PagePlan> plans = BreakPages(frame, flow_);
  // Bands placed once give their items to the page; reprinted headers copy them.
  std::vector<bool> reprinted(flow_.size());
  for (const FlowItem& item : flow_)
    for (int k : item.reprints) reprinted[static_cast<size_t>(k)] = true;
  for (const PagePlan& plan : plans) {
    // The last page keeps the room of a header or footer it does not print.
    const bool last = &plan == &plans.back();
    Page page;
    page.width = ps.paperWidth;
    page.height = ps.paperHeight;
    page.pageNo = plan.pageNo;
    PageContext ctx{plan.pageNo, plan.pageCount, options_.printDateTime, ps.documentName};
    // Page bands show the first record on the page at the top, the last at the bottom.
    int firstFlow = -1, lastFlow = -1;
    // firstFlow and lastFlow stay -1 on a page with no flow items; recordOf then falls back to the
    // first record.
    for (const Placement& p : plan.placements)
      if (p.slot == Slot::kFlow || p.slot == Slot::kReprint) {
        if (firstFlow < 0) firstFlow = p.item;
        lastFlow = p.item;
      }
    auto recordOf = [&](int flowIndex) {
      return flowIndex >= 0 ? flowRecord_[static_cast<size_t>(flowIndex)] : firstRecord;
    };
    size_t itemCount = 0;
    for (const Placement& p : plan.placements)
      if (p.slot == Slot::kFlow || p.slot == Slot::kReprint)
        for (const Piece& piece : prepared_[static_cast<size_t>(p.item)].pieces)
          itemCount += piece.items.size() + 3;
    // The reserve is an estimate: each piece's items plus 3, plus 64 for the page bands.
    page.items.reserve(itemCount + 64);
    SuppressState suppress;
    for (const Placement& p : plan.placements) {
      const Band* pageBand = nullptr;
      // Footers default to the last flow item on the page.
      int flowIndex = lastFlow;
      switch (p.slot) {
        case Slot::kFlow:
        case Slot::kReprint:
          renderer_->Place(prepared_[static_cast<size_t>(p.item)], !reprinted[static_cast<size_t>(p.item)],
                           ps.marginLeft + flowDx_[static_cast<size_t>(p.item)], p.y, ctx, suppress,
                           page.items);
          continue;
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
      // A page header or footer is left out on the last page when it is not printed there, unless
      // the last page is also the first.
      if (!pageBand || (last && !pageBand->printOnLastPage && &plan != &plans.front() &&
                        (pageBand == pageBands[0] || pageBand == pageBands[1])))
        continue;
      // A header's totals are those carried over from the pages before.
      int snapshot = flowIndex;
      // A page starting with flow item 7 takes snapshot 6. Item 0 gives -1 and an empty page gives
      // -2, and both read the zero totals.
      if (flowIndex == firstFlow && (p.slot == Slot::kPageHeader || p.slot == Slot::kColumnHeader))
        snapshot = firstFlow - 1;
      PreparedBand band = PreparePageBand(*pageBand, recordOf(flowIndex), snapshot);
      renderer_->Place(band, true, ps.marginLeft, p.y, ctx, suppress, page.items);
    }
    doc_.pages.push_back(std::move(page));
  }
  return std::move(doc_);
}

}  // namespace

Document LayOutReport(const Report& report, RecordSource* source, TextMeasurer& measurer,
                      const LayoutOptions& options) {
  Layouter layouter(report, source, measurer, options);
  return layouter.Run();
}

}  // namespace engine
