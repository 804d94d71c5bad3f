// The texts of laid-out pages as a grid of cells, for the spreadsheet
// devices: texts whose baselines share a row band make a row; the columns are
// the left edges of the texts' boxes (the component a text belongs to, so
// that right-aligned amounts of different widths stay in one column), near
// edges taken as one. Numbers and dates keep the value the layout gave
// them. Standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/model/page.h"

namespace engine {

struct GridCell {
  int column = 0;
  std::string text;  // UTF-8; texts that fall into one cell joined by a space
  RunValue value;    // kNone when the cell holds text (or more than one text)
  int font = -1;     // the first text's font (Document::fonts)
};

struct GridRow {
  std::vector<GridCell> cells;  // by column
};

class CellGrid {
 public:
  // The columns of pages [first, end) of `doc`.
  CellGrid(const Document& doc, size_t first, size_t end);

  size_t ColumnCount() const { return edges_.size(); }
  // The left edge of each column and the width up to the next (the last one
  // to the paper's edge), in µm.
  int32_t ColumnLeft(size_t column) const { return edges_[column]; }
  int32_t ColumnWidth(size_t column) const;

  // The rows of page `index`, top to bottom; a row of texts only.
  std::vector<GridRow> PageRows(size_t index) const;

  // The rows of pages [first, end) in turn, numbered from 0, an empty row
  // between pages; returns the number of rows.
  size_t ForEachRow(size_t first, size_t end,
                    const std::function<void(size_t number, const GridRow& row)>& row) const;

 private:
  int Column(int32_t left) const;

  const Document& doc_;
  std::vector<int32_t> edges_;  // ascending
  int32_t paperWidth_ = 0;
};

// A cell as spreadsheets name it in messages: "B12" for row 11, column 1
// (both from 0).
std::string CellName(size_t row, size_t column);

}  // namespace engine
