/*
 * Streams rows as JSON objects or CSV lines into a buffer and hands the buffer to the sink in
 * pieces of about a megabyte. The constructor makes the keys unique, then either writes the CSV
 * header or builds each JSON key in advance with its leading '{' or ','. Each row is BeginRow, one
 * value call per column through NextValue, then EndRow; Finish writes the rest and says whether
 * every write succeeded. AppendJsonString and AppendJsonNumber format single JSON values.
 */
#include "report/row_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "platform/csv.h"

namespace report {
namespace {

// Written out in pieces of about 1 MB.
constexpr std::size_t kChunk = 1u << 20;

// A repeated name gets "#2", "#3", … — the first such key that no other name
// has taken.
std::vector<std::string> UniqueKeys(const std::vector<std::string>& names) {
  std::vector<std::string> keys;
  // taken holds every given name, so a made-up key never clashes with a name that comes later:
  // {"a", "a", "a#2"} gives "a", "a#3", "a#2".
  std::set<std::string> taken(names.begin(), names.end());
  std::set<std::string> used;
  std::map<std::string, int> seen;
  for (const std::string& name : names) {
    std::string key = name;
    if (!used.insert(key).second) {
      // seen keeps the last suffix given for each name, so a third repeat starts after it instead
      // of trying #2 again.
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

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  std::size_t plain = 0;  // the start of the characters not yet written
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Bytes of 0x80 and above pass through, so multibyte UTF-8 is copied unchanged.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // The run of plain characters before each escape is appended in one piece.
    out.append(utf8, plain, i - plain);
    plain = i + 1;
    out += '\\';
    switch (c) {
      case '"':
      case '\\':
        out += static_cast<char>(c);
        break;
      case '\b':
        out += 'b';
        break;
      case '\f':
        out += 'f';
        break;
      case '\n':
        out += 'n';
        break;
      case '\r':
        out += 'r';
        break;
      case '\t':
        out += 't';
        break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char escape[] = {'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(escape, sizeof escape);
      }
    }
  }
  out.append(utf8, plain);
  out += '"';
}

void AppendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The sign is written on its own, so -0.0 gives "-0.0".
  if (std::signbit(value)) {
    out += '-';
    value = -value;
  }
  if (value == 0) {
    out += "0.0";
    return;
  }
  // The shortest digits that read back as the value, and where the point
  // goes; then the layout of the usual JSON writers: plain notation for
  // exponents from -5 to 14, at least one digit after a point, else
  // d.ddde±XX.
  char scientific[32];
  const char* end =
      std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
  const char* e = static_cast<const char*>(std::memchr(scientific, 'e', static_cast<std::size_t>(end - scientific)));
  char digits[24];
  int k = 0;
  for (const char* p = scientific; p < e; ++p)
    if (*p != '.') digits[k++] = *p;
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  // For 1250.0 the digits are "125", k = 3 and exponent 3, so n = 4 and the first branch writes
  // "125", one "0" and ".0", giving "1250.0".
  const int n = exponent + 1;  // the point's place after the first n digits
  constexpr int kMinExp = -4, kMaxExp = 15;
  if (k <= n && n <= kMaxExp) {
    out.append(digits, static_cast<std::size_t>(k));
    out.append(static_cast<std::size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= kMaxExp) {
    out.append(digits, static_cast<std::size_t>(n));
    out += '.';
    out.append(digits + n, static_cast<std::size_t>(k - n));
  } else if (kMinExp < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out.append(digits, static_cast<std::size_t>(k));
  } else {
    // For 1.5e16 n = 17 is beyond kMaxExp, giving "1.5e+16"; the exponent is padded to two digits.
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(k - 1));
    }
    const int x = n - 1;
    out += x < 0 ? "e-" : "e+";
    const int magnitude = std::abs(x);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  }
}

RowWriter::RowWriter(Format format, const std::vector<std::string>& names, Sink sink)
    : format_(format), keys_(UniqueKeys(names)), sink_(std::move(sink)) {
  // A quarter more than a chunk leaves room for the row that pushes the buffer past the chunk
  // size.
  buffer_.reserve(kChunk + (kChunk >> 2));
  if (format_ == Format::kCsv) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (i) buffer_ += ',';
      buffer_ += platform::CsvCell(keys_[i]);
    }
    buffer_ += "\r\n";
    return;
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    std::string key(1, i ? ',' : '{');
    AppendJsonString(key, keys_[i]);
    key += ':';
    jsonKeys_.push_back(std::move(key));
  }
}

void RowWriter::BeginRow() {
  column_ = 0;
  // rows_ counts the rows already ended, so the comma goes before every object but the first.
  if (format_ == Format::kJson && rows_) buffer_ += ',';
}

bool RowWriter::NextValue() {
  // Extra values are dropped. A row with too few values stays short: a CSV line gets fewer cells
  // and a JSON object fewer keys.
  if (column_ >= keys_.size()) return false;
  if (format_ == Format::kJson) {
    buffer_ += jsonKeys_[column_];
  } else if (column_) {
    buffer_ += ',';
  }
  ++column_;
  return true;
}

void RowWriter::Literal(std::string_view json, std::string_view csv) {
  if (NextValue()) buffer_ += format_ == Format::kJson ? json : csv;
}

void RowWriter::Null() { Literal("null", ""); }

void RowWriter::Boolean(bool value) { Literal(value ? "true" : "false", value ? "true" : "false"); }

void RowWriter::Integer(std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const std::string_view text(digits, static_cast<std::size_t>(end - digits));
  Literal(text, text);
}

void RowWriter::Text(std::string utf8) {
  if (!NextValue()) return;
  if (format_ == Format::kJson)
    AppendJsonString(buffer_, utf8);
  else
    buffer_ += platform::CsvCell(utf8);
}

void RowWriter::Number(double value) {
  if (!NextValue()) return;
  if (format_ == Format::kJson)
    AppendJsonNumber(buffer_, value);
  else
    buffer_ += platform::ShortestNumber(value);
}

void RowWriter::EndRow() {
  if (format_ == Format::kJson)
    buffer_ += column_ == 0 ? "{}" : "}";
  else
    buffer_ += "\r\n";
  ++rows_;
  // The buffer is written only after whole rows, so each write to the sink ends at a row boundary.
  if (buffer_.size() > kChunk) Put({});
}

void RowWriter::Put(std::string_view text) {
  buffer_ += text;
  // After the first failure the sink is not called again, though the buffer is still cleared;
  // Finish then returns false.
  if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_);
  buffer_.clear();
}

bool RowWriter::Finish() {
  Put({});
  return ok_;
}

}  // namespace report
