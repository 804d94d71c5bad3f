#include "engine/layout/page_breaker.h"

#include <algorithm>

namespace engine {

namespace {

// Splits shorter than this are not made: a page with almost no room would
// give a page per line, or per micrometre.
constexpr int32_t kMinSlice = 5000;

// The last place at or above `y` where a band may be cut: the top of the
// kept range `y` falls inside, else `y` itself.
int32_t CutAtOrAbove(const std::vector<std::pair<int32_t, int32_t>>& keep, int32_t y) {
  auto it = std::upper_bound(keep.begin(), keep.end(), y,
                             [](int32_t v, const std::pair<int32_t, int32_t>& r) { return v < r.first; });
  if (it == keep.begin()) return y;
  --it;
  return it->first < y && y < it->second ? it->first : y;
}

}  // namespace

int32_t BodyHeight(const PageFrame& f) {
  return f.bottom - f.footer - f.columnFooter - (f.top + f.header + f.columnHeader);
}

std::vector<PagePlan> BreakPages(const PageFrame& f, const std::vector<FlowItem>& flow) {
  std::vector<PagePlan> pages;
  int32_t y = 0;
  bool bodyStarted = false, placedAny = false, columnFooterDone = false;
  int32_t limit = 0, header = 0, footer = 0;
  const int32_t emptySpace = BodyHeight(f);
  const int columns = f.columns.size() > 1 ? static_cast<int>(f.columns.size()) : 1;
  // Columns: the one being filled, where they (or the row across them) start
  // and how far the longest reaches.
  int column = 0, group = 0;
  bool inColumns = false, columnHasItems = false;
  int32_t columnTop = 0, columnsBottom = 0;
  auto leaveColumns = [&] {
    if (!inColumns) return;
    inColumns = false;
    y = columnsBottom;
    column = 0;
  };

  auto placeColumnFooter = [&] {
    if (columnFooterDone) return;
    columnFooterDone = true;
    leaveColumns();
    if (f.columnFooter > 0) {
      for (int k = 0; k < columns; ++k)
        pages.back().placements.push_back({Slot::kColumnFooter, -1, y, k});
      y += f.columnFooter;
    }
  };
  auto closePage = [&] {
    placeColumnFooter();
    if (footer > 0) pages.back().placements.push_back({Slot::kPageFooter, -1, f.bottom - footer});
  };
  auto openPage = [&](bool resetNo, const std::vector<int>& reprints) {
    PagePlan p;
    p.pageNo = (pages.empty() || resetNo) ? 1 : pages.back().pageNo + 1;
    const bool first = pages.empty();
    pages.push_back(std::move(p));
    header = first && !f.headerOnFirstPage ? 0 : f.header;
    footer = first && !f.footerOnFirstPage ? 0 : f.footer;
    limit = f.bottom - footer - f.columnFooter;
    y = f.top;
    bodyStarted = placedAny = columnFooterDone = inColumns = false;
    column = 0;
    if (header > 0) pages.back().placements.push_back({Slot::kPageHeader, -1, y});
    y += header;
    if (f.columnHeader > 0)
      for (int k = 0; k < columns; ++k)
        pages.back().placements.push_back({Slot::kColumnHeader, -1, y, k});
    y += f.columnHeader;
    for (int r : reprints) {
      pages.back().placements.push_back({Slot::kReprint, r, y});
      y += flow[static_cast<size_t>(r)].height;
    }
  };

  openPage(false, {});
  for (size_t i = 0; i < flow.size(); ++i) {
    const FlowItem& it = flow[i];
    const int count = it.columns > 0 ? it.columns : columns;
    const bool columnar = it.columnar && count > 1;
    if (!columnar || it.columnGroup != group) leaveColumns();
    group = it.columnGroup;
    // Across: the next column of the row, or the row below the longest.
    if (columnar && it.across && inColumns && columnHasItems) {
      if (++column == count) {
        column = 0;
        columnTop = columnsBottom;
      }
      y = columnTop;
    }
    const int32_t left = limit - y;
    const bool split = it.splittable && !columnar && it.height > emptySpace && emptySpace >= kMinSlice;
    // Only a page that already holds something is closed: that way an item
    // too tall for any page still gets one.
    bool brk = (bodyStarted && (it.newPageBefore || it.resetPageNo)) ||
               (placedAny && ((it.newPageThreshold > 0 && left < it.newPageThreshold) ||
                              (it.keepTogether > left && it.keepTogether <= emptySpace)));
    if (!brk && !split && placedAny && it.height + it.keepWithNext > left) {
      if (columnar && !it.across && inColumns && columnHasItems && column + 1 < count) {
        ++column;
        y = columnTop;
        columnHasItems = false;
      } else {
        brk = true;
      }
    }
    if (brk) {
      closePage();
      openPage(it.resetPageNo, it.reprints);
    } else if (it.resetPageNo && !bodyStarted) {
      pages.back().pageNo = 1;
    }
    if (it.afterColumnFooter) placeColumnFooter();
    if (split) {
      // What fits of it on this page, the rest on the following ones.
      for (int32_t from = 0, pagesTaken = 1;; ++pagesTaken) {
        const int32_t room = limit - y;
        int32_t to = from + room >= it.height ? it.height : CutAtOrAbove(it.keep, from + room);
        bool cutsLine = false;
        if (pagesTaken == kMaxBandPages && to < it.height) {
          to = it.height;
          cutsLine = true;
        }
        if (to <= from) {
          if (placedAny) {
            closePage();
            openPage(false, it.reprints);
            continue;
          }
          // A line taller than the page: cut through it, or let the rest run over.
          to = room >= kMinSlice ? from + room : it.height;
          cutsLine = to < it.height;
        }
        Placement part{Slot::kFlow, static_cast<int>(i), y, 0, from, to, cutsLine};
        pages.back().placements.push_back(part);
        y += to - from;
        placedAny = true;
        if (it.body) bodyStarted = true;
        if (to >= it.height) break;
        from = to;
        closePage();
        openPage(false, it.reprints);
      }
      continue;
    }
    if (columnar && !inColumns) {
      inColumns = true;
      columnHasItems = false;
      column = 0;
      columnTop = columnsBottom = y;
    }
    pages.back().placements.push_back({Slot::kFlow, static_cast<int>(i), y, columnar ? column : 0});
    y += it.height;
    if (columnar) {
      columnHasItems = true;
      columnsBottom = std::max(columnsBottom, y);
    }
    placedAny = true;
    if (it.body) bodyStarted = true;
  }
  closePage();

  // Page counts per numbering run.
  size_t runStart = 0;
  for (size_t p = 1; p <= pages.size(); ++p) {
    if (p == pages.size() || pages[p].pageNo == 1) {
      for (size_t k = runStart; k < p; ++k) pages[k].pageCount = static_cast<int>(p - runStart);
      runStart = p;
    }
  }
  return pages;
}

}  // namespace engine
