#include "engine/model/cell_grid.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace engine {
namespace {

// Edges and baselines closer than this are one column or one row: a form's
// boxes are drawn on a coarser grid, and the texts of one printed line may
// sit on baselines a font size apart by a fraction of a millimetre.
constexpr int32_t kColumnTolerance = 1000;  // µm
constexpr int32_t kRowTolerance = 1200;

// Spaces, tabs and no-break spaces only.
bool IsBlank(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' || text[i] == '\t') continue;
    if (text.compare(i, 2, "\xC2\xA0") == 0) {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

// Where a text's column is: its box's left edge, else where it starts.
int32_t LeftOf(const TextRun& run) {
  return run.clip.width > 0 && run.clip.height > 0 ? run.clip.left : run.x;
}

struct Placed {
  const TextRun* run;
  int32_t left;
};

}  // namespace

CellGrid::CellGrid(const Document& doc, size_t first, size_t end) : doc_(doc) {
  std::set<int32_t> lefts;
  end = std::min(end, doc.pages.size());
  for (size_t i = first; i < end; ++i) {
    paperWidth_ = std::max(paperWidth_, doc.pages[i].width);
    for (const PageItem& item : doc.pages[i].items)
      if (const auto* run = std::get_if<TextRun>(&item); run && !IsBlank(run->text))
        lefts.insert(LeftOf(*run));
  }
  for (int32_t left : lefts)
    if (edges_.empty() || left - edges_.back() >= kColumnTolerance) edges_.push_back(left);
}

int32_t CellGrid::ColumnWidth(size_t column) const {
  const int32_t right = column + 1 < edges_.size() ? edges_[column + 1] : paperWidth_;
  return std::max<int32_t>(0, right - edges_[column]);
}

int CellGrid::Column(int32_t left) const {
  // The last edge at or left of `left`; the edges were merged from these lefts.
  const auto after = std::upper_bound(edges_.begin(), edges_.end(), left);
  return after == edges_.begin() ? 0 : static_cast<int>(std::distance(edges_.begin(), after) - 1);
}

std::vector<GridRow> CellGrid::PageRows(size_t index) const {
  std::vector<Placed> texts;
  for (const PageItem& item : doc_.pages[index].items)
    if (const auto* run = std::get_if<TextRun>(&item); run && !IsBlank(run->text))
      texts.push_back({run, LeftOf(*run)});
  std::stable_sort(texts.begin(), texts.end(), [](const Placed& a, const Placed& b) {
    return a.run->baseline < b.run->baseline;
  });
  std::vector<GridRow> rows;
  size_t start = 0;
  while (start < texts.size()) {
    // A row band: the texts whose baselines lie near its first one.
    size_t end = start;
    const int32_t top = texts[start].run->baseline;
    while (end < texts.size() && texts[end].run->baseline - top < kRowTolerance) ++end;
    std::stable_sort(texts.begin() + static_cast<std::ptrdiff_t>(start),
                     texts.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Placed& a, const Placed& b) {
                       return a.left != b.left ? a.left < b.left : a.run->x < b.run->x;
                     });
    GridRow row;
    for (size_t k = start; k < end; ++k) {
      const TextRun& run = *texts[k].run;
      const int column = Column(texts[k].left);
      if (!row.cells.empty() && row.cells.back().column == column) {
        // Two texts in one cell: the cell holds their text.
        GridCell& cell = row.cells.back();
        cell.text += ' ';
        cell.text += run.text;
        cell.value = {};
        continue;
      }
      row.cells.push_back({column, run.text, run.value, run.font});
    }
    rows.push_back(std::move(row));
    start = end;
  }
  return rows;
}

std::string CellName(size_t row, size_t column) {
  std::string letters;
  for (size_t c = column + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

size_t CellGrid::ForEachRow(size_t first, size_t end,
                           const std::function<void(size_t number, const GridRow& row)>& row) const {
  size_t number = 0;
  for (size_t i = first; i < end && i < doc_.pages.size(); ++i) {
    if (i > first) ++number;
    for (const GridRow& r : PageRows(i)) row(number++, r);
  }
  return number;
}

}  // namespace engine
