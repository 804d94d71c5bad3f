// The xlsx device (Excel): the pages' texts as a grid of cells (cell_grid),
// numbers and dates as typed cells in the template's display format, bold
// where the text was; one sheet for the report or one for each page. The
// workbook is written by libxlsxwriter, row after row (constant memory).
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/model/cell_grid.h"
#include "engine/paint/devices.h"
#include "platform/atomic_file.h"
#include "platform/ascii.h"
#include "platform/errors.h"
#include "platform/utf8.h"
#include "platform/win1250.h"

namespace engine {
namespace {

// What a sheet holds.
constexpr size_t kMaxRows = LXW_ROW_MAX, kMaxColumns = LXW_COL_MAX;
constexpr size_t kMaxText = 32767;  // characters in a cell

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw platform::EWriteError("Cannot write " + platform::Utf8ToWin1250(path) + ": " +
                              platform::Utf8ToWin1250(why));
}

bool IsDigitPlaceholder(char c) {
  return c == '0' || c == '#';
}

// Quotes `literal` for a format code.
void AppendLiteral(std::string& out, std::string_view literal) {
  if (literal.empty()) return;
  out += '"';
  for (char c : literal)
    if (c != '"') out += c;
  out += '"';
}

// A number format of the templates ("#,0.00", "0.00;-0.00", "#,##0 Kč") as a
// format code: placeholders, sections and the decimal point as they are,
// anything else a quoted literal.
std::string ExcelNumberFormat(std::string_view format) {
  std::string out, literal;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '\'' || c == '"') {
      const size_t close = format.find(c, i + 1);
      literal += format.substr(i + 1, close == std::string_view::npos ? close : close - i - 1);
      i = close == std::string_view::npos ? format.size() : close;
      continue;
    }
    const bool code = IsDigitPlaceholder(c) || c == '.' || c == ',' || c == ';' || c == '%' ||
                      ((c == 'E' || c == 'e') && i + 1 < format.size() &&
                       (format[i + 1] == '+' || format[i + 1] == '-'));
    if (!code) {
      literal += c;
      continue;
    }
    AppendLiteral(out, literal);
    literal.clear();
    out += c;
    if (c == 'E' || c == 'e') out += format[++i];
  }
  AppendLiteral(out, literal);
  return out;
}

// A date format of the templates ("dd.mm.yyyy", "hh:nn", "ddddd") as a
// format code: minutes are "mm" there, the short date and times spelled out.
std::string ExcelDateFormat(std::string_view format) {
  std::string out, literal;
  auto flush = [&] {
    AppendLiteral(out, literal);
    literal.clear();
  };
  for (size_t i = 0; i < format.size();) {
    const char c = format[i];
    const char lower = platform::AsciiLower(c);
    size_t run = 1;
    while (i + run < format.size() &&
           (format[i + run] == c || format[i + run] == platform::AsciiUpper(lower) ||
            format[i + run] == lower))
      ++run;
    if (c == '\'' || c == '"') {
      const size_t close = format.find(c, i + 1);
      literal += format.substr(i + 1, close == std::string_view::npos ? close : close - i - 1);
      i = close == std::string_view::npos ? format.size() : close + 1;
      continue;
    }
    std::string code;
    if (lower == 'd')
      code = run >= 6 ? "d. mmmm yyyy" : run == 5 ? "dd.mm.yyyy" : std::string(run, 'd');
    else if (lower == 'm' || lower == 'y' || lower == 'h' || lower == 's')
      code = std::string(std::min<size_t>(run, lower == 'y' ? 4 : lower == 'm' ? 4 : 2), lower);
    else if (lower == 'n')
      code = "mm";
    else if (lower == 't')
      code = run >= 2 ? "h:mm:ss" : "h:mm";
    else if (lower == 'z')
      code = {};  // milliseconds: not shown
    else if (lower == 'c')
      code = "dd.mm.yyyy h:mm:ss";
    else if (format.substr(i, 5) == "am/pm" || format.substr(i, 5) == "AM/PM") {
      code = "AM/PM";
      run = 5;
    } else if (c == '/') {
      code = ".";  // the date separator of the Czech regional settings
    } else if (c == ':' || c == '.' || c == ' ' || c == '-' || c == ',') {
      code = std::string(run, c);
    } else {
      literal.append(run, c);
      i += run;
      continue;
    }
    flush();
    out += code;
    i += run;
  }
  flush();
  return out;
}

// Sheet names: at most 31 characters, none of []:*?/\ (counted in UTF-8
// characters, not bytes).
std::string SheetName(std::string name, const std::string& fallback) {
  std::erase_if(name, [](char c) { return std::string_view("[]:*?/\\'").find(c) != std::string_view::npos; });
  size_t characters = 0, end = 0;
  for (; end < name.size(); ++end)
    if ((static_cast<unsigned char>(name[end]) & 0xC0) != 0x80 && ++characters > LXW_SHEETNAME_MAX)
      break;
  name.resize(end);
  return name.empty() ? fallback : name;
}

struct WorkbookClose {
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

class Workbook {
 public:
  Workbook(const Document& doc, const std::string& path, const std::string& file)
      : doc_(doc), path_(path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    workbook_.reset(workbook_new_opt(file.c_str(), &options));
    if (!workbook_) Fail(path, "the workbook cannot be started");
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(doc.title.c_str());
    properties.author = const_cast<char*>("Tiskform");
    workbook_set_properties(workbook_.get(), &properties);
  }

  void AddSheet(const std::string& name, size_t first, size_t end) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook_.get(), name.c_str());
    if (!sheet) Fail(path_, "the sheet " + name + " cannot be added");
    const CellGrid grid(doc_, first, end);
    if (grid.ColumnCount() > kMaxColumns)
      Fail(path_, "the pages need " + std::to_string(grid.ColumnCount()) +
                      " columns; a sheet holds " + std::to_string(kMaxColumns));
    for (size_t c = 0; c < grid.ColumnCount(); ++c)
      // Width in characters of the default font, about 2 mm each.
      Check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 std::max(2.0, grid.ColumnWidth(c) / 2000.0), nullptr),
            "");
    grid.ForEachRow(first, end, [&](size_t row, const GridRow& cells) {
      if (row >= kMaxRows)
        Fail(path_, "the pages need more than " + std::to_string(kMaxRows) +
                        " rows; a sheet holds no more");
      for (const GridCell& cell : cells.cells) Write(sheet, row, cell);
    });
  }

  void Close() {
    const lxw_error error = workbook_close(workbook_.release());
    if (error != LXW_NO_ERROR) Fail(path_, lxw_strerror(error));
  }

 private:
  void Check(lxw_error error, const std::string& cell) {
    if (error == LXW_NO_ERROR) return;
    Fail(path_, (cell.empty() ? std::string() : "cell " + cell + ": ") + lxw_strerror(error));
  }

  void Write(lxw_worksheet* sheet, size_t row, const GridCell& cell) {
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(cell.column);
    const bool bold = cell.font >= 0 && static_cast<size_t>(cell.font) < doc_.fonts.size() &&
                      doc_.fonts[static_cast<size_t>(cell.font)].bold;
    if (cell.value.kind != RunValue::Kind::kNone && std::isfinite(cell.value.number)) {
      Check(worksheet_write_number(sheet, r, c, cell.value.number, Format(cell.value, bold)),
            CellName(row, cell.column));
      return;
    }
    if (platform::CountCharacters(cell.text) > kMaxText)
      Fail(path_, "the text of cell " + CellName(row, cell.column) + " is " +
                      std::to_string(platform::CountCharacters(cell.text)) + " characters long; a cell holds " +
                      std::to_string(kMaxText));
    Check(worksheet_write_string(sheet, r, c, cell.text.c_str(), bold ? Format({}, true) : nullptr),
          CellName(row, cell.column));
  }

  // One format for each display format and weight, made once.
  lxw_format* Format(const RunValue& value, bool bold) {
    const std::string display =
        value.format >= 0 && static_cast<size_t>(value.format) < doc_.formats.size()
            ? doc_.formats[static_cast<size_t>(value.format)]
            : std::string();
    std::string code;
    if (value.kind == RunValue::Kind::kDate)
      code = display.empty() ? "dd.mm.yyyy" : ExcelDateFormat(display);
    else if (value.kind == RunValue::Kind::kNumber && !display.empty())
      code = ExcelNumberFormat(display);
    const std::string key = code + (bold ? "\x01" : "");
    auto [it, added] = formats_.try_emplace(key, nullptr);
    if (added) {
      it->second = workbook_add_format(workbook_.get());
      if (!code.empty()) format_set_num_format(it->second, code.c_str());
      if (bold) format_set_bold(it->second);
    }
    return it->second;
  }

  const Document& doc_;
  std::string path_;
  std::unique_ptr<lxw_workbook, WorkbookClose> workbook_;
  std::map<std::string, lxw_format*> formats_;
};

}  // namespace

void WriteXlsx(const Document& doc, const std::string& path, bool sheetPerPage) {
  platform::AtomicFile file(path);
  // The library writes a zip file, which needs a file it can seek in.
  if (file.WritesDirectly()) Fail(path, "an xlsx file is written to a regular file only");
  // The library opens the file by name; the temporary file may have none yet,
  // and its descriptor's name reaches it either way.
  Workbook book(doc, path, "/proc/self/fd/" + std::to_string(file.fd()));
  if (sheetPerPage && !doc.pages.empty()) {
    for (size_t i = 0; i < doc.pages.size(); ++i)
      book.AddSheet("Strana " + std::to_string(i + 1), i, i + 1);
  } else {
    book.AddSheet(SheetName(doc.title, "Sestava"), 0, doc.pages.size());
  }
  book.Close();
  file.Commit();
}

}  // namespace engine
