#include "engine/layout/page_breaker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace engine;

// Printable 0..100, header 10, footer 10: 80 for the body.
PageFrame Frame(int32_t columnHeader = 0, int32_t columnFooter = 0) {
  PageFrame f;
  f.top = 0;
  f.bottom = 100;
  f.header = 10;
  f.footer = 10;
  f.columnHeader = columnHeader;
  f.columnFooter = columnFooter;
  return f;
}

std::vector<FlowItem> Heights(std::initializer_list<int32_t> heights) {
  std::vector<FlowItem> flow;
  for (int32_t h : heights) {
    FlowItem it;
    it.height = h;
    flow.push_back(it);
  }
  return flow;
}

// "page: item@y item@y" for the flow items of each page; reprints as "r<item>@y".
std::string Describe(const std::vector<PagePlan>& pages) {
  std::string s;
  for (const PagePlan& p : pages) {
    s += "[" + std::to_string(p.pageNo) + "/" + std::to_string(p.pageCount) + ":";
    for (const Placement& pl : p.placements) {
      if (pl.slot == Slot::kFlow)
        s += " " + std::to_string(pl.item) + "@" + (pl.column ? "c" + std::to_string(pl.column) + ":" : "") +
             std::to_string(pl.y);
      if (pl.slot == Slot::kReprint) s += " r" + std::to_string(pl.item) + "@" + std::to_string(pl.y);
      if (pl.slot == Slot::kColumnFooter) s += " cf@" + std::to_string(pl.y);
    }
    s += "]";
  }
  return s;
}

TEST(PageBreaker, Cases) {
  struct Case {
    const char* name;
    std::vector<FlowItem> flow;
    std::string expected;
  };
  std::vector<Case> cases;
  cases.push_back({"empty flow: one page", {}, "[1/1:]"});
  cases.push_back({"exact fit", Heights({40, 40}), "[1/1: 0@10 1@50]"});
  cases.push_back({"overflow", Heights({40, 40, 1}), "[1/2: 0@10 1@50][2/2: 2@10]"});
  cases.push_back({"too tall for any page: placed, no loop", Heights({10, 200, 10}),
                   "[1/3: 0@10][2/3: 1@10][3/3: 2@10]"});
  {
    std::vector<FlowItem> f = Heights({30, 10, 30, 20});
    f[1].keepWithNext = 30;  // a group header and its first detail
    cases.push_back({"keep with next", f, "[1/2: 0@10 1@40 2@50][2/2: 3@10]"});
    f[0].height = 41;
    cases.push_back({"header moves with its detail", f, "[1/2: 0@10][2/2: 1@10 2@20 3@50]"});
  }
  {
    std::vector<FlowItem> f = Heights({50, 10, 10, 10});
    f[1].keepTogether = 35;
    cases.push_back({"keep together", f, "[1/2: 0@10][2/2: 1@10 2@20 3@30]"});
    f[1].keepTogether = 90;  // larger than a page: no use breaking
    cases.push_back({"keep together larger than a page", f, "[1/1: 0@10 1@60 2@70 3@80]"});
  }
  {
    std::vector<FlowItem> f = Heights({10, 10, 10});
    f[0].body = false;  // the title
    f[1].newPageBefore = true;
    f[2].newPageBefore = true;
    cases.push_back({"new page, not after the title alone", f, "[1/2: 0@10 1@20][2/2: 2@10]"});
    f[2].newPageBefore = false;
    f[2].resetPageNo = true;
    cases.push_back({"reset page number", f, "[1/1: 0@10 1@20][1/1: 2@10]"});
  }
  {
    std::vector<FlowItem> f = Heights({70, 5, 5});
    f[1].newPageThreshold = 20;
    cases.push_back({"threshold", f, "[1/2: 0@10][2/2: 1@10 2@15]"});
  }
  {
    std::vector<FlowItem> f = Heights({10, 40, 40});
    f[1].reprints = {0};
    f[2].reprints = {0};
    cases.push_back({"reprinted group header", f, "[1/2: 0@10 1@20][2/2: r0@10 2@20]"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(BreakPages(Frame(), c.flow)), c.expected);
  }
}

TEST(PageBreaker, Columns) {
  PageFrame frame = Frame();
  frame.columns = {0, 500};
  std::vector<FlowItem> flow = Heights({20, 30, 30, 30, 30, 30, 30, 10});
  for (size_t i = 1; i + 1 < flow.size(); ++i) flow[i].columnar = true;
  // The title spans the page; six details fill two columns of two below it,
  // then a page of two columns; the summary goes below the longer column.
  EXPECT_EQ(Describe(BreakPages(frame, flow)),
            "[1/2: 0@10 1@30 2@60 3@c1:30 4@c1:60][2/2: 5@10 6@40 7@70]");
  flow = Heights({30, 30, 30, 30, 30, 10});
  for (size_t i = 0; i + 1 < flow.size(); ++i) flow[i].columnar = true;
  EXPECT_EQ(Describe(BreakPages(frame, flow)), "[1/2: 0@10 1@40 2@c1:10 3@c1:40][2/2: 4@10 5@40]");
}

// A subreport's own columns: the page has none; its details go down three
// columns, or across them a row at a time below the row's longest.
TEST(PageBreaker, ColumnsOfTheirOwn) {
  struct Case {
    bool across;
    const char* pages;
  } cases[] = {
      {false, "[1/2: 0@10 1@30 2@50 3@c1:30 4@c1:50 5@c1:70 6@c2:30][2/2: 7@10 8@30]"},
      {true, "[1/2: 0@10 1@30 2@c1:30 3@c2:30 4@55 5@c1:55 6@c2:55][2/2: 7@10 8@30]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.across);
    std::vector<FlowItem> flow = Heights({20, 20, 25, 20, 20, 20, 20, 20, 10});
    for (size_t i = 1; i + 2 < flow.size(); ++i) {
      flow[i].columnar = true;
      flow[i].columns = 3;
      flow[i].across = c.across;
      flow[i].columnGroup = 1;
    }
    EXPECT_EQ(Describe(BreakPages(Frame(), flow)), c.pages);
  }
}

TEST(PageBreaker, PageAndColumnBands) {
  std::vector<FlowItem> flow = Heights({30, 30, 30});
  flow.push_back(FlowItem{});
  flow.back().height = 10;
  flow.back().afterColumnFooter = true;  // the summary
  const std::vector<PagePlan> pages = BreakPages(Frame(5, 5), flow);
  ASSERT_EQ(pages.size(), 2u);
  // Column header under the page header, column footer under the last
  // band, page footer at the bottom; the summary below the column footer.
  EXPECT_EQ(Describe(pages), "[1/2: 0@15 1@45 cf@75][2/2: 2@15 cf@45 3@50]");
  for (const PagePlan& p : pages) {
    EXPECT_EQ(p.placements.front().slot, Slot::kPageHeader);
    EXPECT_EQ(p.placements.front().y, 0);
    EXPECT_EQ(p.placements[1].slot, Slot::kColumnHeader);
    EXPECT_EQ(p.placements[1].y, 10);
    EXPECT_EQ(p.placements.back().slot, Slot::kPageFooter);
    EXPECT_EQ(p.placements.back().y, 90);
  }
}

}  // namespace

namespace {

// Body 80000 between a header and footer of 10000.
PageFrame LargeFrame() {
  PageFrame f;
  f.bottom = 100000;
  f.header = f.footer = 10000;
  return f;
}

std::string Parts(const std::vector<PagePlan>& pages) {
  std::string s;
  for (const PagePlan& p : pages) {
    s += "[";
    for (const Placement& pl : p.placements)
      if (pl.slot == Slot::kFlow)
        s += " " + std::to_string(pl.item) + "@" + std::to_string(pl.y) +
             (pl.to >= 0 ? "(" + std::to_string(pl.from) + "-" + std::to_string(pl.to) + ")" : "") +
             (pl.cutsLine ? "!" : "");
      else if (pl.slot == Slot::kReprint)
        s += " r" + std::to_string(pl.item);
    s += " ]";
  }
  return s;
}

TEST(PageBreaker, TallStretchingBandsGoOnOverPages) {
  struct Case {
    const char* what;
    int32_t before;  // the band above it on the first page
    int32_t height;
    std::vector<std::pair<int32_t, int32_t>> keep;
    bool splittable;
    const char* expected;
  } cases[] = {
      {"fills the page it starts on, then the next", 30000, 150000, {}, true,
       "[ 0@10000 1@40000(0-50000) ][ 1@10000(50000-130000) ][ 1@10000(130000-150000) ]"},
      {"cut above the line the page's end would cut", 30000, 150000, {{48000, 52000}}, true,
       "[ 0@10000 1@40000(0-48000) ][ 1@10000(48000-128000) ][ 1@10000(128000-150000) ]"},
      {"a line taller than a page is cut through on a page of its own, said", 1000, 100000,
       {{0, 90000}}, true, "[ 0@10000 ][ 1@10000(0-80000)! ][ 1@10000(80000-100000) ]"},
      {"a band that does not stretch runs over its page", 30000, 150000, {}, false,
       "[ 0@10000 ][ 1@10000 ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FlowItem> flow(2);
    flow[0].height = c.before;
    flow[1].height = c.height;
    flow[1].splittable = c.splittable;
    flow[1].keep = c.keep;
    EXPECT_EQ(Parts(BreakPages(LargeFrame(), flow)), c.expected);
  }
  // A band over more pages than any may take: the last part runs over, said.
  std::vector<FlowItem> flow(1);
  flow[0].height = 80000 * (kMaxBandPages + 5);
  flow[0].splittable = true;
  const std::vector<PagePlan> pages = BreakPages(LargeFrame(), flow);
  ASSERT_EQ(pages.size(), static_cast<size_t>(kMaxBandPages));
  const Placement& last = pages.back().placements[1];
  EXPECT_EQ(last.to, flow[0].height);
  EXPECT_TRUE(last.cutsLine);
}

}  // namespace
