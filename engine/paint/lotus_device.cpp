// The wk1 (Lotus 1-2-3 release 2) and wq1 (Quattro Pro for DOS) devices:
// the pages' grid of cells (cell_grid) in the record format the two share,
// numbers and dates as number cells, texts as labels in code page 852 (the
// Czech DOS code page; the files name none, a reader must be told it). The formats' limits (256
// columns, 8,192 rows, 240 characters a label) are errors naming what does
// not fit; nothing is cut.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/model/cell_grid.h"
#include "engine/paint/devices.h"
#include "platform/atomic_file.h"
#include "platform/cp852.h"
#include "platform/errors.h"
#include "platform/win1250.h"

namespace engine {
namespace {

constexpr size_t kMaxColumns = 256, kMaxRows = 8192, kMaxLabel = 240;

// Record types.
constexpr uint16_t kBof = 0x00, kEof = 0x01, kRange = 0x06, kColumnWidth = 0x08, kNumber = 0x0E,
                   kLabel = 0x0F;
// BOF's revision: 1-2-3 release 2; Quattro Pro for DOS.
constexpr uint16_t kLotusRevision = 0x0406, kQuattroRevision = 0x5120;

// Cell formats: bit 7 protection (off), bits 4-6 the kind, bits 0-3 the
// decimals or the special format.
constexpr uint8_t kFixed = 0x00, kComma = 0x40, kGeneral = 0x71, kLongDate = 0x79,
                  kDefault = 0x7F;

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw platform::EWriteError("Cannot write " + platform::Utf8ToWin1250(path) + ": " +
                              platform::Utf8ToWin1250(why));
}

class Records {
 public:
  void Add(uint16_t type, std::string_view body) {
    Word(type);
    Word(static_cast<uint16_t>(body.size()));
    bytes_.append(body);
  }
  std::string& Bytes() { return bytes_; }

  static std::string Cell(uint8_t format, size_t column, size_t row) {
    std::string body(1, static_cast<char>(format));
    AppendWord(body, static_cast<uint16_t>(column));
    AppendWord(body, static_cast<uint16_t>(row));
    return body;
  }
  static void AppendWord(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
  }

 private:
  void Word(uint16_t v) { AppendWord(bytes_, v); }
  std::string bytes_;
};

// The cell format of a number's display format: the decimals it shows and
// whether it groups thousands.
uint8_t NumberFormat(const Document& doc, const RunValue& value) {
  if (value.kind == RunValue::Kind::kDate) return kLongDate;
  if (value.format < 0 || static_cast<size_t>(value.format) >= doc.formats.size()) return kGeneral;
  const std::string& format = doc.formats[static_cast<size_t>(value.format)];
  const std::string_view first = std::string_view(format).substr(0, format.find(';'));
  const size_t point = first.find('.');
  size_t decimals = 0;
  if (point != std::string_view::npos)
    while (point + 1 + decimals < first.size() &&
           (first[point + 1 + decimals] == '0' || first[point + 1 + decimals] == '#'))
      ++decimals;
  const bool grouped = first.substr(0, point).find(',') != std::string_view::npos;
  return static_cast<uint8_t>((grouped ? kComma : kFixed) | std::min<size_t>(decimals, 15));
}

}  // namespace

void WriteLotus(const Document& doc, const std::string& path, bool quattro) {
  const char* program = quattro ? "a Quattro Pro worksheet" : "a Lotus 1-2-3 worksheet";
  const CellGrid grid(doc, 0, doc.pages.size());
  if (grid.ColumnCount() > kMaxColumns)
    Fail(path, "the pages need " + std::to_string(grid.ColumnCount()) + " columns; " + program +
                   " holds " + std::to_string(kMaxColumns));
  Records records;
  std::string body;
  Records::AppendWord(body, quattro ? kQuattroRevision : kLotusRevision);
  records.Add(kBof, body);
  // The range is only known at the end; its record is filled in then.
  const size_t rangeAt = records.Bytes().size();
  records.Add(kRange, std::string(8, '\0'));
  for (size_t c = 0; c < grid.ColumnCount(); ++c) {
    body.clear();
    Records::AppendWord(body, static_cast<uint16_t>(c));
    // Characters of about 2 mm.
    body += static_cast<char>(std::clamp<int32_t>(grid.ColumnWidth(c) / 2000, 1, 240));
    records.Add(kColumnWidth, body);
  }
  size_t lastColumn = 0;
  const size_t rows = grid.ForEachRow(0, doc.pages.size(), [&](size_t row, const GridRow& cells) {
    if (row >= kMaxRows)
      Fail(path, "the pages need more than " + std::to_string(kMaxRows) + " rows; " + program +
                     " holds no more");
    for (const GridCell& cell : cells.cells) {
      lastColumn = std::max(lastColumn, static_cast<size_t>(cell.column));
      if (cell.value.kind != RunValue::Kind::kNone) {
        body = Records::Cell(NumberFormat(doc, cell.value), static_cast<size_t>(cell.column), row);
        const auto bits = std::bit_cast<uint64_t>(cell.value.number);
        for (int b = 0; b < 8; ++b) body += static_cast<char>((bits >> (8 * b)) & 0xFF);
        records.Add(kNumber, body);
        continue;
      }
      const std::string text = platform::Utf8ToCp852(cell.text);
      if (text.size() > kMaxLabel)
        Fail(path, "the text of cell " + CellName(row, static_cast<size_t>(cell.column)) + " is " +
                       std::to_string(text.size()) + " characters long; " + program + " holds " +
                       std::to_string(kMaxLabel) + " in a cell");
      // A label begins with its alignment (' left); Quattro Pro counts its
      // characters, 1-2-3 ends them with a 0.
      body = Records::Cell(kDefault, static_cast<size_t>(cell.column), row);
      body += '\'';
      if (quattro) body += static_cast<char>(text.size());
      body += text;
      body += '\0';
      records.Add(kLabel, body);
    }
  });
  records.Add(kEof, {});
  std::string range;
  for (size_t v : {size_t{0}, size_t{0}, lastColumn, rows > 0 ? rows - 1 : 0})
    Records::AppendWord(range, static_cast<uint16_t>(v));
  records.Bytes().replace(rangeAt + 4, 8, range);
  platform::WriteFileAtomically(path, records.Bytes());
}

}  // namespace engine
