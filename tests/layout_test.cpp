/*
 * Checks the report layout end to end: each test builds a report in code or from template text,
 * feeds it records from an in-memory source, lays it out with a fixed-metric measurer and compares
 * the pages' texts, positions, page numbers, outline, notes and items with hand-worked numbers.
 * Positions are micrometres; on the small test paper the printable area starts at 10000, so a top
 * band's first baseline is 13000 (ascent 3000). Every layout here takes its options from
 * Options(), which also resets regional settings, so formatted texts depend on it. The last tests
 * call band slicing, content bounds and page selection directly.
 */
#include "engine/layout/layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "engine/layout/band_renderer.h"
#include "engine/layout/band_slice.h"
#include "engine/model/content_bounds.h"
#include "layout_fixture.h"
#include "platform/regional.h"

namespace {

using namespace engine;
using namespace layout_test;

// Resets the regional settings to their defaults before each layout so no earlier setting leaks
// into number or date texts, sets ',' as the decimal separator and the given string as the
// thousands separator (as the expected "2,5" and grouped totals show), and fixes the print time so
// date and time variables print fixed text. Tests that check notes pass a vector to collect them.
LayoutOptions Options(std::vector<Note>* notes = nullptr) {
  platform::SetRegional(platform::RegionalSettings{});
  LayoutOptions o;
  o.notes = notes;
  o.separators = {',', "\xC2\xA0"};
  o.printDateTime = 46000.5;  // 9 December 2025 12:00
  return o;
}

// Records 1..count in the single integer field N; a count of 0 gives a source with the field but
// no records.
TableSource Numbers(int count) {
  std::vector<std::vector<FieldValue>> rows;
  for (int i = 1; i <= count; ++i) rows.push_back({static_cast<int64_t>(i)});
  return TableSource({{"N", FieldKind::kInteger}}, std::move(rows));
}

// Header 10000, footer 10000, detail 5000 on a printable area of 80000:
// twelve details a page, ten on the first beside a title of 10000.
Report ListReport() {
  // Band order matters to tests that reach bands by index: 0 header, 1 title, 2 detail, 3 footer,
  // 4 summary.
  Report r = SmallPaperReport();
  r.bands.push_back(MakeBand(BandKind::kHeader, 10000, {Label("HEAD")}));
  r.bands.push_back(MakeBand(BandKind::kTitle, 10000, {Label("TITLE")}));
  r.bands.push_back(MakeBand(BandKind::kDetail, 5000, {DBText("N")}));
  // The footer's page-set variable prints as "Strana p z n" in the expectations below.
  Component pageSet = SysVar(SystemVarType::kPageSetDesc);
  pageSet.autoSize = true;
  r.bands.push_back(MakeBand(BandKind::kFooter, 10000, {pageSet}));
  r.bands.push_back(MakeBand(BandKind::kSummary, 5000, {Label("END")}));
  return r;
}

// Thirty records split 10, 12 and 8 over three pages: page 1 loses 10000 to the title, so its
// details run from 30000 to 80000, while later pages run from 20000 to 80000.
TEST(Layout, MultiPageDetailListWithHeaderFooterTitleSummary) {
  TableSource src = Numbers(30);
  FixedMeasurer m;
  const Document doc = LayOutReport(ListReport(), &src, m, Options());
  ASSERT_EQ(doc.pages.size(), 3u);
  EXPECT_EQ(doc.title, "Test");
  for (size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(doc.pages[p].width, 100000);
    EXPECT_EQ(doc.pages[p].pageNo, static_cast<int>(p) + 1);
    const std::vector<std::string> texts = Texts(doc.pages[p]);
    EXPECT_EQ(texts.front(), "HEAD");
    EXPECT_EQ(texts.back(), "Strana " + std::to_string(p + 1) + " z 3");
    // Header at the top margin, footer at the bottom of the printable area.
    const std::vector<TextRun> runs = Runs(doc.pages[p]);
    // The header is the first run and sits at the top margin plus the ascent of 3000; the footer
    // is the last, starting at 90000 − 10000 = 80000.
    EXPECT_EQ(runs.front().baseline, 10000 + 3000);
    EXPECT_EQ(runs.back().baseline, 80000 + 3000);
    EXPECT_EQ(runs.front().x, 10000);
  }
  // Title below the header on page 1 only; details from 30000 on page 1.
  EXPECT_EQ(Find(doc, "TITLE").baseline, 20000 + 3000);
  EXPECT_EQ(Find(doc, "TITLE", 1).page, -1);
  EXPECT_EQ(Find(doc, "1").baseline, 30000 + 3000);
  EXPECT_EQ(Find(doc, "10").page, 0);
  // Record 10 is the tenth on page 1: 30000 + 9 × 5000 = 75000, the last slot before the footer at
  // 80000.
  EXPECT_EQ(Find(doc, "10").baseline, 75000 + 3000);
  EXPECT_EQ(Find(doc, "11").page, 1);
  EXPECT_EQ(Find(doc, "11").baseline, 20000 + 3000);
  EXPECT_EQ(Find(doc, "22").page, 1);
  // Pages 1 and 2 hold 10 + 12 = 22 records, so record 23 opens page 3.
  EXPECT_EQ(Find(doc, "23").page, 2);
  // The summary follows the last detail.
  EXPECT_EQ(Find(doc, "30").baseline, 20000 + 7 * 5000 + 3000);
  EXPECT_EQ(Find(doc, "END").page, 2);
  EXPECT_EQ(Find(doc, "END").baseline, 20000 + 8 * 5000 + 3000);
}

// A null source and an empty one must behave alike: one page with header, title, summary and
// footer in that painting order, and no detail text.
TEST(Layout, NoDataPrintsTitleHeadersAndSummary) {
  FixedMeasurer m;
  for (bool emptySource : {false, true}) {
    SCOPED_TRACE(emptySource);
    TableSource empty = Numbers(0);
    const Document doc = LayOutReport(ListReport(), emptySource ? &empty : nullptr, m, Options());
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(Texts(doc.pages[0]),
              (std::vector<std::string>{"HEAD", "TITLE", "END", "Strana 1 z 1"}));
  }
}

TEST(Layout, SummaryThatDoesNotFitStartsAPage) {
  TableSource src = Numbers(10);  // page 1 exactly full
  FixedMeasurer m;
  const Document doc = LayOutReport(ListReport(), &src, m, Options());
  // The ten details end at 80000 where the footer begins, so the 5000 summary cannot fit; it opens
  // page 2 under the header at 20000, and the page set then counts two pages.
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_EQ(Find(doc, "END").page, 1);
  EXPECT_EQ(Find(doc, "END").baseline, 20000 + 3000);
  EXPECT_EQ(Find(doc, "Strana 2 z 2").page, 1);
}

// Records of two fields: a department and an amount.
TableSource Departments(const std::vector<std::pair<std::string, double>>& rows) {
  // Each pair becomes one record; the amount is a currency field, so the layout formats it as a
  // number.
  std::vector<std::vector<FieldValue>> data;
  for (const auto& [dept, amount] : rows) data.push_back({dept, amount});
  return TableSource({{"Dept", FieldKind::kText}, {"Amount", FieldKind::kCurrency}}, std::move(data));
}

// Builds one group on Dept: bands 0 to 2 are detail, page footer and summary, then the group's
// header (3) and footer (4). headerBand and footerBand are read from bands.size() before each
// push, so they hold the index the band lands at, and `group = 0` ties both bands to groups[0].
// The group footer sums and counts Amount, resetting with grpDept; the summary sums all records
// with a grouping format.
Report GroupReport(bool newPage, bool resetPageNo) {
  Report r = SmallPaperReport();
  r.bands.push_back(MakeBand(BandKind::kDetail, 5000, {DBText("Amount")}));
  Component pageSet = SysVar(SystemVarType::kPageSetDesc);
  r.bands.push_back(MakeBand(BandKind::kFooter, 5000, {pageSet}));
  // An empty reset group lets the total run over the whole report.
  Component total = Calc("Amount", CalcType::kSum, "");
  total.displayFormat = "#,0.00";
  r.bands.push_back(MakeBand(BandKind::kSummary, 5000, {total}));
  Group g;
  g.name = "grpDept";
  g.breakName = "Dept";
  g.newPage = newPage;
  g.resetPageNo = resetPageNo;
  // The count sits at x 30000 beside the group sum in the group footer.
  Component count = Calc("Amount", CalcType::kCount, "grpDept", 30000);
  count.caption = "count";
  g.headerBand = static_cast<int>(r.bands.size());
  Band header = MakeBand(BandKind::kGroupHeader, 5000, {DBText("Dept")});
  header.group = 0;
  r.bands.push_back(header);
  g.footerBand = static_cast<int>(r.bands.size());
  Component sum = Calc("Amount", CalcType::kSum, "grpDept");
  sum.displayFormat = "0.00";
  Band footer = MakeBand(BandKind::kGroupFooter, 5000, {sum, count});
  footer.group = 0;
  r.bands.push_back(footer);
  r.groups.push_back(g);
  return r;
}

TEST(Layout, GroupHeadersFootersAndTotals) {
  TableSource src = Departments({{"A", 1}, {"A", 2.5}, {"B", 1000}, {"C", 4}, {"C", 5}, {"C", 6}});
  FixedMeasurer m;
  const Document doc = LayOutReport(GroupReport(false, false), &src, m, Options());
  ASSERT_EQ(doc.pages.size(), 1u);
  // Per group: the header, the details as stored (no format, so 2.5 prints "2,5" and 1000 without
  // grouping), then the group sum in "0.00" and the count. The summary adds all six, 1 + 2.5 +
  // 1000 + 4 + 5 + 6 = 1018.5, grouped by "#,0.00" with the thousands separator from Options().
  EXPECT_EQ(Texts(doc.pages[0]),
            (std::vector<std::string>{"A", "1", "2,5", "3,50", "2", "B", "1000", "1000,00", "1",
                                      "C", "4", "5", "6", "15,00", "3", "1\xC2\xA0" "018,50",
                                      "Strana 1 z 1"}));
}

TEST(Layout, GroupNewPageAndResetPageNo) {
  // Each page leaves 80000 − 5000 for the page footer = 75000, fifteen bands of 5000, so group A's
  // header, twenty details and footer need two pages.
  std::vector<std::pair<std::string, double>> rows;
  for (int i = 0; i < 20; ++i) rows.push_back({"A", i});  // 22 bands: two pages
  rows.push_back({"B", 1});
  rows.push_back({"C", 2});
  FixedMeasurer m;
  struct Case {
    bool newPage, reset;
    std::vector<int> pageNos;
    std::vector<std::string> pageSets;
  } cases[] = {
      {false, false, {1, 2}, {"Strana 1 z 2", "Strana 2 z 2"}},
      {true, false, {1, 2, 3, 4}, {"Strana 1 z 4", "Strana 2 z 4", "Strana 3 z 4", "Strana 4 z 4"}},
      {false, true, {1, 2, 1, 1}, {"Strana 1 z 2", "Strana 2 z 2", "Strana 1 z 1", "Strana 1 z 1"}},
  };
  // Case one: B and C (three bands each) and the summary fit on page 2 after A's last seven bands.
  // NewPage gives each group its own page, four in all. ResetPageNo restarts numbering at each
  // group and the page set counts pages within that group, so A shows "1 z 2" and "2 z 2", B and C
  // each "1 z 1"; the expected numbers show B and C on pages of their own there too.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.newPage) + std::to_string(c.reset));
    TableSource src = Departments(rows);
    const Document doc = LayOutReport(GroupReport(c.newPage, c.reset), &src, m, Options());
    std::vector<int> pageNos;
    std::vector<std::string> sets;
    for (const Page& p : doc.pages) {
      pageNos.push_back(p.pageNo);
      // The page set is the last run on each page because the footer is painted after the bands.
      sets.push_back(Texts(p).back());
    }
    EXPECT_EQ(pageNos, c.pageNos);
    EXPECT_EQ(sets, c.pageSets);
  }
}

// Departments, and within them amounts, each group with a header band.
TEST(Layout, NestedGroupsStartingTogetherEjectOnePage) {
  struct Case {
    bool outerNewPage, innerNewPage;
    std::vector<std::vector<std::string>> pages;
  } cases[] = {
      // The department's header is reprinted on its continuation page.
      {true, true, {{"A", "inner", "1,00", "1,00"}, {"A", "inner", "2,00"}, {"B", "inner", "2,00"}}},
      {true, false, {{"A", "inner", "1,00", "1,00", "inner", "2,00"}, {"B", "inner", "2,00"}}},
      {false, true, {{"A", "inner", "1,00", "1,00"}, {"A", "inner", "2,00"}, {"B", "inner", "2,00"}}},
  };
  // Records A1, A1, A2, B2 with Dept outside Amount. When both groups break on the same record
  // only one page is ejected: B's page holds both headers. When only the outer group starts pages,
  // Amount 2 continues on page 1 under a second "inner" header. When only the inner group starts
  // pages, "A" appears again on Amount 2's page, as the expected pages show.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.outerNewPage) + std::to_string(c.innerNewPage));
    Report r = SmallPaperReport();
    Component amount = DBText("Amount");
    amount.displayFormat = "0.00";
    r.bands.push_back(MakeBand(BandKind::kDetail, 5000, {amount}));
    const char* const breaks[] = {"Dept", "Amount"};
    for (int g = 0; g < 2; ++g) {
      Group group;
      group.name = breaks[g];
      group.breakName = breaks[g];
      group.newPage = g == 0 ? c.outerNewPage : c.innerNewPage;
      // The header's index is the band count before the push, i.e. where it lands; header.group
      // ties it to the group pushed in the same pass.
      group.headerBand = static_cast<int>(r.bands.size());
      Band header = MakeBand(BandKind::kGroupHeader, 5000, {g == 0 ? DBText("Dept") : Label("inner")});
      header.group = g;
      r.bands.push_back(header);
      r.groups.push_back(group);
    }
    TableSource src = Departments({{"A", 1}, {"A", 1}, {"A", 2}, {"B", 2}});
    FixedMeasurer m;
    const Document doc = LayOutReport(r, &src, m, Options());
    std::vector<std::vector<std::string>> pages;
    for (const Page& p : doc.pages) pages.push_back(Texts(p));
    EXPECT_EQ(pages, c.pages);
  }
}

// The outline: each group of the main report where its first band stands,
// outer and inner groups, a group with no header band, a group that starts
// a page and one that continues over a page.
TEST(Layout, OutlineListsWhereEachGroupStarts) {
  std::vector<std::pair<std::string, double>> rows;
  for (int i = 0; i < 20; ++i) rows.push_back({"A", 1});  // group A runs over two pages
  rows.push_back({"B", 2.5});
  rows.push_back({"B", 3});
  for (bool newPage : {false, true}) {
    SCOPED_TRACE(newPage);
    Report r = GroupReport(newPage, false);
    Group inner;  // no header band: it starts at its first detail
    inner.name = "grpAmount";
    inner.breakName = "Amount";
    r.groups.push_back(inner);
    TableSource src = Departments(rows);
    FixedMeasurer m;
    const Document doc = LayOutReport(r, &src, m, Options());
    struct Expected {
      int level;
      std::string caption;
      int page;
      int32_t y;
    };
    // The header "A" and the details "1", "2,5", "3": their tops are their baselines less the ascent.
    const Found a = Find(doc, "A"), b = Find(doc, "B"), one = Find(doc, "1"),
              twoHalf = Find(doc, "2,5"), three = Find(doc, "3");
    // The outline lists each group in the order it starts: Dept at its header band on level 0,
    // Amount at its first detail on level 1; captions are the break values as printed, so 2.5 is
    // "2,5". All twenty A records hold 1, so A has a single inner group.
    const std::vector<Expected> expected = {
        {0, "A", a.page, a.baseline - 3000},         {1, "1", one.page, one.baseline - 3000},
        {0, "B", b.page, b.baseline - 3000},         {1, "2,5", twoHalf.page, twoHalf.baseline - 3000},
        {1, "3", three.page, three.baseline - 3000},
    };
    // A's header and 14 details fill page 1 and its remaining bands end on page 2 (index 1);
    // without NewPage B follows there, with it B opens index 2.
    EXPECT_EQ(b.page, newPage ? 2 : 1);
    ASSERT_EQ(doc.outline.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(doc.outline[i].level, expected[i].level);
      EXPECT_EQ(doc.outline[i].caption, expected[i].caption);
      EXPECT_EQ(doc.outline[i].page, expected[i].page);
      EXPECT_EQ(doc.outline[i].y, expected[i].y);
    }
  }
  // Without groups there is no outline.
  TableSource src = Numbers(3);
  FixedMeasurer m;
  // ListReport defines no groups, so nothing enters the outline.
  EXPECT_TRUE(LayOutReport(ListReport(), &src, m, Options()).outline.empty());
}

TEST(Layout, ReprintedGroupHeaderAndThePageHeaderRecord) {
  std::vector<std::pair<std::string, double>> rows;
  for (int i = 0; i < 20; ++i) rows.push_back({"A", i});
  TableSource src = Departments(rows);
  Report r = GroupReport(false, false);
  r.groups[0].reprintOnSubsequentPage = true;
  Component first = DBText("Amount", 60000);
  first.caption = "first";
  // The page header is added last (band 5) with the amount at x 60000; it prints at the top of
  // each page above the reprinted group header.
  r.bands.push_back(MakeBand(BandKind::kHeader, 5000, {first}));
  FixedMeasurer m;
  const Document doc = LayOutReport(r, &src, m, Options());
  // Between the 5000 page header and the 5000 page footer 70000 is left, fourteen bands: page 1
  // holds the group header and amounts 0 to 12, so 13 is the first detail of page 2.
  ASSERT_EQ(doc.pages.size(), 2u);
  // Page 2: the page header shows its first detail, then the group header again.
  const std::vector<std::string> texts = Texts(doc.pages[1]);
  ASSERT_GE(texts.size(), 3u);
  // The page header shows the record of the page's first detail, 13, not the last record printed
  // on page 1.
  EXPECT_EQ(texts[0], "13");
  EXPECT_EQ(texts[1], "A");
  EXPECT_EQ(texts[2], "13");
  // The reprinted group header follows the 5000 page header: 10000 + 5000.
  EXPECT_EQ(Find(doc, "A", 1).baseline, 15000 + 3000);

  r.groups[0].reprintOnSubsequentPage = false;
  TableSource again = Departments(rows);
  const Document plain = LayOutReport(r, &again, m, Options());
  // Without reprinting, "A" does not appear from the second page on.
  EXPECT_EQ(Find(plain, "A", 1).page, -1);
}

// The page style prints behind everything on every page, from the printable
// area's corner, with the page's own values; that it ignores its page range
// is noted.
TEST(Layout, PageStylePrintsBehindEveryPage) {
  Report r = ListReport();
  TableSource plain = Numbers(30);
  FixedMeasurer m;
  // The page count of the plain report is taken first so the page-style run can be shown to add no
  // pages.
  const size_t pages = LayOutReport(r, &plain, m, Options()).pages.size();
  Component stamp = Label("KOPIE");
  // The stamp's left of 2000 is measured from the printable area's left edge, hence x 12000.
  stamp.left = 2000;
  stamp.top = 50000;
  Component pageNo = SysVar(SystemVarType::kPageNo);
  pageNo.top = 60000;
  r.bands.push_back(MakeBand(BandKind::kPageStyle, 0, {stamp, pageNo}));
  TableSource src = Numbers(30);
  std::vector<Note> notes;
  const Document doc = LayOutReport(r, &src, m, Options(&notes));
  ASSERT_EQ(doc.pages.size(), pages);  // it takes no room
  ASSERT_GE(pages, 2u);
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    SCOPED_TRACE(p);
    const std::vector<TextRun> runs = Runs(doc.pages[p]);
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "KOPIE");  // painted first: behind the rest
    EXPECT_EQ(runs[0].x, 10000 + 2000);
    // The page-number variable prints each page's own number, so the style's values follow the
    // page.
    EXPECT_EQ(runs[1].text, std::to_string(p + 1));
  }
  ASSERT_EQ(notes.size(), 1u);
  // One note for the whole layout, not one per page.
  EXPECT_NE(notes[0].text.find("printed on every page"), std::string::npos);
}

TEST(Layout, DetailsInColumns) {
  Report r = ListReport();
  r.columns = 2;  // columns 40000 wide
  TableSource src = Numbers(30);
  FixedMeasurer m;
  const Document doc = LayOutReport(r, &src, m, Options());
  ASSERT_EQ(doc.pages.size(), 2u);
  // Page 1: ten details a column below the title, the next ten beside them.
  EXPECT_EQ(Find(doc, "10").x, 10000);
  EXPECT_EQ(Find(doc, "11").page, 0);
  EXPECT_EQ(Find(doc, "11").x, 50000);
  EXPECT_EQ(Find(doc, "11").baseline, Find(doc, "1").baseline);
  // Page 1 holds 2 × 10 = 20 records, so record 21 opens page 2, where the remaining ten fit in
  // column 1, which has twelve slots there.
  EXPECT_EQ(Find(doc, "21").page, 1);
  EXPECT_EQ(Find(doc, "30").x, 10000);
  // The summary follows the ten details in column 1: 20000 + 10 × 5000.
  EXPECT_EQ(Find(doc, "END").baseline, 20000 + 10 * 5000 + 3000);
  // A column width of the template's, or positions of its own for each column.
  for (const auto& [width, positions, second] :
       {std::tuple{30000, std::vector<int32_t>{}, 40000},
        std::tuple{30000, std::vector<int32_t>{5000, 60000}, 65000}}) {
    // With a template column width the second column is one width right of the first: 10000 +
    // 30000 = 40000. With positions the columns stand their difference apart: 60000 − 5000 = 55000
    // right of the first, at 65000.
    SCOPED_TRACE(second);
    r.columnWidth = width;
    r.columnPositions = positions;
    TableSource again = Numbers(30);
    EXPECT_EQ(Find(LayOutReport(r, &again, m, Options()), "11").x, second);
  }
}

TEST(Layout, KeepTogetherMovesAWholeGroupToTheNextPage) {
  // 13 bands of group A fill most of page 1 (65000 of 75000); group B needs
  // 4 bands: without KeepTogether its header and first detail stay on page 1.
  std::vector<std::pair<std::string, double>> rows;
  for (int i = 0; i < 11; ++i) rows.push_back({"A", 1});
  for (int i = 0; i < 2; ++i) rows.push_back({"B", 2});
  FixedMeasurer m;
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    TableSource src = Departments(rows);
    Report r = GroupReport(false, false);
    r.groups[0].keepTogether = keep;
    const Document doc = LayOutReport(r, &src, m, Options());
    // B's header lands on the first page (index 0) when the group may split, and on the second
    // when KeepTogether moves the whole group.
    EXPECT_EQ(Find(doc, "B").page, keep ? 1 : 0);
  }
}

TEST(Layout, StretchingMemoPushesADynamicBand) {
  Report r = SmallPaperReport();
  // The memo is 10000 wide, ten characters for the fixed measurer, and starts 1000 into its band.
  Component memo = Text(ComponentKind::kDBMemo, 0, 1000, 10000);
  memo.dataField = "Note";
  memo.stretch = true;
  Band detail = MakeBand(BandKind::kDetail, 6000, {memo});
  detail.dynamicHeight = true;
  // The bottom offset keeps 500 below the stretched memo inside the band.
  detail.bottomOffset = 500;
  r.bands.push_back(detail);
  TableSource src({{"Note", FieldKind::kText}},
                  {{std::string("short")}, {std::string("one two three four five six")}, {std::string("end")}});
  FixedMeasurer m;
  const Document doc = LayOutReport(r, &src, m, Options());
  // Width 10 chars: "one two", "three four", "five six" on three lines.
  EXPECT_EQ(Find(doc, "short").baseline, 10000 + 1000 + 3000);
  EXPECT_EQ(Find(doc, "one two").baseline, 16000 + 1000 + 3000);
  EXPECT_EQ(Find(doc, "three four").baseline, 16000 + 1000 + 4000 + 3000);
  EXPECT_EQ(Find(doc, "five six").baseline, 16000 + 1000 + 8000 + 3000);
  // The second band is 1000 + 3 lines + 500 high.
  EXPECT_EQ(Find(doc, "end").baseline, 16000 + 13500 + 1000 + 3000);

  // A static band keeps its height.
  r.bands[0].dynamicHeight = false;
  // The long record comes first here: the static band stays 6000 high, so "end" starts at 16000
  // even though the memo needed three lines.
  TableSource again({{"Note", FieldKind::kText}},
                    {{std::string("one two three four five six")}, {std::string("end")}});
  const Document fixed = LayOutReport(r, &again, m, Options());
  EXPECT_EQ(Find(fixed, "end").baseline, 16000 + 1000 + 3000);
}

TEST(Layout, AlignmentAndAutoSize) {
  Report r = SmallPaperReport();
  // The labels sit 1000 right of the printable edge, so their boxes start at 11000 and run 20000
  // wide; each character is 1000 wide.
  Component left = Label("abc", 1000, 0, 20000);
  Component right = Label("abc", 1000, 5000, 20000);
  right.alignment = HAlign::kRight;
  Component centre = Label("abcd", 1000, 10000, 20000);
  centre.alignment = HAlign::kCenter;
  Component autoRight = Label("xy", 1000, 15000, 20000);
  autoRight.alignment = HAlign::kRight;
  autoRight.autoSize = true;
  autoRight.transparent = false;
  autoRight.color = 0x00FF00;
  r.bands.push_back(MakeBand(BandKind::kTitle, 20000, {left, right, centre, autoRight}));
  FixedMeasurer m;
  const Document doc = LayOutReport(r, nullptr, m, Options());
  ASSERT_EQ(doc.pages.size(), 1u);
  // Find takes the first "abc", the left-aligned one: top 0 in a title band at 10000, baseline
  // 13000.
  EXPECT_EQ(Find(doc, "abc").x, 11000);
  EXPECT_EQ(Find(doc, "abc").baseline, 13000);
  const std::vector<TextRun> runs = Runs(doc.pages[0]);
  // runs[1] is the right-aligned "abc": the box's right edge 31000 less its 3000 of text.
  EXPECT_EQ(runs[1].x, 11000 + 20000 - 3000);
  // Centred: (20000 − 4000) / 2 = 8000 in from the box's left.
  EXPECT_EQ(Find(doc, "abcd").x, 11000 + 8000);
  // AutoSize: the box shrinks to the text and keeps its right edge; its
  // background fills that box and is painted before the text.
  EXPECT_EQ(Find(doc, "xy").x, 11000 + 18000);
  const ShapeItem* fill = nullptr;
  for (const PageItem& item : doc.pages[0].items)
    if (const auto* s = std::get_if<ShapeItem>(&item)) fill = s;
  ASSERT_NE(fill, nullptr);
  EXPECT_TRUE(fill->filled);
  EXPECT_FALSE(fill->outlined);
  EXPECT_EQ(fill->fill, 0x00FF00u);
  EXPECT_EQ(fill->box.left, 29000);
  EXPECT_EQ(fill->box.width, 2000);
  EXPECT_EQ(fill->box.top, 25000);
  EXPECT_TRUE(std::holds_alternative<TextRun>(doc.pages[0].items.back()));
}

TEST(Layout, WordWrapAndJustifiedLines) {
  Report r = SmallPaperReport();
  // The box is 5000 wide, five characters: "aa bb" fills the first line and "cc dd" the second.
  Component label = Label("aa bb cc dd", 0, 0, 5000);
  label.wordWrap = true;
  label.height = 12000;
  label.alignment = HAlign::kJustify;
  r.bands.push_back(MakeBand(BandKind::kTitle, 20000, {label}));
  FixedMeasurer m;
  const Document doc = LayOutReport(r, nullptr, m, Options());
  const std::vector<TextRun> runs = Runs(doc.pages[0]);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "aa bb");
  // justifyWidth is the width a wrapped line is spread to; the paragraph's last line gets 0 and
  // prints as set.
  EXPECT_EQ(runs[0].justifyWidth, 5000);
  EXPECT_EQ(runs[1].text, "cc dd");
  EXPECT_EQ(runs[1].justifyWidth, 0);  // the last line of a paragraph
  EXPECT_EQ(runs[1].baseline, 10000 + 4000 + 3000);
  // The clip is the component's full height of 12000, not one line's.
  EXPECT_EQ(runs[1].clip.height, 12000);
}

TEST(Layout, BlankWhenZeroAndSuppressRepeatedValues) {
  Report r = SmallPaperReport();
  Component amount = DBText("Amount", 0, 0, 20000);
  amount.blankWhenZero = true;
  amount.displayFormat = "0.00";
  for (bool reprint : {false, true}) {
    SCOPED_TRACE(reprint);
    Component dept = DBText("Dept", 30000, 0, 20000);
    dept.suppressRepeatedValues = true;
    dept.reprintOnSubsequent = reprint;
    // Each detail is 40000 high, so two records fit the 80000 printable area: records 1 and 2 on
    // page 1, records 3 and 4 on page 2.
    r.bands = {MakeBand(BandKind::kDetail, 40000, {amount, dept})};
    TableSource src = Departments({{"A", 0}, {"A", 1}, {"A", 0}, {"B", 2}});
    FixedMeasurer m;
    const Document doc = LayOutReport(r, &src, m, Options());
    ASSERT_EQ(doc.pages.size(), 2u);
    // Two records a page; ReprintOnSubsequent prints a repeated value again
    // at the top of a page.
    EXPECT_EQ(Texts(doc.pages[0]), (std::vector<std::string>{"A", "1,00"}));
    EXPECT_EQ(Texts(doc.pages[1]), reprint ? (std::vector<std::string>{"A", "2,00", "B"})
                                           : (std::vector<std::string>{"2,00", "B"}));
  }
}

TEST(Layout, SubreportBandsPrintInline) {
  auto child = std::make_shared<Report>();
  child->dataPipelineName = "data";  // the main report's pipeline: its records
  child->bands.push_back(MakeBand(BandKind::kTitle, 4000, {Label("child title")}));
  child->bands.push_back(MakeBand(BandKind::kDetail, 4000, {DBText("Dept")}));
  child->bands.push_back(MakeBand(BandKind::kSummary, 4000, {Label("child end")}));
  Report r = SmallPaperReport();
  // The subreport sits 5000 right and 5000 down in a summary band at the top of the printable
  // area, so its bands start at (15000, 15000).
  Component sub = SubReport(child, 5000, 5000, 30000);
  r.bands.push_back(
      MakeBand(BandKind::kSummary, 20000, {Label("above"), sub, Label("below", 0, 12000)}));
  TableSource src = Departments({{"A", 0}, {"B", 0}});
  FixedMeasurer m;
  const Document doc = LayOutReport(r, &src, m, Options());
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_EQ(Texts(doc.pages[0]),
            (std::vector<std::string>{"above", "child title", "A", "B", "child end", "below"}));
  EXPECT_EQ(Find(doc, "child title").x, 15000);
  EXPECT_EQ(Find(doc, "child title").baseline, 15000 + 3000);
  // "B" is the child's second detail after its 4000 title: 15000 + 4000 + 4000.
  EXPECT_EQ(Find(doc, "B").baseline, 15000 + 8000 + 3000);
  // "below" keeps its distance of 3000 under the subreport's box.
  EXPECT_EQ(Find(doc, "below").baseline, 15000 + 16000 + 3000 + 3000);
}

// Orders and their lines: a subreport in the order's detail band prints
// lines, with its title and total once per order.
struct OrderData {
  // Two orders and three lines; the lines' OrderId is a float while Id is an integer, and the
  // linked case expects them to match. Each loop pass makes a fresh instance, so every layout
  // starts with unread sources.
  TableSource orders = TableSource({{"Id", FieldKind::kInteger}, {"Name", FieldKind::kText}},
                                   {{int64_t{1}, std::string("A")}, {int64_t{2}, std::string("B")}});
  TableSource lines = TableSource(
      {{"OrderId", FieldKind::kFloat}, {"Item", FieldKind::kText}, {"Qty", FieldKind::kInteger}},
      {{1.0, std::string("x"), int64_t{1}},
       {1.0, std::string("y"), int64_t{2}},
       {2.0, std::string("z"), int64_t{4}}});
};

// The main report names its pipeline "dmOrders.plOrders" while the record sets below are keyed
// "plOrders"; the tests expect that pairing to find the orders. The subreport's name and class
// appear in notes about it.
Report OrderReport(bool traverseAllData) {
  auto child = std::make_shared<Report>();
  child->dataPipelineName = "plLines";
  child->bands.push_back(MakeBand(BandKind::kTitle, 4000, {Label("lines:")}));
  child->bands.push_back(MakeBand(BandKind::kDetail, 4000, {DBText("Item")}));
  // The child's summary sums Qty over the lines the subreport printed.
  child->bands.push_back(
      MakeBand(BandKind::kSummary, 4000, {Calc("Qty", CalcType::kSum, "")}));
  Report r = SmallPaperReport();
  r.dataPipelineName = "dmOrders.plOrders";
  Component sub = SubReport(child, 0, 4000, 30000);
  sub.name = "ppSubReport1";
  sub.className = "TppSubReport";
  sub.traverseAllData = traverseAllData;
  r.bands.push_back(MakeBand(BandKind::kDetail, 8000, {DBText("Name"), sub}));
  return r;
}

TEST(Layout, SubreportsPrintTheRecordsOfTheirPipeline) {
  struct Case {
    const char* what;
    bool linked, traverseAllData;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"every line under every order", false, false,
       {"A", "lines:", "x", "y", "z", "7", "B", "lines:", "x", "y", "z", "7"}},
      {"the lines of each order", true, false, {"A", "lines:", "x", "y", "3", "B", "lines:", "z", "4"}},
      {"TraverseAllData ignores the link", true, true,
       {"A", "lines:", "x", "y", "z", "7", "B", "lines:", "x", "y", "z", "7"}},
  };
  // Unlinked, every order prints all three lines and the total 1 + 2 + 4 = 7. Linked, order 1
  // prints x and y (total 3) and order 2 prints z (total 4). TraverseAllData prints every line
  // under each order despite the link.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrderData data;
    MasterLink link;
    // The master is named "PLORDERS" while its set is "plOrders"; the linked case shows the match
    // ignores case.
    if (c.linked) link = {"PLORDERS", {{"Id", "OrderId"}}};
    const std::vector<PipelineData> sets = {{"plOrders", &data.orders, {}},
                                            {"plLines", &data.lines, link}};
    FixedMeasurer m;
    const Document doc = LayOutReport(OrderReport(c.traverseAllData), sets, m, Options());
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(Texts(doc.pages[0]), c.texts);
  }
}

// A subreport's groups join the outline under the group its band prints in.
TEST(Layout, SubreportGroupsNestUnderTheGroupTheyPrintIn) {
  Report r = OrderReport(false);
  Group orders;
  orders.name = "grpOrder";
  orders.breakName = "Name";
  r.groups.push_back(orders);
  // The subreport is the last component of the last band, the detail that OrderReport builds.
  Report& child = *r.bands.back().components.back().subReport;
  Group items;
  items.name = "grpItem";
  items.breakName = "Item";
  child.groups.push_back(items);
  OrderData data;
  const std::vector<PipelineData> sets = {
      {"plOrders", &data.orders, {}}, {"plLines", &data.lines, {"PLORDERS", {{"Id", "OrderId"}}}}};
  FixedMeasurer m;
  const Document doc = LayOutReport(r, sets, m, Options());
  std::vector<std::string> outline;
  for (const OutlineEntry& e : doc.outline) outline.push_back(std::to_string(e.level) + e.caption);
  // Level 0 holds the orders by name, level 1 each item under the order whose band printed it: the
  // link gives A the lines x and y, and B the line z.
  EXPECT_EQ(outline, (std::vector<std::string>{"0A", "1x", "1y", "0B", "1z"}));
  const Found y = Find(doc, "y");
  EXPECT_EQ(doc.outline[2].page, y.page);
  // Entry 2 is "y": its y is its band's top, the baseline less the ascent.
  EXPECT_EQ(doc.outline[2].y, y.baseline - 3000);
}

// A title of 10000, then a detail band framed by a rectangle whose memo of
// the field Text stretches it.
Report MemoReport() {
  Report r = SmallPaperReport();
  r.bands.push_back(MakeBand(BandKind::kTitle, 10000, {Label("TITLE")}));
  Component memo = Text(ComponentKind::kDBMemo, 0, 2000, 50000);
  memo.dataField = "Text";
  memo.stretch = true;
  // The frame is a 60000 × 6000 shape at the band's top; stretchWithParent makes it follow the
  // band's height as the memo starting at 2000 grows it.
  Component frame = Text(ComponentKind::kShape, 0, 0, 60000, 6000);
  frame.stretchWithParent = true;
  Band detail = MakeBand(BandKind::kDetail, 6000, {frame, memo});
  detail.dynamicHeight = true;
  r.bands.push_back(detail);
  return r;
}

// Pages handed on as they are made, with every prepared band through the
// scratch file, are the pages of the layout kept whole: page sets a group
// restarts, page totals, new-page groups with reprinted headers, suppressed
// values over a page break, a band split over pages, details and a
// subreport in columns, a subreport in the page header; and the outline
// points at the same places.
TEST(Layout, PagesHandedOnAsMadeAreThoseOfTheWholeLayout) {
  FixedMeasurer m;
  std::vector<std::pair<std::string, double>> rows;
  // Records 0 to 24 are A, 25 and 26 B, 27 to 39 C, each amount equal to its index.
  for (int i = 0; i < 40; ++i) rows.push_back({i < 25 ? "A" : i < 27 ? "B" : "C", i});
  // Each factory returns a closure that builds report and source anew on every call, so the whole
  // and the streamed layouts each read a fresh source; rows and m are captured by reference and
  // outlive the cases.
  auto groups = [&](bool newPage, bool reset, bool reprint) {
    return [&m, &rows, newPage, reset, reprint](const LayoutOptions& o) {
      Report r = GroupReport(newPage, reset);
      r.groups[0].reprintOnSubsequentPage = reprint;
      r.bands.push_back(MakeBand(BandKind::kHeader, 5000, {DBText("Amount", 60000)}));
      TableSource src = Departments(rows);
      return LayOutReport(r, &src, m, o);
    };
  };
  // Adds running totals of N to the footer and the header, as in
  // PageFooterTotalsAreTheTotalsSoFar, with a given column count and record count.
  auto list = [&m](int columns, int records) {
    return [&m, columns, records](const LayoutOptions& o) {
      Report r = ListReport();
      r.columns = columns;
      r.bands[3].components.push_back(Calc("N", CalcType::kSum, "", 50000));
      r.bands[0].components.push_back(Calc("N", CalcType::kSum, "", 50000));
      TableSource src = Numbers(records);
      return LayOutReport(r, &src, m, o);
    };
  };
  const struct {
    const char* name;
    std::function<Document(const LayoutOptions&)> layOut;
  } cases[] = {
      {"page sets a group restarts", groups(false, true, false)},
      {"new-page groups, reprinted headers", groups(true, false, true)},
      {"reprinted headers", groups(false, false, true)},
      {"page totals", list(1, 30)},
      {"details in columns", list(2, 50)},
      {"suppressed values",
       [&m](const LayoutOptions& o) {
         Component dept = DBText("Dept", 30000, 0, 20000);
         dept.suppressRepeatedValues = true;
         // Two copies of Dept: one suppresses repeats, the other also reprints them at the top of
         // a page; 30000 details put two records on a page.
         Component again = dept;
         again.left = 0;
         again.reprintOnSubsequent = true;
         Report r = SmallPaperReport();
         r.bands = {MakeBand(BandKind::kDetail, 30000, {dept, again})};
         TableSource src = Departments({{"A", 0}, {"A", 1}, {"A", 0}, {"B", 2}, {"B", 2}, {"B", 3}});
         return LayOutReport(r, &src, m, o);
       }},
      {"a band split over pages",
       [&m](const LayoutOptions& o) {
         const Report r = MemoReport();
         std::string text;
         // Sixty lines of 4000 make a memo of 240000, three pages' worth, so its band must be cut;
         // the short record between two of them gives an ordinary band.
         for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\n";
         TableSource src({{"Text", FieldKind::kText}}, {{text}, {std::string("short")}, {text}});
         return LayOutReport(r, &src, m, o);
       }},
      {"a subreport in columns",
       [&m](const LayoutOptions& o) {
         auto child = std::make_shared<Report>();
         child->dataPipelineName = "Data";
         child->columns = 2;
         child->columnPositions = {6350, 46350};
         child->bands.push_back(MakeBand(BandKind::kDetail, 4000, {DBText("N", 0, 0, 30000)}));
         Report r = SmallPaperReport();
         // The 66000 title leaves 14000 on page 1 for the summary, so the sixty child records
         // spill in columns over further pages.
         r.bands = {MakeBand(BandKind::kTitle, 66000, {Label("title")}),
                    MakeBand(BandKind::kSummary, 4000, {SubReport(child, 5000, 0, 80000)})};
         TableSource src = Numbers(60);
         return LayOutReport(r, &src, m, o);
       }},
      {"a subreport in the page header",
       [&m](const LayoutOptions& o) {
         auto child = std::make_shared<Report>();
         child->dataPipelineName = "plRates";
         child->bands.push_back(MakeBand(BandKind::kDetail, 4000, {DBText("Code")}));
         Report r = SmallPaperReport();
         // The header's subreport lists two rates on every page; 33000 details force several
         // pages.
         r.bands = {MakeBand(BandKind::kHeader, 10000, {Label("HEAD"), SubReport(child, 20000, 4000, 30000)}),
                    MakeBand(BandKind::kDetail, 33000, {DBText("N")})};
         TableSource numbers = Numbers(5);
         TableSource rates({{"Code", FieldKind::kText}}, {{std::string("EUR")}, {std::string("USD")}});
         return LayOutReport(r, {{"Data", &numbers, {}}, {"plRates", &rates, {}}}, m, o);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Document whole = c.layOut(Options());
    // A single-page case would say nothing about how pages are cut and handed on.
    EXPECT_GT(whole.pages.size(), 1u);
    CollectingSink sink;
    LayoutOptions options = Options();
    // Zero band memory and a sink, as in the corpus test, so every band goes through the scratch
    // file and every page to the sink.
    options.bandMemory = 0;
    options.pages = &sink;
    const Document streamed = c.layOut(options);
    EXPECT_TRUE(streamed.pages.empty());
    EXPECT_FALSE(sink.begunWhole);
    EXPECT_EQ(sink.announced, static_cast<int>(sink.pages.size()));
    // PageBytes encodes each page's items, number and size, so any difference in a page shows
    // here.
    EXPECT_EQ(PageBytes(sink.pages), PageBytes(whole.pages));
    ASSERT_EQ(streamed.outline.size(), whole.outline.size());
    for (size_t i = 0; i < whole.outline.size(); ++i) {
      const OutlineEntry &a = streamed.outline[i], &b = whole.outline[i];
      // Outline entries must agree in level, caption, page and y; the entry's index is streamed
      // with a failure.
      EXPECT_EQ(std::tie(a.level, a.caption, a.page, a.y), std::tie(b.level, b.caption, b.page, b.y)) << i;
    }
  }
}

TEST(Layout, ReportsWithoutAPipelinePrintTheirBandsOnce) {
  Report r = SmallPaperReport();
  // With no pipeline name the report has no records to traverse.
  r.dataPipelineName.clear();
  Component first = DBText("N", 20000);
  first.dataPipeline = "Data";  // a set nobody traverses shows its first record
  r.bands.push_back(MakeBand(BandKind::kDetail, 5000, {Label("once"), first}));
  auto child = std::make_shared<Report>();
  child->bands.push_back(MakeBand(BandKind::kDetail, 4000, {Label("sub once")}));
  Component sub = SubReport(child, 0, 5000, 30000);
  r.bands.push_back(MakeBand(BandKind::kSummary, 9000, {sub}));
  // With zero records the field component prints nothing; with three it shows the first record,
  // "1". Either way the detail band and the child's detail print once.
  for (int records : {0, 3}) {
    SCOPED_TRACE(records);
    TableSource src = Numbers(records);
    std::vector<Note> notes;
    FixedMeasurer m;
    const Document doc = LayOutReport(r, &src, m, Options(&notes));
    ASSERT_EQ(doc.pages.size(), 1u);
    const std::vector<std::string> once =
        records ? std::vector<std::string>{"once", "1", "sub once"}
                : std::vector<std::string>{"once", "sub once"};
    EXPECT_EQ(Texts(doc.pages[0]), once);
    ASSERT_FALSE(notes.empty());
    // The first note is the one about the main report.
    EXPECT_EQ(notes[0].text, "the report: no data pipeline; its detail band prints once");
  }
}

TEST(Layout, SubreportInAPageHeaderPrintsOnEveryPage) {
  auto child = std::make_shared<Report>();
  child->dataPipelineName = "plRates";
  child->bands.push_back(MakeBand(BandKind::kDetail, 4000, {DBText("Code")}));
  Component sub = SubReport(child, 20000, 4000, 30000);
  Report r = SmallPaperReport();
  // 4000 above the subreport, two rates of 4000, 2000 below it: 14000.
  r.bands.push_back(MakeBand(BandKind::kHeader, 10000, {Label("HEAD"), sub}));
  r.bands.push_back(MakeBand(BandKind::kDetail, 33000, {DBText("N")}));
  TableSource numbers = Numbers(3);
  TableSource rates({{"Code", FieldKind::kText}}, {{std::string("EUR")}, {std::string("USD")}});
  std::vector<Note> notes;
  FixedMeasurer m;
  const Document doc =
      LayOutReport(r, {{"Data", &numbers, {}}, {"plRates", &rates, {}}}, m, Options(&notes));
  EXPECT_TRUE(notes.empty()) << notes.front().text;
  ASSERT_EQ(doc.pages.size(), 2u);  // two details of 33000 below a header of 14000
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(Find(doc, "EUR", p).page, p);
    // USD is the second rate: 10000 + 4000 above the subreport + 4000 for EUR, plus the ascent.
    EXPECT_EQ(Find(doc, "USD", p).baseline, 10000 + 8000 + 3000);
    EXPECT_EQ(Find(doc, "USD", p).x, 10000 + 20000);
  }
  // The first detail starts under the grown 14000 header: 10000 + 14000.
  EXPECT_EQ(Find(doc, "1").baseline, 10000 + 14000 + 3000);
}

// Five records in a subreport of two columns 40000 apart, below a title
// that leaves room for three details.
TEST(Layout, SubreportsInColumns) {
  struct Case {
    bool across;
    std::vector<std::pair<int32_t, int32_t>> at;  // x and top of each record
  } cases[] = {
      {false, {{0, 0}, {0, 4000}, {0, 8000}, {40000, 0}, {40000, 4000}}},
      {true, {{0, 0}, {40000, 0}, {0, 4000}, {40000, 4000}, {0, 8000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.across);
    auto child = std::make_shared<Report>();
    child->dataPipelineName = "Data";
    child->columns = 2;
    // The positions are 40000 apart; the first column takes the subreport's own left, so x is
    // 10000 + 5000 plus the column offset.
    child->columnPositions = {6350, 46350};
    child->bands.push_back(MakeBand(BandKind::kDetail, 4000, {DBText("N", 0, 0, 30000)}));
    // columnsAcross chooses the fill order: false fills a column top to bottom (1 to 3, then 4 and
    // 5), true fills each row left to right.
    child->bands.back().columnsAcross = c.across;
    Component sub = SubReport(child, 5000, 0, 80000);
    Report r = SmallPaperReport();
    // The 66000 title leaves 14000 on the page, room for three details of 4000.
    r.bands.push_back(MakeBand(BandKind::kTitle, 66000, {Label("title")}));
    r.bands.push_back(MakeBand(BandKind::kSummary, 4000, {sub}));
    TableSource src = Numbers(5);
    std::vector<Note> notes;
    FixedMeasurer m;
    const Document doc = LayOutReport(r, &src, m, Options(&notes));
    EXPECT_TRUE(notes.empty()) << notes.front().text;
    ASSERT_EQ(doc.pages.size(), 1u);
    for (int n = 1; n <= 5; ++n) {
      SCOPED_TRACE(n);
      const Found f = Find(doc, std::to_string(n));
      EXPECT_EQ(f.x, 10000 + 5000 + c.at[static_cast<size_t>(n - 1)].first);
      // The summary band, and so the subreport, starts at 10000 + 66000 = 76000.
      EXPECT_EQ(f.baseline, 76000 + c.at[static_cast<size_t>(n - 1)].second + 3000);
    }
  }
}

TEST(Layout, NamedRecordSetsThatDoNotFit) {
  OrderData data;
  const Report r = OrderReport(false);
  FixedMeasurer m;
  struct Case {
    const char* what;
    std::vector<PipelineData> sets;
    const char* error;  // nullptr: lays out, with a note
  };
  // Each bad combination must throw std::invalid_argument with exactly the message shown; the last
  // case only lacks a set for the subreport's pipeline and is laid out with a note instead.
  const Case cases[] = {
      {"the same pipeline twice", {{"plOrders", &data.orders, {}}, {"PLORDERS", &data.lines, {}}},
       "two record sets for the pipeline PLORDERS"},
      {"one set for all beside named ones", {{"", &data.orders, {}}, {"plLines", &data.lines, {}}},
       "one record set for every pipeline cannot come with other record sets"},
      {"an unknown master", {{"plLines", &data.lines, {"plNone", {{"Id", "OrderId"}}}}},
       "the link of plLines to plNone: no record set plNone"},
      {"an unknown master field",
       {{"plOrders", &data.orders, {}}, {"plLines", &data.lines, {"plOrders", {{"Nr", "OrderId"}}}}},
       "the link of plLines to plOrders: plOrders has no field Nr"},
      {"an unknown detail field",
       {{"plOrders", &data.orders, {}}, {"plLines", &data.lines, {"plOrders", {{"Id", "Order"}}}}},
       "the link of plLines to plOrders: plLines has no field Order"},
      {"a pipeline without a set", {{"plOrders", &data.orders, {}}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Note> notes;
    // A case with an error that lays out without throwing is reported as a failure; one that
    // throws is checked for its text.
    if (c.error) {
      try {
        (void)LayOutReport(r, c.sets, m, Options(&notes));
        ADD_FAILURE() << "no error";
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
      continue;
    }
    const Document doc = LayOutReport(r, c.sets, m, Options(&notes));
    // Without its records the subreport prints its title and a sum of 0 under each order.
    EXPECT_EQ(Texts(doc.pages[0]), (std::vector<std::string>{"A", "lines:", "0", "B", "lines:", "0"}));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text,
              "ppSubReport1 (TppSubReport): no record set for its pipeline plLines: printed without "
              "records");
  }
}

TEST(Layout, LinesBordersAndShapes) {
  Report r = SmallPaperReport();
  Component line = Text(ComponentKind::kLine, 0, 0, 20000, 2000);
  line.position = LinePosition::kBottom;
  // 0.75 pt is 0.75 × 25400 / 72, about 264.6 µm, which the layout rounds to 265.
  line.weight = 0.75;
  line.doubleLine = true;
  Component boxed = Label("x", 0, 5000, 10000);
  boxed.border.visible = boxed.border.left = boxed.border.top = true;
  boxed.border.weight = 1.5;
  Component circle = Text(ComponentKind::kShape, 30000, 0, 10000, 6000);
  circle.shape = ShapeType::kCircle;
  circle.brush.clear = true;
  r.bands.push_back(MakeBand(BandKind::kTitle, 10000, {line, boxed, circle}));
  FixedMeasurer m;
  const Document doc = LayOutReport(r, nullptr, m, Options());
  std::vector<LineItem> lines;
  std::vector<ShapeItem> shapes;
  for (const PageItem& item : doc.pages[0].items) {
    if (const auto* l = std::get_if<LineItem>(&item)) lines.push_back(*l);
    if (const auto* s = std::get_if<ShapeItem>(&item)) shapes.push_back(*s);
  }
  ASSERT_EQ(lines.size(), 4u);
  // 0.75 pt = 265 µm, at the box's bottom edge and once more inside it.
  EXPECT_EQ(lines[0].width, 265);
  // The line lies along the box's bottom edge at 12000, its centre half a width (132) inside; the
  // second line of the double stands 2 × 265 = 530 above it.
  EXPECT_EQ(lines[0].y1, 10000 + 2000 - 132);
  EXPECT_EQ(lines[1].y1, 10000 + 2000 - 132 - 530);
  EXPECT_EQ(lines[0].x2 - lines[0].x1, 20000);
  // The border: top and left edges, 1.5 pt wide.
  EXPECT_EQ(lines[2].width, 529);
  EXPECT_EQ(lines[2].y1, lines[2].y2);
  EXPECT_EQ(lines[3].x1, lines[3].x2);
  ASSERT_EQ(shapes.size(), 1u);
  // A circle in a 10000 × 6000 box takes the short side, 6000, centred: 30000 + 2000 right of the
  // band origin, 42000 on the page; the clear brush leaves it unfilled.
  EXPECT_EQ(shapes[0].kind, ShapeKind::kEllipse);
  EXPECT_FALSE(shapes[0].filled);
  EXPECT_EQ(shapes[0].box.width, 6000);
  EXPECT_EQ(shapes[0].box.left, 10000 + 32000);
}

// A dynamic band of 10000 grows to 17000 with a memo of four lines; shapes
// and lines that follow their parent's height grow with it.
TEST(Layout, ShapesAndLinesStretchWithTheirBand) {
  struct Case {
    const char* what;
    ComponentKind kind;
    bool parentHeight, stretchWithParent;
    int32_t top, height;  // as printed, band-relative
  } cases[] = {
      {"shape, StretchWithParent", ComponentKind::kShape, false, true, 2000, 13000},
      {"shape, ParentHeight", ComponentKind::kShape, true, false, 0, 17000},
      {"shape, both", ComponentKind::kShape, true, true, 0, 17000},
      {"line, StretchWithParent", ComponentKind::kLine, false, true, 2000, 13000},
      {"line, ParentHeight", ComponentKind::kLine, true, true, 0, 17000},
      {"shape, neither", ComponentKind::kShape, false, false, 2000, 6000},
  };
  // Four memo lines of 4000 from top 1000 end at 17000, so the dynamic band of 10000 grows by
  // 7000. StretchWithParent keeps the top at 2000 and adds the growth, 6000 + 7000 = 13000;
  // ParentHeight spans the whole grown band, 0 to 17000; neither keeps the drawn 6000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Component memo = Text(ComponentKind::kMemo, 20000, 1000, 20000);
    memo.lines = {"a", "b", "c", "d"};
    memo.stretch = true;
    Component frame = Text(c.kind, 0, 2000, 10000, 6000);
    frame.brush.clear = true;
    frame.position = LinePosition::kLeft;
    frame.weight = 0;  // a hair line: its x is the box's left edge
    frame.parentHeight = c.parentHeight;
    frame.stretchWithParent = c.stretchWithParent;
    Band band = MakeBand(BandKind::kTitle, 10000, {frame, memo});
    band.dynamicHeight = true;
    Report r = SmallPaperReport();
    r.bands.push_back(band);
    FixedMeasurer m;
    const Document doc = LayOutReport(r, nullptr, m, Options());
    // The frame is listed first, so its item is the page's first.
    const PageItem& item = doc.pages[0].items.front();
    if (const auto* shape = std::get_if<ShapeItem>(&item)) {
      EXPECT_EQ(shape->box.top, 10000 + c.top);
      EXPECT_EQ(shape->box.height, c.height);
    } else {
      const LineItem& line = std::get<LineItem>(item);
      EXPECT_EQ(line.y1, 10000 + c.top);
      EXPECT_EQ(line.y2 - line.y1, c.height);
    }
  }
}

// Properties of components as foreign templates write them: a dynamic title
// of 10000 grows to 17000 with a memo of four lines.
TEST(Layout, AnchorsJustifiedLastLinesAndBarCodeAlignment) {
  const Template t = LoadTemplateText(R"(object ppReport1: TppReport
  DataPipelineName = 'Data'
  object ppTitleBand1: TppTitleBand
    PrintHeight = phDynamic
    mmHeight = 10000
    object ppMemo1: TppMemo
      Lines.Strings = (
        'a'
        'b'
        'c'
        'two words')
      Stretch = True
      TextAlignment = taFullJustified
      ForceJustifyLastLine = True
      Transparent = True
      mmLeft = 20000
      mmTop = 1000
      mmWidth = 20000
      mmHeight = 4000
    end
    object ppLabel1: TppLabel
      Caption = 'low'
      Anchors = [atLeft, atBottom]
      Transparent = True
      mmTop = 6000
      mmWidth = 10000
      mmHeight = 4000
    end
    object ppShape1: TppShape
      Anchors = [atLeft, atTop, atBottom]
      Brush.Style = bsClear
      mmLeft = 50000
      mmTop = 2000
      mmWidth = 10000
      mmHeight = 6000
    end
    object ppBarCode1: TppBarCode
      BarCodeType = bcCode39
      Data = '1'
      AlignBarCode = ahRight
      PrintHumanReadable = False
      mmLeft = 62000
      mmTop = 1000
      mmWidth = 15000
      mmHeight = 5000
    end
  end
end
)",
                                      "t.rtm");
  // The template must load without notes, so every property in it was understood.
  ASSERT_TRUE(t.notes.empty()) << t.notes.front().text;
  Report r = t.report;
  // The template text sets no paper, so the small test paper is put in to make the numbers below
  // hold.
  r.printerSetup = SmallPaperReport().printerSetup;
  FixedMeasurer m;
  const Document doc = LayOutReport(r, nullptr, m, Options());
  // Anchored to the bottom: moved by what the band grew.
  EXPECT_EQ(Find(doc, "low").baseline, 10000 + 6000 + 7000 + 3000);
  int32_t barsRight = 0;
  for (const PageItem& item : doc.pages[0].items)
    if (const auto* s = std::get_if<ShapeItem>(&item)) {
      if (s->filled) {
        // The filled shapes are the bar code's bars; the unfilled one is the shape with the clear
        // brush.
        barsRight = std::max(barsRight, s->box.left + s->box.width);
      } else {
        // Anchored to the top and the bottom: as tall as the band grew.
        EXPECT_EQ(s->box.top, 10000 + 2000);
        EXPECT_EQ(s->box.height, 6000 + 7000);
      }
    }
  EXPECT_EQ(barsRight, 10000 + 62000 + 15000);  // the bars at the right of their box
  // The last line of the justified memo is justified too.
  bool found = false;
  for (const TextRun& run : Runs(doc.pages[0]))
    if (run.text == "two words") {
      found = true;
      EXPECT_EQ(run.justifyWidth, 20000);
    }
  EXPECT_TRUE(found);
}

TEST(Layout, NotesForWhatIsNotPrinted) {
  Report r = SmallPaperReport();
  Component variable = Text(ComponentKind::kVariable, 0, 0, 10000);
  variable.name = "ppVariable1";
  variable.className = "TppVariable";
  variable.onCalc = "ppVariable1Calc";
  // The component's template line is carried into its note.
  variable.line = 42;
  Component barcode = Text(ComponentKind::kDBBarCode, 0, 0, 10000);
  barcode.name = "ppDBBarCode1";
  barcode.className = "TppDBBarCode";
  r.bands.push_back(MakeBand(BandKind::kDetail, 5000, {variable, barcode}));
  TableSource src = Numbers(3);
  std::vector<Note> notes;
  FixedMeasurer m;
  const Document doc = LayOutReport(r, &src, m, Options(&notes));
  EXPECT_TRUE(Texts(doc.pages[0]).empty());
  ASSERT_EQ(notes.size(), 2u);  // once each, not once a record
  EXPECT_EQ(notes[0].line, 42);
  EXPECT_EQ(notes[0].text,
            "ppVariable1 (TppVariable): prints empty: its value comes from the handler "
            "ppVariable1Calc, code that is not run");
  EXPECT_EQ(notes[1].text, "ppDBBarCode1 (TppDBBarCode): barcode not printed: it names no data field");
}

// A text with a character no face has: noted once, however many records print it.
TEST(Layout, CharactersNoFaceHasAreNoted) {
  Report r = SmallPaperReport();
  // FixedMeasurer reports U+13000 as missing from every face; the label has it in its caption, the
  // field in its display format.
  Component glyph = Label("\U00013000 Kč", 0, 0, 10000);
  glyph.name = "ppLabel1";
  glyph.className = "TppLabel";
  Component field = DBText("N", 0, 0, 10000);
  field.name = "ppDBText1";
  field.className = "TppDBText";
  field.displayFormat = "\U00013000 0";
  r.bands.push_back(MakeBand(BandKind::kDetail, 5000, {glyph, field}));
  TableSource src = Numbers(3);
  std::vector<Note> notes;
  FixedMeasurer m;
  LayOutReport(r, &src, m, Options(&notes));
  // Three records print the field three times, yet each component is noted once.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].text,
            "ppLabel1 (TppLabel): character U+13000 printed as an empty box: no installed font has it");
  EXPECT_EQ(notes[1].text,
            "ppDBText1 (TppDBText): character U+13000 printed as an empty box: no installed font has it");
}

// A turned text keeps its box: a quarter turn lays the text out across the
// box turned, about its centre; a given origin turns the upright layout
// about that point of the box.
TEST(Layout, TurnedTexts) {
  const struct {
    const char* name;
    int angle;
    bool origin;
    int32_t x, baseline, pivotX, pivotY;
  } cases[] = {
      // Box at (10000, 10000), 4000 × 20000 on the page; a title band on top.
      {"upright", 0, false, 10000, 13000, 0, 0},
      {"a quarter about the centre", 90, false, 2000, 21000, 12000, 20000},
      {"three quarters about the centre", 270, false, 2000, 21000, 12000, 20000},
      {"upside down", 180, false, 10000, 13000, 12000, 20000},
      {"about an origin", 90, true, 10000, 13000, 11000, 29000},
  };
  // The box's centre is (12000, 20000). A quarter turn lays the text out in a 20000 × 4000 box
  // centred there: left 12000 − 10000 = 2000, top 20000 − 2000 = 18000, baseline 21000. Upside
  // down keeps the upright position and turns about the centre. With an origin, the pivot is the
  // box corner plus (1000, 19000), (11000, 29000), and the upright layout is kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Report r = SmallPaperReport();
    Component label = Label("ABCD", 0, 0, 4000);
    label.height = 20000;
    label.autoSize = false;
    label.angle = c.angle;
    label.rotatedOrigin = c.origin;
    label.rotatedOriginLeft = 1000;
    label.rotatedOriginTop = 19000;
    Component memo = Text(ComponentKind::kMemo, 5000, 0, 4000, 20000);
    memo.lines = {"a long memo that would stretch its band far down were it upright"};
    // The turned memo is laid out across its box and does not stretch the band, so the summary
    // follows at 10000 + 20000.
    memo.stretch = true;
    memo.angle = c.angle;
    r.bands.push_back(MakeBand(BandKind::kTitle, 20000, {label, memo}));
    r.bands.back().dynamicHeight = true;
    r.bands.push_back(MakeBand(BandKind::kSummary, 1000, {Label("end")}));
    FixedMeasurer m;
    const Document doc = LayOutReport(r, nullptr, m, Options());
    const std::vector<TextRun> runs = Runs(doc.pages[0]);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0].text, "ABCD");
    EXPECT_EQ(runs[0].angle, c.angle);
    EXPECT_EQ(runs[0].x, c.x);
    EXPECT_EQ(runs[0].baseline, c.baseline);
    if (c.angle != 0) {
      EXPECT_EQ(runs[0].pivotX, c.pivotX);
      EXPECT_EQ(runs[0].pivotY, c.pivotY);
      EXPECT_EQ(runs.back().baseline, 30000 + 3000);  // the summary right below the band
    }
  }
}

// Rich text prints its runs: each in its face, size and colour, paragraphs
// aligned, words wrapped, lines as high as their tallest face, tabs at the
// default stops; a stretching one grows its band.
// A mail-merge rich text prints each record's values where its tags stand,
// in the formatting around them; a field the data lacks is noted.
TEST(Layout, MailMergeRichTextPrintsEachRecordsValues) {
  Report r = SmallPaperReport();
  Component rich = Text(ComponentKind::kRichText, 0, 0, 40000, 4000);
  rich.mailMerge = true;
  // Each tag's field value is spliced into the text; "#,##0.00" groups thousands with the
  // separator from Options().
  rich.richText = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard\b <dbtext>Dept</dbtext>:\b0  )"
                  R"(<dbtext displayformat="#,##0.00">Amount</dbtext> <dbtext>Missing</dbtext>\par})";
  r.bands.push_back(MakeBand(BandKind::kDetail, 5000, {rich}));
  TableSource src = Departments({{"Účtárna", 1234.5}, {"Sklad", 7}});
  FixedMeasurer m;
  std::vector<Note> notes;
  const Document doc = LayOutReport(r, &src, m, Options(&notes));
  const std::vector<TextRun> runs = Runs(doc.pages[0]);
  std::vector<std::string> texts;
  for (const TextRun& run : runs)
    texts.push_back(run.text + (doc.fonts[static_cast<size_t>(run.font)].bold ? " (bold)" : ""));
  // One bold and one plain run per record, for two records; the Missing tag adds no text.
  EXPECT_EQ(texts, (std::vector<std::string>{"Účtárna: (bold)", " 1\u00A0234,50", "Sklad: (bold)", " 7,00"}));
  ASSERT_EQ(notes.size(), 1u);
  // A field the source lacks gives one note in all, not one per record.
  EXPECT_NE(notes[0].text.find("no field Missing"), std::string::npos) << notes[0].text;
}

// A justified paragraph spreads each line it wraps to the box's width over
// its spaces; its last line and a line it breaks itself stay left.
TEST(Layout, JustifiedRichTextFillsItsWrappedLines) {
  Report r = SmallPaperReport();
  Component rich = Text(ComponentKind::kRichText, 0, 0, 20000, 10000);
  rich.stretch = true;
  // The box is 20000 wide, twenty characters; \line forces a break inside the paragraph.
  rich.richText = R"({\rtf1\pard\qj aaa bbb ccc ddd eee fff\line g h\par})";
  r.bands.push_back(MakeBand(BandKind::kTitle, 10000, {rich}));
  FixedMeasurer m;
  const Document doc = LayOutReport(r, nullptr, m, Options());
  std::vector<std::pair<std::string, int32_t>> runs;
  for (const TextRun& run : Runs(doc.pages[0])) runs.emplace_back(run.text, run.x);
  // The first line "aaa bbb ccc ddd eee" is 19000 wide; the spare 1000 goes to its four spaces,
  // 250 each, so words start 4250 apart. "fff" ends at the forced break and "g h" is the
  // paragraph's last line, so both stay left.
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"aaa ", 10000}, {"bbb ", 14250}, {"ccc ", 18500}, {"ddd ", 22750}, {"eee", 27000},
      {"fff", 10000}, {"g h", 10000}};
  EXPECT_EQ(runs, expected);
}

// An empty paragraph's line is as high as the font in effect where it ends,
// not the component's: a form's blank lines in small print stay small.
TEST(Layout, EmptyRichTextLinesTakeTheirOwnFontsHeight) {
  Report r = SmallPaperReport();
  Component rich = Text(ComponentKind::kRichText, 0, 0, 40000, 10000);
  rich.font.size = 20;
  // \fs counts half points, so \fs20 is 10 pt against the component's 20 pt; each line, the empty
  // one too, is 4000 high, where 20 pt would give 8000.
  rich.richText = R"({\rtf1\fs20 a\par\par b\par})";
  r.bands.push_back(MakeBand(BandKind::kTitle, 10000, {rich}));
  FixedMeasurer m;
  const Document doc = LayOutReport(r, nullptr, m, Options());
  EXPECT_EQ(Find(doc, "b").baseline - Find(doc, "a").baseline, 2 * 4000);  // two 10-point lines
}

TEST(Layout, RichTextPrintsItsRuns) {
  Report r = SmallPaperReport();
  Component rich = Text(ComponentKind::kRichText, 0, 0, 20000, 10000);
  rich.name = "ppRichText1";
  rich.stretch = true;
  rich.richText =
      R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl ;\red255\green0\blue0;})"
      R"(\pard\qc\fs20 ab \b cd\b0\par\pard\qr\f1\cf1 ef\par)"
      R"(\pard\plain\fs40 one two three four\par\pard\plain gh\tab ij\par})";
  r.bands.push_back(MakeBand(BandKind::kTitle, 10000, {rich}));
  r.bands.back().dynamicHeight = true;
  r.bands.push_back(MakeBand(BandKind::kSummary, 1000, {Label("end")}));
  FixedMeasurer m;
  std::vector<Note> notes;
  const Document doc = LayOutReport(r, nullptr, m, Options(&notes));
  EXPECT_TRUE(notes.empty());
  // The first paragraph is centred at 10 pt: "ab cd" is 5000 in a 20000 box, so it starts 7500 in,
  // at 17500, and "cd" follows "ab " at 20500. The second is right-aligned: 30000 − 2000. \fs40 is
  // 20 pt, characters of 2000 and lines of 8000 with an ascent of 6000, so ten characters a line
  // wraps after "two". Lines run 10000–14000, 14000–18000, 18000–26000, 26000–34000 and
  // 34000–38000.
  const struct {
    const char* text;
    int32_t x, baseline;
    const char* font;
    bool bold;
    Color color;
  } expected[] = {
      {"ab ", 17500, 13000, "Arial", false, kBlack},
      {"cd", 20500, 13000, "Arial", true, kBlack},
      {"ef", 28000, 17000, "Courier New", false, 0x0000FF},
      {"one two", 10000, 24000, "Arial", false, kBlack},
      {"three four", 10000, 32000, "Arial", false, kBlack},
      {"gh", 10000, 37000, "Arial", false, kBlack},
      {"ij", 22700, 37000, "Arial", false, kBlack},
      {"end", 10000, 38000 + 3000, "Arial", false, kBlack},  // below the grown band
  };
  // "ij" stands at the first default tab stop, 12700 µm (half an inch) from the box's edge; "end"
  // starts at 38000, where the grown band ends.
  const std::vector<TextRun> runs = Runs(doc.pages[0]);
  ASSERT_EQ(runs.size(), std::size(expected));
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(runs[i].text, expected[i].text);
    EXPECT_EQ(runs[i].x, expected[i].x);
    EXPECT_EQ(runs[i].baseline, expected[i].baseline);
    const FontSpec& font = doc.fonts[static_cast<size_t>(runs[i].font)];
    EXPECT_EQ(font.name, expected[i].font);
    EXPECT_EQ(font.bold, expected[i].bold);
    EXPECT_EQ(runs[i].color, expected[i].color);
  }
  // The third paragraph's runs use a 20 pt face.
  EXPECT_EQ(doc.fonts[static_cast<size_t>(runs[3].font)].pointSize, 20);
}

TEST(Layout, SystemVariables) {
  Report r = SmallPaperReport();
  Component date = SysVar(SystemVarType::kDate);
  Component time = SysVar(SystemVarType::kTime, 0);
  time.top = 5000;
  time.displayFormat = "hh:nn";
  Component name = SysVar(SystemVarType::kDocumentName);
  name.top = 10000;
  Component pageNo = SysVar(SystemVarType::kPageNo);
  pageNo.top = 15000;
  r.bands.push_back(MakeBand(BandKind::kTitle, 20000, {date, time, name, pageNo}));
  FixedMeasurer m;
  const Document doc = LayOutReport(r, nullptr, m, Options());
  // The date prints in the default format and the time in "hh:nn", both from the print time set by
  // Options(); the document name comes from the printer setup and the page number is 1.
  EXPECT_EQ(Texts(doc.pages[0]), (std::vector<std::string>{"9.12.2025", "12:00", "Test", "1"}));
}

TEST(Layout, RegionComponentsAreBandRelative) {
  Report r = SmallPaperReport();
  // The region stands at (5000, 2000), 30000 × 10000; its child label's (6000, 3000) is measured
  // from the band, not from the region.
  Component region = Text(ComponentKind::kRegion, 5000, 2000, 30000, 10000);
  region.children.push_back(Label("inside", 6000, 3000));
  r.bands.push_back(MakeBand(BandKind::kTitle, 20000, {region}));
  FixedMeasurer m;
  const Document doc = LayOutReport(r, nullptr, m, Options());
  // Where the designer drew it: the region's offset is not added again.
  EXPECT_EQ(Find(doc, "inside").x, 10000 + 6000);
  EXPECT_EQ(Find(doc, "inside").baseline, 10000 + 3000 + 3000);
  // A region draws its frame and brush unless the template clears them.
  ASSERT_TRUE(std::holds_alternative<ShapeItem>(doc.pages[0].items.front()));
  const ShapeItem& frame = std::get<ShapeItem>(doc.pages[0].items.front());
  EXPECT_TRUE(frame.outlined);
  EXPECT_TRUE(frame.filled);
  // The frame is the region's box on the page: 10000 + 5000 across, 10000 + 2000 down.
  EXPECT_EQ(frame.box.left, 15000);
  EXPECT_EQ(frame.box.top, 12000);
  EXPECT_EQ(frame.box.height, 10000);
}

// Three regions one under the other, each ShiftRelativeTo the one above;
// the first holds a memo that may stretch.
TEST(Layout, RegionsStretchAndMoveTheirFollowers) {
  struct Case {
    const char* what;
    int memoLines;
    bool stretch, reversed;
    int32_t grown;  // how far the followers move and the band grows
  };
  const Case cases[] = {
      {"nothing grows", 1, true, false, 0},
      {"memo grows its region, the chain follows", 3, true, false, 8000},
      {"followers listed before their anchors", 3, true, true, 8000},
      {"a region that does not stretch keeps its height", 3, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Component memo = Text(ComponentKind::kMemo, 1000, 1000, 20000);
    // Three memo lines need 12000 against the memo's 4000, so region A and everything shifted
    // after it move 8000 and the band grows by the same.
    memo.lines.assign(static_cast<size_t>(c.memoLines), "m");
    memo.stretch = true;
    Component a = Text(ComponentKind::kRegion, 0, 0, 30000, 5000);
    a.name = "regA";
    a.stretch = c.stretch;
    a.children = {memo};
    Component b = Text(ComponentKind::kRegion, 0, 6000, 30000, 4000);
    b.name = "regB";
    b.shiftRelativeTo = "regA";
    b.children = {Label("b", 1000, 6000)};
    Component last = Text(ComponentKind::kRegion, 0, 11000, 30000, 4000);
    // "REGB" finds "regB": shift anchors match names without case.
    last.shiftRelativeTo = "REGB";
    last.children = {Label("c", 1000, 11000)};
    Band title = MakeBand(BandKind::kTitle, 15000, {a, b, last});
    // Reversing puts followers before their anchors in the list; the positions must not change.
    if (c.reversed) std::reverse(title.components.begin(), title.components.end());
    title.dynamicHeight = true;
    Report r = SmallPaperReport();
    r.bands.push_back(title);
    r.bands.push_back(MakeBand(BandKind::kSummary, 5000, {Label("next")}));
    FixedMeasurer m;
    const Document doc = LayOutReport(r, nullptr, m, Options());
    EXPECT_EQ(Find(doc, "b").baseline, 10000 + 6000 + c.grown + 3000);
    EXPECT_EQ(Find(doc, "c").baseline, 10000 + 11000 + c.grown + 3000);
    EXPECT_EQ(Find(doc, "next").baseline, 10000 + 15000 + c.grown + 3000);
  }
}

// A GIF header of 96 × 48 pixels: 25400 × 12700 µm at 96 per inch.
std::string Gif() { return std::string("GIF89a") + '\x60' + '\0' + '\x30' + '\0' + std::string(8, '\0'); }

TEST(Layout, ImagesFitTheirBox) {
  struct Case {
    const char* name;
    bool stretch, aspect, center;
    Rect expected;  // relative to the box at (10000, 10000), 50000 × 20000
  } cases[] = {
      {"natural size", false, true, false, {0, 0, 25400, 12700}},
      {"natural size centred", false, true, true, {12300, 3650, 25400, 12700}},
      {"stretched", true, false, false, {0, 0, 50000, 20000}},
      {"aspect kept", true, true, false, {0, 0, 40000, 20000}},
      {"aspect kept centred", true, true, true, {5000, 0, 40000, 20000}},
  };
  FixedMeasurer m;
  // The box is 50000 × 20000. Centred at natural size: (50000 − 25400) / 2 = 12300 and (20000 −
  // 12700) / 2 = 3650. Keeping the aspect, the scale is the smaller of 50000 / 25400 and 20000 /
  // 12700, so the height is 20000 and the width 40000; centred, 5000 in.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Report r = SmallPaperReport();
    Component image = Text(ComponentKind::kImage, 0, 0, 50000, 20000);
    image.picture = Gif();
    image.stretchImage = c.stretch;
    image.maintainAspectRatio = c.aspect;
    image.center = c.center;
    // Two components with the same picture: the document stores the image once and each component
    // places its own item.
    r.bands.push_back(MakeBand(BandKind::kTitle, 20000, {image, image}));
    const Document doc = LayOutReport(r, nullptr, m, Options());
    ASSERT_EQ(doc.images.size(), 1u);  // stored once
    ASSERT_EQ(doc.pages[0].items.size(), 2u);
    const ImageItem& im = std::get<ImageItem>(doc.pages[0].items[0]);
    EXPECT_EQ(im.box.left - 10000, c.expected.left);
    EXPECT_EQ(im.box.top - 10000, c.expected.top);
    EXPECT_EQ(im.box.width, c.expected.width);
    EXPECT_EQ(im.box.height, c.expected.height);
    // The clip stays the component's full box.
    EXPECT_EQ(im.clip.width, 50000);
  }
  // Picture data that is no picture is noted, not printed.
  Report r = SmallPaperReport();
  Component image = Text(ComponentKind::kImage, 0, 0, 50000, 20000);
  image.picture = "garbage";
  image.className = "TppImage";
  r.bands.push_back(MakeBand(BandKind::kTitle, 20000, {image}));
  std::vector<Note> notes;
  const Document doc = LayOutReport(r, nullptr, m, Options(&notes));
  EXPECT_TRUE(doc.pages[0].items.empty());
  ASSERT_EQ(notes.size(), 1u);
  // Data that matches no known picture header is dropped with a note, leaving the page empty.
  EXPECT_EQ(notes[0].text, "TppImage: picture not printed: not a BMP, PNG, GIF or JPEG file");
}

TEST(Layout, PicturesTooLargeToDecodeAreNoted) {
  // A GIF header of 10000 × 5000 pixels: 200 MB decoded, in 16 bytes. At the
  // bound it prints.
  struct Case {
    const char* what;
    int width, height;
    bool prints;
  } cases[] = {
      {"over the bound", 10000, 5000, false},
      {"at the bound", 6000, 5000, true},
  };
  FixedMeasurer m;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string gif = "GIF89a";
    // The GIF header stores width and height as 16-bit values, low byte first.
    for (int v : {c.width, c.height}) gif += std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    gif += std::string(8, '\0');
    Report r = SmallPaperReport();
    Component image = Text(ComponentKind::kImage, 0, 0, 50000, 20000);
    image.picture = gif;
    image.stretchImage = true;
    image.className = "TppImage";
    r.bands.push_back(MakeBand(BandKind::kTitle, 20000, {image}));
    std::vector<Note> notes;
    const Document doc = LayOutReport(r, nullptr, m, Options(&notes));
    EXPECT_EQ(doc.images.size(), c.prints ? 1u : 0u);
    EXPECT_EQ(doc.pages[0].items.size(), c.prints ? 1u : 0u);
    if (c.prints) {
      EXPECT_TRUE(notes.empty());
    } else {
      ASSERT_EQ(notes.size(), 1u);
      // 10000 × 5000 = 50 million pixels, over the bound; 6000 × 5000 = 30 million, exactly on it,
      // prints.
      EXPECT_EQ(notes[0].text, "TppImage: picture not printed: 10000 × 5000 pixels, more than the 30 "
                               "million a picture may have");
    }
  }
}

TEST(Layout, PageFooterTotalsAreTheTotalsSoFar) {
  Report r = ListReport();
  // The same running sum of N goes into the footer (band 3) and the header (band 0); the header's
  // is the second run on a page, after "HEAD".
  r.bands[3].components.push_back(Calc("N", CalcType::kSum, "", 50000));
  r.bands[0].components.push_back(Calc("N", CalcType::kSum, "", 50000));
  TableSource src = Numbers(30);
  FixedMeasurer m;
  const Document doc = LayOutReport(r, &src, m, Options());
  ASSERT_EQ(doc.pages.size(), 3u);
  // Carried over in the header, up to the page in the footer: 1..10, 11..22, 23..30.
  EXPECT_EQ(Texts(doc.pages[0])[1], "0");
  // Page 1 ends after records 1 to 10, 55; page 2 after 22, 253; the whole report 30 × 31 / 2 =
  // 465. Each header repeats the previous page's footer total.
  EXPECT_EQ(Texts(doc.pages[0]).back(), "55");
  EXPECT_EQ(Texts(doc.pages[1])[1], "55");
  EXPECT_EQ(Texts(doc.pages[1]).back(), "253");
  EXPECT_EQ(Texts(doc.pages[2]).back(), "465");
}

TEST(Layout, PageFooterTotalsResetWithTheirGroup) {
  // Groups of seven records; the footer adds up the group open at the page's
  // end, the header counts all records before the page.
  Report r = ListReport();
  Group g;
  g.name = "grpSeven";
  g.breakName = "G";
  r.groups.push_back(g);
  r.bands[3].components.push_back(Calc("N", CalcType::kSum, "grpSeven", 50000));
  r.bands[0].components.push_back(Calc("", CalcType::kCount, "", 50000));
  std::vector<std::vector<FieldValue>> rows;
  // G is (i − 1) / 7, so the groups are records 1–7, 8–14, 15–21, 22–28 and 29–30.
  for (int i = 1; i <= 30; ++i) rows.push_back({static_cast<int64_t>(i), std::to_string((i - 1) / 7)});
  TableSource src({{"N", FieldKind::kInteger}, {"G", FieldKind::kText}}, std::move(rows));
  FixedMeasurer m;
  const Document doc = LayOutReport(r, &src, m, Options());
  ASSERT_EQ(doc.pages.size(), 3u);
  // Pages hold records 1..10, 11..22 and 23..30.
  EXPECT_EQ(Texts(doc.pages[0])[1], "0");
  EXPECT_EQ(Texts(doc.pages[0]).back(), "27");  // 8 + 9 + 10
  EXPECT_EQ(Texts(doc.pages[1])[1], "10");
  // Page 2 ends at record 22, the first of the group 22–28, so the group total there is 22.
  EXPECT_EQ(Texts(doc.pages[1]).back(), "22");
  EXPECT_EQ(Texts(doc.pages[2])[1], "22");
  EXPECT_EQ(Texts(doc.pages[2]).back(), "0");  // after the summary: the group has closed
}

TEST(Layout, HostileModelsStillLayOut) {
  FixedMeasurer m;
  TableSource src = Numbers(50);
  {
    // Margins larger than the paper: every band gets a page of its own.
    Report r = ListReport();
    r.printerSetup.marginTop = 90000;
    r.printerSetup.marginBottom = 90000;
    const Document doc = LayOutReport(r, &src, m, Options());
    // Fifty details, the title and the summary each get a page: 52.
    EXPECT_EQ(doc.pages.size(), 52u);
  }
  {
    // Zero and negative sizes, a memo too tall for any page, a one-µm column.
    Report r = SmallPaperReport();
    // A width of 1 µm with charWrap puts each character on its own line: 29 characters × 20 lines
    // = 580 lines, at 20 lines of 4000 a page that is 29 pages for each record.
    Component memo = Text(ComponentKind::kMemo, 0, 0, 1, 0);
    memo.lines.assign(20, "wrapped to a character a line");
    memo.stretch = true;
    memo.charWrap = true;
    // Negative position and width here, and the band's negative height, must not stop the layout.
    Component odd = Label("odd", -5000, -5000, -10);
    Band detail = MakeBand(BandKind::kDetail, -100, {memo, odd});
    detail.dynamicHeight = true;
    r.bands.push_back(detail);
    r.bands.push_back(MakeBand(BandKind::kSummary, 0, {Label("end")}));
    const Document doc = LayOutReport(r, &src, m, Options());
    // Each record's memo: 580 lines of 4000 µm, 29 pages full.
    EXPECT_EQ(doc.pages.size(), 50u * 29u);
    // The summary prints on the last page.
    EXPECT_EQ(Find(doc, "end").page, 50 * 29 - 1);
  }
}

TEST(Layout, VerticalAlignmentShiftAndBandBackground) {
  Report r = SmallPaperReport();
  Component middle = Label("mid", 0, 0, 10000);
  middle.height = 10000;
  // In a 10000 box a 4000 line centres 3000 down and sits 6000 down when bottom-aligned.
  middle.verticalAlignment = VAlign::kCenter;
  Component bottom = Label("low", 20000, 0, 10000);
  bottom.height = 10000;
  bottom.verticalAlignment = VAlign::kBottom;
  Component memo = Text(ComponentKind::kMemo, 40000, 0, 10000);
  memo.name = "memo";
  memo.lines = {"a", "b", "c"};
  memo.stretch = true;
  Component below = Label("below", 40000, 5000, 10000);
  below.shiftRelativeTo = "memo";
  Band title = MakeBand(BandKind::kTitle, 10000, {middle, bottom, memo, below});
  title.dynamicHeight = true;
  // The band's brush gives a fill across the printable width, painted before everything else in
  // the band.
  title.background = Brush{0x00CCCC, false};
  r.bands.push_back(title);
  FixedMeasurer m;
  const Document doc = LayOutReport(r, nullptr, m, Options());
  EXPECT_EQ(Find(doc, "mid").baseline, 10000 + 3000 + 3000);
  EXPECT_EQ(Find(doc, "low").baseline, 10000 + 6000 + 3000);
  // The memo grew by 8000; "below" moves with it and the band grows.
  EXPECT_EQ(Find(doc, "below").baseline, 10000 + 13000 + 3000);
  const ShapeItem& fill = std::get<ShapeItem>(doc.pages[0].items.front());
  EXPECT_EQ(fill.fill, 0x00CCCCu);
  EXPECT_EQ(fill.box.left, 10000);
  EXPECT_EQ(fill.box.width, 80000);
  // The band's height follows "below": it starts at 13000 and is 4000 high, so 17000.
  EXPECT_EQ(fill.box.height, 17000);
}

TEST(Layout, StretchingMemoGoesOnOverTheFollowingPages) {
  // 100 lines of 4000 µm after a title of 10000, in a band framed by a
  // rectangle: 17 lines on the first page (10000 of its 80000 taken by the
  // title, 2000 by the band's top), 20 on each following one, every line
  // once, in order, on its page; the frame cut with the band.
  Report r = MemoReport();
  r.bands.push_back(MakeBand(BandKind::kSummary, 5000, {Label("END")}));
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\n";
  TableSource src({{"Text", FieldKind::kText}}, {{text}});
  FixedMeasurer m;
  std::vector<Note> notes;
  const Document doc = LayOutReport(r, &src, m, Options(&notes));
  ASSERT_EQ(doc.pages.size(), 6u);
  int expected = 1;
  std::vector<int> perPage;
  for (const Page& page : doc.pages) {
    int lines = 0;
    for (const TextRun& run : Runs(page)) {
      if (run.text.rfind("line ", 0) != 0) continue;
      EXPECT_EQ(run.text, "line " + std::to_string(expected++));
      // Each line's ascent and descent stay inside the printable area 10000..90000, so no line is
      // cut by a page break.
      EXPECT_GE(run.baseline - 3000, 10000) << run.text;
      EXPECT_LE(run.baseline + 1000, 90000) << run.text;
      ++lines;
    }
    perPage.push_back(lines);
    for (const PageItem& item : page.items)
      if (const auto* shape = std::get_if<ShapeItem>(&item)) {
        // Each piece of the cut frame stays inside the printable area too.
        EXPECT_GE(shape->box.top, 10000);
        EXPECT_LE(shape->box.top + shape->box.height, 90000);
      }
  }
  EXPECT_EQ(expected, 101);
  EXPECT_EQ(perPage, (std::vector<int>{17, 20, 20, 20, 20, 3}));
  EXPECT_EQ(Find(doc, "END").page, 5);
  EXPECT_TRUE(notes.empty());
}

TEST(BandSlice, LinesCutBetweenAndItemsSharedOut) {
  // Lines 4000 µm apart in a font of 3000.6 + 1000.6: rounded, each line's
  // range overlaps the next by 2 µm; the cut between them stays.
  PreparedBand band;
  band.height = 40000;
  band.pieces.emplace_back();
  for (int i = 0; i < 10; ++i) {
    TextRun run;
    run.baseline = 3000 + i * 4000;
    run.text = std::to_string(i);
    band.pieces.back().items.emplace_back(run);
  }
  ShapeItem frame;
  frame.box = {0, 0, 1000, 40000};
  band.pieces.back().items.emplace_back(frame);
  // KeepRanges gets one metrics triple and a limit of 100000, and gives one range per line.
  const auto keep = KeepRanges(band, {{3000.6, 1000.6, 4001.2}}, 100000);
  EXPECT_EQ(keep.size(), 10u);
  const std::vector<PreparedBand> parts = SliceBand(band, {0, 12000, 40000});
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].height, 12000);
  std::vector<std::string> texts[2];
  std::vector<Rect> frames[2];
  for (size_t k = 0; k < 2; ++k)
    for (const Piece& piece : parts[k].pieces)
      for (const PageItem& item : piece.items) {
        if (const auto* run = std::get_if<TextRun>(&item)) texts[k].push_back(run->text);
        if (const auto* shape = std::get_if<ShapeItem>(&item)) frames[k].push_back(shape->box);
      }
  EXPECT_EQ(texts[0], (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(texts[1].size(), 7u);
  ASSERT_EQ(frames[0].size(), 1u);
  ASSERT_EQ(frames[1].size(), 1u);
  // The frame that spans the band is split at the cut: 0 to 12000 in the first part, 12000 to
  // 40000 in the second.
  EXPECT_EQ(frames[0][0].top + frames[0][0].height, 12000);
  EXPECT_EQ(frames[1][0].top, 12000);
  EXPECT_EQ(frames[1][0].top + frames[1][0].height, 40000);
}

TEST(Layout, LongShiftChainsFollowTheirAnchor) {
  // 5,000 labels, each ShiftRelativeTo the one drawn before it and listed in
  // reverse: every one moves by what the memo grew, and nothing else moves.
  Report r = SmallPaperReport();
  Component memo = Text(ComponentKind::kMemo, 0, 0, 10000);
  memo.name = "l0";
  memo.lines = {"a", "b", "c"};
  memo.stretch = true;
  std::vector<Component> components;
  for (int i = 1; i <= 5000; ++i) {
    Component c = Label(std::to_string(i), 20000, 5000, 10000);
    c.name = "L" + std::to_string(i);
    // Each label anchors to the one before by a lower-case "l" against names beginning "L", so the
    // chain relies on names matching without case; L1 anchors to the memo "l0".
    c.shiftRelativeTo = "l" + std::to_string(i - 1);
    components.push_back(c);
  }
  Component still = Label("still", 0, 20000, 10000);
  still.shiftRelativeTo = "nobody";
  components.push_back(still);
  components.push_back(memo);
  std::reverse(components.begin(), components.end());
  // After reversing the order is memo, still, L5000 … L1; rotating by one moves the memo to the
  // end, so every follower is listed before its anchor.
  std::rotate(components.begin(), components.begin() + 1, components.end());  // memo last
  Band title = MakeBand(BandKind::kTitle, 30000, components);
  title.dynamicHeight = true;
  r.bands.push_back(title);
  FixedMeasurer m;
  const Document doc = LayOutReport(r, nullptr, m, Options());
  for (const char* name : {"1", "2", "2500", "5000"}) {
    SCOPED_TRACE(name);
    // Three memo lines need 12000 against 4000, 8000 more; every label at 5000 moves by that.
    EXPECT_EQ(Find(doc, name).baseline, 10000 + 5000 + 8000 + 3000);
  }
  // An anchor name that matches nothing leaves "still" in place.
  EXPECT_EQ(Find(doc, "still").baseline, 10000 + 20000 + 3000);
}

TEST(Layout, HeaderFooterOnFirstAndLastPageAndTitlePage) {
  Report r = ListReport();
  r.bands[0].printOnFirstPage = false;  // header
  r.bands[3].printOnLastPage = false;   // footer
  TableSource src = Numbers(30);
  FixedMeasurer m;
  Document doc = LayOutReport(r, &src, m, Options());
  ASSERT_EQ(doc.pages.size(), 3u);
  // Page 1 has the header's room for the title and eleven details.
  EXPECT_EQ(Find(doc, "TITLE").baseline, 10000 + 3000);
  EXPECT_EQ(Find(doc, "HEAD").page, 1);
  EXPECT_EQ(Find(doc, "11").page, 0);
  EXPECT_EQ(Find(doc, "Strana 2 z 3").page, 1);
  // The footer is left off the last page, so "Strana 3 z 3" does not print.
  EXPECT_EQ(Find(doc, "Strana 3 z 3").page, -1);

  r = ListReport();
  // A new-page title ends page 1 after itself, so the first detail opens page 2 and page 1 holds
  // only header, title and footer.
  r.bands[1].newPage = true;  // the title on a page of its own
  TableSource again = Numbers(3);
  doc = LayOutReport(r, &again, m, Options());
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_EQ(Texts(doc.pages[0]), (std::vector<std::string>{"HEAD", "TITLE", "Strana 1 z 2"}));
  EXPECT_EQ(Find(doc, "1").page, 1);
}

TEST(Layout, VariablesWithoutHandlerKeepTheirInitialValue) {
  Report r = SmallPaperReport();
  Component number = Text(ComponentKind::kVariable, 0, 0, 10000);
  number.dataType = "dtCurrency";
  number.displayFormat = "0.00";
  Component text = Text(ComponentKind::kVariable, 0, 5000, 10000);
  r.bands.push_back(MakeBand(BandKind::kTitle, 10000, {number, text}));
  FixedMeasurer m;
  const Document doc = LayOutReport(r, nullptr, m, Options());
  // The currency variable starts at zero and prints "0,00" by its format; the text variable starts
  // empty and prints no run.
  EXPECT_EQ(Texts(doc.pages[0]), (std::vector<std::string>{"0,00"}));
}

TEST(Layout, TabsBecomeSpacesToTheNextStop) {
  Report r = SmallPaperReport();
  Component memo = Text(ComponentKind::kMemo, 0, 0, 50000, 20000);
  memo.lines = {"a\tb", "abcd\tč\te"};
  r.bands.push_back(MakeBand(BandKind::kTitle, 20000, {memo}));
  FixedMeasurer m;
  const Document doc = LayOutReport(r, nullptr, m, Options());
  // Stops fall every four characters: "a" pads with three spaces to 4; "abcd" ends at a stop and
  // gets a full four; "č" counts as one character and gets three.
  EXPECT_EQ(Texts(doc.pages[0]), (std::vector<std::string>{"a   b", "abcd    č   e"}));
}

}  // namespace

namespace {

// The spreadsheet devices type a cell by the value a data text prints: the
// layout hands it on with the display format, on a text of one line only.
TEST(Layout, DataTextsCarryTheValueTheyPrint) {
  Report r = SmallPaperReport();
  Component amount = DBText("Amount", 0, 0, 20000);
  amount.displayFormat = "#,0.00";
  Component when = DBText("When", 20000, 0, 20000);
  when.displayFormat = "dd.mm.yyyy";
  Component count = DBText("Count", 40000, 0, 10000);
  Component name = DBText("Name", 50000, 0, 20000);
  Component note = DBText("Note", 70000, 0, 5000);  // breaks over lines
  note.kind = ComponentKind::kDBMemo;
  note.height = 20000;
  r.bands.push_back(MakeBand(BandKind::kDetail, 20000, {amount, when, count, name, note}));
  Component total = Calc("Amount", CalcType::kSum, "");
  total.displayFormat = "0.00";
  r.bands.push_back(MakeBand(BandKind::kSummary, 5000, {total}));
  TableSource src({{"Amount", FieldKind::kCurrency},
                   {"When", FieldKind::kDate},
                   {"Count", FieldKind::kInteger},
                   {"Name", FieldKind::kText},
                   {"Note", FieldKind::kFloat}},
                  {{1234.5, DateTime{46000}, int64_t{7}, std::string("Šedivý"), 123456789.25}});
  FixedMeasurer m;
  const Document doc = LayOutReport(r, &src, m, Options());
  ASSERT_EQ(doc.pages.size(), 1u);
  struct Expected {
    const char* text;
    RunValue::Kind kind;
    double number;
    const char* format;
  };
  const Expected expected[] = {
      {"1\xC2\xA0" "234,50", RunValue::Kind::kNumber, 1234.5, "#,0.00"},
      {"09.12.2025", RunValue::Kind::kDate, 46000, "dd.mm.yyyy"},
      {"7", RunValue::Kind::kNumber, 7, ""},
      {"Šedivý", RunValue::Kind::kNone, 0, ""},
      {"1234,50", RunValue::Kind::kNumber, 1234.5, "0.00"},
  };
  const std::vector<TextRun> runs = Runs(doc.pages[0]);
  // Each run is found by its text; a number carries its raw value and its format string through
  // doc.formats, a date its serial, a text no value. The summary's total carries the sum 1234.5
  // with "0.00".
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.text);
    const auto run = std::find_if(runs.begin(), runs.end(),
                                  [&](const TextRun& t) { return t.text == e.text; });
    ASSERT_NE(run, runs.end());
    EXPECT_EQ(run->value.kind, e.kind);
    if (e.kind == RunValue::Kind::kNone) continue;
    EXPECT_EQ(run->value.number, e.number);
    // A negative format index means none and is compared as an empty string.
    EXPECT_EQ(run->value.format < 0 ? std::string() : doc.formats.at(static_cast<size_t>(run->value.format)),
              e.format);
  }
  // The memo's number printed over several lines: no line is the value.
  for (const TextRun& run : runs)
    if (run.x >= 70000) {
      EXPECT_EQ(run.value.kind, RunValue::Kind::kNone) << run.text;
    }
}

}  // namespace

// Where a page has ink, item by item: texts by their measure (1000 µm a
// letter, 3000 above the baseline, 1000 below), lines by their width,
// clips, turned texts, and what draws nothing.
TEST(ContentBounds, EveryKindOfItem) {
  Document doc;
  doc.fonts.push_back(FontSpec{"Arial", 10});
  auto text = [](int32_t x, int32_t baseline, const std::string& t) {
    TextRun r;
    r.x = x, r.baseline = baseline, r.text = t;
    return r;
  };
  // Ten characters clipped to 3000 wide: the bounds follow the clip, 5000 to 8000 across.
  TextRun clipped = text(5000, 20000, "abcdefghij");
  clipped.clip = {5000, 0, 3000, 50000};
  TextRun turned = text(10000, 10000, "ab");
  turned.angle = 90, turned.pivotX = 10000, turned.pivotY = 10000;
  ShapeItem invisible;
  invisible.box = {1000, 1000, 100000, 100000};
  // The shape neither outlines nor has a fill set, so it adds nothing.
  invisible.outlined = false;
  ShapeItem frame;
  frame.box = {20000, 20000, 10000, 10000};
  frame.outlineWidth = 1000;
  ImageItem picture;
  picture.box = {40000, 40000, 20000, 20000};
  picture.clip = {40000, 40000, 5000, 5000};
  struct Case {
    const char* name;
    std::vector<PageItem> items;
    std::optional<Rect> bounds;
  } cases[] = {
      {"nothing", {}, std::nullopt},
      {"a text", {text(10000, 20000, "abc")}, Rect{10000, 17000, 3000, 4000}},
      {"a clipped text", {clipped}, Rect{5000, 17000, 3000, 4000}},
      // Its far corner is hypot(2000, 3000) = 3606 µm from the pivot.
      {"a turned text", {turned}, Rect{10000 - 3606, 10000 - 3606, 7212, 7212}},
      {"a line", {LineItem{30000, 10000, 10000, 10000, kBlack, 400}}, Rect{9800, 9800, 20400, 400}},
      {"a shape that draws nothing", {invisible}, std::nullopt},
      {"a frame", {frame}, Rect{19500, 19500, 11000, 11000}},
      {"a clipped picture", {picture}, Rect{40000, 40000, 5000, 5000}},
      {"all round", {text(10000, 20000, "abc"), frame, picture}, Rect{10000, 17000, 35000, 28000}},
  };
  FixedMeasurer m;
  // A text's box is 1000 per character, from baseline − 3000 to baseline + 1000. A line of width
  // 400 widens by 200 on every side: 9800 to 30200 across, 9800 to 10200 down. A frame's outline
  // of 1000 adds 500 round its box. "all round" is the union: the clipped picture's right and
  // bottom edges of 45000 give 35000 × 28000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    page.items = c.items;
    const std::optional<Rect> got = ContentBounds(doc, page, m);
    ASSERT_EQ(got.has_value(), c.bounds.has_value());
    if (!got) continue;
    EXPECT_EQ(got->left, c.bounds->left);
    EXPECT_EQ(got->top, c.bounds->top);
    EXPECT_EQ(got->width, c.bounds->width);
    EXPECT_EQ(got->height, c.bounds->height);
  }
}

// Some pages of a document, in the order asked for, keep their outline.
TEST(DocumentSelect, PagesInTheOrderAskedWithTheirOutline) {
  Document doc;
  for (int i = 1; i <= 3; ++i) {
    Page page;
    page.pageNo = i;
    doc.pages.push_back(page);
    doc.outline.push_back({0, "group " + std::to_string(i), i - 1, 1000 * i});
  }
  // Indices 2 and 0 are kept in that order; 7 and −1 lie outside the three pages and are dropped.
  const Document some = doc.Select({2, 7, 0, -1});
  std::vector<int> pageNos;
  for (const Page& p : some.pages) pageNos.push_back(p.pageNo);
  EXPECT_EQ(pageNos, (std::vector<int>{3, 1}));
  ASSERT_EQ(some.outline.size(), 2u);
  // Outline entries keep their original order and take the new index of their page: group 1's page
  // 0 becomes 1, group 3's page 2 becomes 0, and y is kept. Group 2's page is not selected, so its
  // entry goes.
  EXPECT_EQ(some.outline[0].caption, "group 1");
  EXPECT_EQ(some.outline[0].page, 1);
  EXPECT_EQ(some.outline[1].caption, "group 3");
  EXPECT_EQ(some.outline[1].page, 0);
  EXPECT_EQ(some.outline[1].y, 3000);
}
