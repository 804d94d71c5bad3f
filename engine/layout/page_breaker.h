// Page breaking: places a flow of band heights on pages between the page
// header and the page footer, with the column header and footer on every
// page, group headers kept with what follows them, whole groups kept
// together when they fit a page, forced page breaks, page-number restarts
// and group headers reprinted on continuation pages. It knows heights only;
// the layout renders what it places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

struct PageFrame {
  int32_t top = 0, bottom = 0;  // the printable area
  int32_t header = 0, footer = 0, columnHeader = 0, columnFooter = 0;  // 0: none
  // The first page may go without the page header or footer, and then the
  // body has their room.
  bool headerOnFirstPage = true, footerOnFirstPage = true;
  // Column offsets from the left margin when the details print in columns:
  // columnar items fill a column, then the next, then the next page (or,
  // across, a row of columns, then the next row).
  std::vector<int32_t> columns;
};

struct FlowItem {
  int32_t height = 0;
  bool body = true;            // false for the title: a page with only it counts as empty
  bool newPageBefore = false;  // group NewPage: starts a page unless the page has no body yet
  bool resetPageNo = false;    // numbering restarts at 1 on the page this item starts
  int32_t newPageThreshold = 0;  // starts a page when less than this is left
  int32_t keepTogether = 0;  // height of the block it opens, kept on one page when it fits one
  int32_t keepWithNext = 0;  // height that must fit below it (a group header's first detail)
  bool afterColumnFooter = false;  // the summary: printed below the column footer
  bool columnar = false;           // details and group bands of a report in columns
  int columns = 0;       // columnar: how many, 0 for the page's (PageFrame::columns)
  bool across = false;   // columnar: a row across the columns, then the next row
  int columnGroup = 0;   // columnar items of one print of a report; another leaves the columns
  std::vector<int> reprints;  // items (group headers) printed again when it opens a page
  // A band taller than an empty page that may go on over the following
  // pages (a stretching memo): cut where no range of `keep` (the lines of
  // its texts: [top, bottom) from its top, sorted, not overlapping) is cut.
  bool splittable = false;
  std::vector<std::pair<int32_t, int32_t>> keep;
};

enum class Slot { kFlow, kReprint, kPageHeader, kPageFooter, kColumnHeader, kColumnFooter };

struct Placement {
  Slot slot = Slot::kFlow;
  int item = -1;  // kFlow and kReprint: index into the flow
  int32_t y = 0;  // top of the band on the page
  int column = 0;  // index into PageFrame::columns
  // A part of a split band: [from, to) of its height; to < 0: all of it.
  int32_t from = 0, to = -1;
  // The part is cut where no cut may go: through a line taller than a page,
  // or (the last part, running over its page) at kMaxBandPages.
  bool cutsLine = false;
};

// The most pages one band goes on over; the rest runs over the last one.
constexpr int kMaxBandPages = 10000;

// The room for bands on a page with its header, footer and column bands.
int32_t BodyHeight(const PageFrame& frame);

struct PagePlan {
  int pageNo = 1;     // as printed
  int pageCount = 1;  // pages of its numbering run
  std::vector<Placement> placements;
};

// Always at least one page. An item taller than an empty page goes on over
// the following pages when it is splittable, else is placed at the top of
// one and runs over its bottom; it never loops.
std::vector<PagePlan> BreakPages(const PageFrame& frame, const std::vector<FlowItem>& flow);

}  // namespace engine
