// The spreadsheet devices' grid: which texts share a row, which a column,
// and what a cell keeps of the values the layout gave them.
#include <gtest/gtest.h>

#include "engine/model/cell_grid.h"

using namespace engine;

namespace {

TextRun Text(const std::string& text, int32_t x, int32_t baseline, Rect clip = {}) {
  TextRun r;
  r.text = text;
  r.x = x;
  r.baseline = baseline;
  r.clip = clip;
  return r;
}

Document OnePage(std::vector<PageItem> items) {
  Document doc;
  doc.pages.push_back({210000, 297000, 1, std::move(items)});
  return doc;
}

// Each row as "column:text" cells.
std::vector<std::string> Rows(const CellGrid& grid, size_t page) {
  std::vector<std::string> rows;
  for (const GridRow& row : grid.PageRows(page)) {
    std::string line;
    for (const GridCell& cell : row.cells)
      line += (line.empty() ? "" : " | ") + std::to_string(cell.column) + ":" + cell.text;
    rows.push_back(line);
  }
  return rows;
}

TEST(CellGrid, RowsFromBaselinesColumnsFromTheBoxesLeftEdges) {
  TextRun amount = Text("1 912,50", 180000, 20000, {150000, 16000, 40000, 5000});
  amount.value = {RunValue::Kind::kNumber, 0, 1912.5};
  const Document doc = OnePage({
      Text("Jméno", 10000, 10000),
      Text("Příjmení", 60000, 10400),  // a larger font's baseline, a little lower: same row
      Text("Šedivý", 60300, 15000),    // 0.3 mm right of the column above: the same column
      Text("   ", 90000, 15000),       // blank: no cell
      // Right-aligned amounts of different widths in boxes with one left edge.
      Text("32 895,00", 176000, 25000, {150000, 21000, 40000, 5000}),
      amount,
  });
  const CellGrid grid(doc, 0, 1);
  ASSERT_EQ(grid.ColumnCount(), 3u);
  EXPECT_EQ(grid.ColumnLeft(2), 150000);
  EXPECT_EQ(grid.ColumnWidth(2), 60000);  // to the paper's edge
  EXPECT_EQ(Rows(grid, 0), (std::vector<std::string>{"0:Jméno | 1:Příjmení", "1:Šedivý",
                                                     "2:1 912,50", "2:32 895,00"}));
  const std::vector<GridRow> rows = grid.PageRows(0);
  EXPECT_EQ(rows[2].cells[0].value.kind, RunValue::Kind::kNumber);
  EXPECT_EQ(rows[2].cells[0].value.number, 1912.5);
}

TEST(CellGrid, TextsOfOneCellAreJoinedAndLoseTheirValue) {
  TextRun first = Text("12", 10000, 10000);
  first.value = {RunValue::Kind::kNumber, -1, 12};
  const Document doc = OnePage({Text("Kč", 10500, 10000), first});
  const CellGrid grid(doc, 0, 1);
  const std::vector<GridRow> rows = grid.PageRows(0);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].cells.size(), 1u);
  EXPECT_EQ(rows[0].cells[0].text, "12 Kč");  // in the order they stand
  EXPECT_EQ(rows[0].cells[0].value.kind, RunValue::Kind::kNone);
}

TEST(CellGrid, PagesFollowEachOtherWithAnEmptyRowBetween) {
  Document doc = OnePage({Text("a", 10000, 10000), Text("b", 10000, 20000)});
  doc.pages.push_back(doc.pages.front());
  const CellGrid grid(doc, 0, 2);
  std::vector<size_t> numbers;
  const size_t rows = grid.ForEachRow(0, 2, [&](size_t n, const GridRow&) { numbers.push_back(n); });
  EXPECT_EQ(numbers, (std::vector<size_t>{0, 1, 3, 4}));
  EXPECT_EQ(rows, 5u);
}

TEST(CellGrid, CellNames) {
  const struct {
    size_t row, column;
    const char* name;
  } cases[] = {{0, 0, "A1"}, {11, 1, "B12"}, {0, 25, "Z1"}, {0, 26, "AA1"}, {8191, 255, "IV8192"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CellName(c.row, c.column), c.name);
  }
}

}  // namespace
