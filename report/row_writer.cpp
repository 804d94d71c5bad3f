#include "report/row_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "platform/csv.h"

namespace report {
namespace {

// Written out in pieces of about 1 MB.
constexpr std::size_t kChunk = 1u << 20;
// Values the library writes in one go.
constexpr std::size_t kLibraryBatch = 4096;

// A repeated name gets "#2", "#3", … — the first such key that no other name
// has taken.
std::vector<std::string> UniqueKeys(const std::vector<std::string>& names) {
  std::vector<std::string> keys;
  std::set<std::string> taken(names.begin(), names.end());
  std::set<std::string> used;
  std::map<std::string, int> seen;
  for (const std::string& name : names) {
    std::string key = name;
    if (!used.insert(key).second) {
      int& n = seen[name];
      if (n == 0) n = 1;
      do {
        key = name;
        key += '#';
        key += std::to_string(++n);
      } while (taken.count(key) || !used.insert(key).second);
    }
    keys.push_back(std::move(key));
  }
  return keys;
}

// The end of the value that starts at `at` in the library's text of an array
// of texts and numbers: a text ends at its closing quote, a number at the next
// comma or the closing bracket.
std::size_t ValueEnd(const std::string& text, std::size_t at) {
  if (text[at] != '"') {
    std::size_t i = at;
    while (text[i] != ',' && text[i] != ']') ++i;
    return i;
  }
  for (std::size_t quote = at;;) {
    quote = text.find('"', quote + 1);
    // A quote after an odd number of backslashes is part of the text.
    std::size_t backslashes = 0;
    while (text[quote - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return quote + 1;
  }
}

}  // namespace

RowWriter::RowWriter(Format format, const std::vector<std::string>& names, Sink sink)
    : format_(format), keys_(UniqueKeys(names)), sink_(std::move(sink)) {
  buffer_.reserve(kChunk + (kChunk >> 2));
  if (format_ == Format::kCsv) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (i) buffer_ += ',';
      buffer_ += platform::CsvCell(keys_[i]);
    }
    buffer_ += "\r\n";
    return;
  }
  libraryValues_.get_ref<nlohmann::json::array_t&>().reserve(kLibraryBatch + keys_.size());
  pending_.reserve(kChunk + (kChunk >> 2));
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    std::string key(1, i ? ',' : '{');
    key += nlohmann::json(keys_[i]).dump();
    key += ':';
    jsonKeys_.push_back(std::move(key));
  }
}

void RowWriter::BeginRow() {
  column_ = 0;
  if (format_ == Format::kJson && rows_) pending_ += ',';
}

bool RowWriter::NextValue() {
  if (column_ >= keys_.size()) return false;
  if (format_ == Format::kJson) {
    pending_ += jsonKeys_[column_];
  } else if (column_) {
    buffer_ += ',';
  }
  ++column_;
  return true;
}

void RowWriter::Literal(std::string_view json, std::string_view csv) {
  if (!NextValue()) return;
  (format_ == Format::kJson ? pending_ : buffer_) += format_ == Format::kJson ? json : csv;
}

void RowWriter::LibraryValue(nlohmann::json value) {
  if (!NextValue()) return;
  holes_.push_back(pending_.size());
  libraryValues_.push_back(std::move(value));
}

void RowWriter::Null() { Literal("null", ""); }

void RowWriter::Boolean(bool value) { Literal(value ? "true" : "false", value ? "true" : "false"); }

void RowWriter::Integer(std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  Literal({digits, static_cast<std::size_t>(end - digits)},
          {digits, static_cast<std::size_t>(end - digits)});
}

void RowWriter::Text(std::string utf8) {
  if (format_ == Format::kJson) {
    // A text with nothing to escape is the library's text in quotes.
    const bool plain = std::none_of(utf8.begin(), utf8.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
    });
    if (!plain) return LibraryValue(std::move(utf8));
    if (!NextValue()) return;
    pending_ += '"';
    pending_ += utf8;
    pending_ += '"';
    return;
  }
  if (NextValue()) buffer_ += platform::CsvCell(utf8);
}

void RowWriter::Number(double value) {
  if (format_ == Format::kJson) {
    // Whole amounts, most of a payroll's numbers, written as the library
    // writes them ("1250.0") without a trip through it.
    if (value == std::trunc(value) && std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value))) {
      char digits[24];
      char* end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(value)).ptr;
      *end++ = '.';
      *end++ = '0';
      return Literal({digits, static_cast<std::size_t>(end - digits)}, {});
    }
    return LibraryValue(value);
  }
  if (NextValue()) buffer_ += platform::ShortestNumber(value);
}

void RowWriter::EndRow() {
  if (format_ == Format::kJson) {
    pending_ += column_ == 0 ? "{}" : "}";
    if (libraryValues_.size() >= kLibraryBatch || pending_.size() > kChunk) WriteJsonRows();
  } else {
    buffer_ += "\r\n";
  }
  ++rows_;
  if (buffer_.size() > kChunk) Put({});
}

// The library writes the batch's values as one array; its text is cut at the
// commas between the values and each value fills its hole.
void RowWriter::WriteJsonRows() {
  const std::string text = libraryValues_.dump();
  std::size_t from = 0;  // in pending_
  std::size_t at = 1;    // in text, after '['
  for (const std::size_t hole : holes_) {
    buffer_.append(pending_, from, hole - from);
    const std::size_t end = ValueEnd(text, at);
    buffer_.append(text, at, end - at);
    from = hole;
    at = end + 1;
  }
  buffer_.append(pending_, from);
  pending_.clear();
  holes_.clear();
  libraryValues_.clear();
}

void RowWriter::Put(std::string_view text) {
  buffer_ += text;
  if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_);
  buffer_.clear();
}

bool RowWriter::Finish() {
  if (format_ == Format::kJson) WriteJsonRows();
  Put({});
  return ok_;
}

}  // namespace report
