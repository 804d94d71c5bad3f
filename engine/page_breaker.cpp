/*
 * Plans pagination without drawing anything. BreakPages walks the flow items in order, placing
 * each at a running y and opening a page when a forced break, a space threshold, keep-together or
 * keep-with-next asks for one. The lambdas share y, limit, header, footer and the three flags:
 * openPage lays out the page header, the column header and the reprinted items, while closePage
 * adds the column footer and pins the page footer to the bottom. A last pass gives each page the
 * size of its numbering run.
 */
#include "engine/page_breaker.h"

namespace engine {

std::vector<PagePlan> BreakPages(const PageFrame& f, const std::vector<FlowItem>& flow) {
  std::vector<PagePlan> pages;
  int32_t y = 0;
  bool bodyStarted = false, placedAny = false, columnFooterDone = false;
  int32_t limit = 0, header = 0, footer = 0;
  // The body height of a full page, e.g. bottom 1000, top 0, header 50, footer 50, column header
  // and footer 20 each gives 860; a keep-together block taller than this would never fit, so it
  // does not force a break.
  const int32_t emptySpace = f.bottom - f.footer - f.columnFooter - (f.top + f.header + f.columnHeader);

  auto placeColumnFooter = [&] {
    if (columnFooterDone) return;
    columnFooterDone = true;
    if (f.columnFooter > 0) {
      // Unlike the page footer, the column footer follows the last item at y instead of sitting at
      // the bottom.
      pages.back().placements.push_back({Slot::kColumnFooter, -1, y});
      y += f.columnFooter;
    }
  };
  auto closePage = [&] {
    placeColumnFooter();
    if (footer > 0) pages.back().placements.push_back({Slot::kPageFooter, -1, f.bottom - footer});
  };
  auto openPage = [&](bool resetNo, const std::vector<int>& reprints) {
    PagePlan p;
    // Numbering restarts at 1 on the first page or on a reset; otherwise it continues from the
    // previous page.
    p.pageNo = (pages.empty() || resetNo) ? 1 : pages.back().pageNo + 1;
    const bool first = pages.empty();
    pages.push_back(std::move(p));
    header = first && !f.headerOnFirstPage ? 0 : f.header;
    footer = first && !f.footerOnFirstPage ? 0 : f.footer;
    // The body ends above the footer and the column footer, and on the first page the footer may
    // be 0.
    limit = f.bottom - footer - f.columnFooter;
    y = f.top;
    bodyStarted = placedAny = columnFooterDone = false;
    if (header > 0) pages.back().placements.push_back({Slot::kPageHeader, -1, y});
    y += header;
    if (f.columnHeader > 0) pages.back().placements.push_back({Slot::kColumnHeader, -1, y});
    y += f.columnHeader;
    for (int r : reprints) {
      pages.back().placements.push_back({Slot::kReprint, r, y});
      y += flow[static_cast<size_t>(r)].height;
    }
  };

  openPage(false, {});
  for (size_t i = 0; i < flow.size(); ++i) {
    const FlowItem& it = flow[i];
    const int32_t left = limit - y;
    // Only a page that already holds something is closed: that way an item
    // too tall for any page still gets one.
    const bool brk =
        (bodyStarted && (it.newPageBefore || it.resetPageNo)) ||
        (placedAny && ((it.newPageThreshold > 0 && left < it.newPageThreshold) ||
                       (it.keepTogether > left && it.keepTogether <= emptySpace) ||
                       it.height + it.keepWithNext > left));
    if (brk) {
      closePage();
      openPage(it.resetPageNo, it.reprints);
    } else if (it.resetPageNo && !bodyStarted) {
      pages.back().pageNo = 1;
    }
    // The flag set in placeColumnFooter keeps closePage from adding a second column footer.
    if (it.afterColumnFooter) placeColumnFooter();
    pages.back().placements.push_back({Slot::kFlow, static_cast<int>(i), y});
    y += it.height;
    placedAny = true;
    if (it.body) bodyStarted = true;
  }
  closePage();

  // Page counts per numbering run.
  size_t runStart = 0;
  // Runs end where a page is numbered 1 again, or at the end: numbers 1,2,3,1,2 give counts
  // 3,3,3,2,2.
  for (size_t p = 1; p <= pages.size(); ++p) {
    if (p == pages.size() || pages[p].pageNo == 1) {
      for (size_t k = runStart; k < p; ++k) pages[k].pageCount = static_cast<int>(p - runStart);
      runStart = p;
    }
  }
  return pages;
}

}  // namespace engine
