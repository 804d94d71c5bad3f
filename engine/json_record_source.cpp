/*
 * Loads a JSON data file into memory and serves its records one at a time through a cursor.
 * FromText checks the nesting depth before parsing. It then reads the optional "code", "dataset"
 * and "template" texts, the "fields" list of names and types, and the "records" list. Each
 * record's values are converted to the FieldValue their field declares. Any problem throws
 * DataFileError naming the file and the place, so a source is returned only whole; First, Next and
 * Value then walk the stored rows.
 */
#include "engine/json_record_source.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/regional.h"

namespace engine {
namespace {

using Json = nlohmann::json;

struct Kind {
  const char* name;
  FieldKind kind;
};
// int16 and int32 both map to kInteger; the bit width is kept apart, in integerBits.
constexpr Kind kKinds[] = {{"text", FieldKind::kText},         {"int16", FieldKind::kInteger},
                           {"int32", FieldKind::kInteger},     {"currency", FieldKind::kCurrency},
                           {"float", FieldKind::kFloat},       {"date", FieldKind::kDate},
                           {"datetime", FieldKind::kDateTime}, {"boolean", FieldKind::kBoolean},
                           {"blob", FieldKind::kBlob}};

// "YYYY-MM-DD" with an optional "THH:MM:SS[.zzz]".
std::optional<double> ParseIsoDate(const std::string& s) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
  int used = 0;
  // The date must take exactly the first ten characters; EncodeDate decides whether the day
  // exists.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10) return std::nullopt;
  if (s.size() > 10) {
    int more = 0;
    // Anything after the date must be a 'T' time. Only a fraction of up to three digits may follow
    // it, so a trailing 'Z' or a zone fails.
    if (std::sscanf(s.c_str() + 10, "T%2d:%2d:%2d%n", &h, &mi, &sec, &more) != 3) return std::nullopt;
    size_t at = 10 + static_cast<size_t>(more);
    if (at < s.size()) {
      int msUsed = 0;
      if (std::sscanf(s.c_str() + at, ".%3d%n", &ms, &msUsed) != 1 || at + static_cast<size_t>(msUsed) != s.size())
        return std::nullopt;
    }
    // Hours run 0 to 23, minutes and seconds 0 to 59, so a seconds value of 60 fails.
    if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
  }
  const std::optional<double> date = platform::EncodeDate(y, mo, d);
  if (!date) return std::nullopt;
  const double time = platform::EncodeTime(h, mi, sec, ms);
  // On a negative day number the time is subtracted, so the size of the fraction grows with the
  // hour on both sides of zero.
  return *date >= 0 ? *date + time : *date - time;
}

// Deeper than any record needs (the file is three levels deep): a text
// field's value nested further would be written out by recursion.
constexpr int kDeepestNesting = 64;

// The byte at which arrays and objects nest deeper than kDeepestNesting, or
// npos. Brackets inside strings do not count.
size_t TooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (inString) {
      // A backslash skips the next byte, so an escaped quote does not end the string.
      if (ch == '\\') ++i;
      else if (ch == '"') inString = false;
    } else if (ch == '"') {
      inString = true;
    } else if (ch == '[' || ch == '{') {
      // Returns the byte of the opening bracket that reaches depth 65; closers without openers
      // only lower the count.
      if (++depth > kDeepestNesting) return i;
    } else if (ch == ']' || ch == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// The whole number a value holds when it fits `bits` (16, 32 or 64) signed
// bits; a fraction is cut off, as the data export writes none.
std::optional<int64_t> WholeNumber(const Json& v, int bits) {
  // limit is 2 to the power bits-1: 32768 for int16, so 40000 fails and -32768 passes.
  const double limit = std::ldexp(1.0, bits - 1);
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (static_cast<double>(u) >= limit) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    if (bits < 64 && (i < -static_cast<int64_t>(limit) || i >= static_cast<int64_t>(limit)))
      return std::nullopt;
    return i;
  }
  // A fraction is cut toward zero, 3.9 giving 3 and -3.9 giving -3; NaN fails the range test.
  const double d = std::trunc(v.get<double>());
  if (!(d >= -limit && d < limit)) return std::nullopt;
  return static_cast<int64_t>(d);
}

}  // namespace

JsonRecordSource JsonRecordSource::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataFileError(path + ": cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  // A read failure after a good open gets its own message, apart from a file that cannot be
  // opened.
  if (in.bad()) throw DataFileError(path + ": cannot read the file");
  return FromText(text.str(), path);
}

JsonRecordSource JsonRecordSource::FromText(std::string_view text, std::string_view fileName) {
  const std::string file(fileName);
  // fail throws, so every check below ends the load at the first problem.
  auto fail = [&](const std::string& problem) { throw DataFileError(file + ": " + problem); };
  // Depth is checked on the raw text before parsing, so the parser never builds a tree that deep.
  if (const size_t at = TooDeepAt(text); at != std::string_view::npos)
    fail("values nested deeper than " + std::to_string(kDeepestNesting) + " levels (at byte " +
         std::to_string(at) + ")");
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::parse_error& e) {
    fail("not valid JSON (at byte " + std::to_string(e.byte) + ")");
  }
  if (!root.is_object()) fail("expected an object with \"fields\" and \"records\"");
  JsonRecordSource src;
  auto textOf = [&](const char* key) {
    const auto it = root.find(key);
    // A missing or non-text "code", "dataset" or "template" becomes an empty string.
    return it != root.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  src.code_ = textOf("code");
  src.dataset_ = textOf("dataset");
  src.template_ = textOf("template");

  const auto fields = root.find("fields");
  if (fields == root.end() || !fields->is_array()) fail("\"fields\" is missing or not a list");
  std::vector<int> integerBits;  // what each integer field holds, by its declared type
  for (size_t i = 0; i < fields->size(); ++i) {
    const Json& f = (*fields)[i];
    const std::string where = "fields[" + std::to_string(i) + "]";
    if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("type") ||
        !f["type"].is_string())
      fail(where + ": expected {\"name\": text, \"type\": text}");
    FieldInfo info;
    info.name = f["name"].get<std::string>();
    const std::string type = f["type"].get<std::string>();
    bool known = false;
    // Only the names in kKinds are known, matched exactly and case-sensitively.
    for (const Kind& k : kKinds)
      if (type == k.name) info.kind = k.kind, known = true;
    if (!known) fail(where + ": unknown field type \"" + type + "\"");
    // Duplicate field names are not refused; each copy reads the same record key.
    src.fields_.push_back(std::move(info));
    // Every type but int16 records 32, and only integer fields read the entry.
    integerBits.push_back(type == "int16" ? 16 : 32);
  }

  const auto records = root.find("records");
  if (records == root.end() || !records->is_array()) fail("\"records\" is missing or not a list");
  src.records_.reserve(records->size());
  for (size_t r = 0; r < records->size(); ++r) {
    const Json& rec = (*records)[r];
    if (!rec.is_object()) fail("records[" + std::to_string(r) + "]: expected an object");
    // Keys a record has beyond the fields are ignored. A missing or null key leaves the field's
    // default value, the same empty value that Value returns out of range.
    std::vector<FieldValue> row(src.fields_.size());
    for (size_t i = 0; i < src.fields_.size(); ++i) {
      const auto it = rec.find(src.fields_[i].name);
      if (it == rec.end() || it->is_null()) continue;
      const Json& v = *it;
      const std::string where = "records[" + std::to_string(r) + "]." + src.fields_[i].name;
      switch (src.fields_[i].kind) {
        case FieldKind::kText:
        case FieldKind::kBlob:
          // Any other JSON in a text or blob field is stored as its JSON text: 12 becomes "12".
          row[i] = v.is_string() ? v.get<std::string>() : v.dump();
          break;
        case FieldKind::kInteger: {
          if (!v.is_number()) fail(where + ": expected a whole number");
          // The message says "too large" also for numbers below the range.
          const std::optional<int64_t> whole = WholeNumber(v, integerBits[i]);
          if (!whole)
            fail(where + ": " + v.dump() + " is too large for an int" +
                 std::to_string(integerBits[i]) + " field");
          row[i] = *whole;
          break;
        }
        case FieldKind::kFloat:
        case FieldKind::kCurrency:
          if (!v.is_number()) fail(where + ": expected a number");
          // Float and currency fields take any JSON number as a double, whole numbers included.
          row[i] = v.get<double>();
          break;
        case FieldKind::kBoolean:
          if (!v.is_boolean()) fail(where + ": expected true or false");
          row[i] = v.get<bool>();
          break;
        case FieldKind::kDate:
        case FieldKind::kDateTime: {
          // Dates come only from ISO strings; a number is refused.
          const std::optional<double> d = v.is_string() ? ParseIsoDate(v.get<std::string>()) : std::nullopt;
          if (!d) fail(where + ": expected a date \"YYYY-MM-DD\" or \"YYYY-MM-DDTHH:MM:SS\"");
          row[i] = DateTime{*d};
          break;
        }
      }
    }
    src.records_.push_back(std::move(row));
  }
  return src;
}

bool JsonRecordSource::First() {
  // Rewinds to the first record; false when there are none.
  current_ = 0;
  return !records_.empty();
}

bool JsonRecordSource::Next() {
  // Stops one past the last record, so further calls keep returning false.
  if (current_ < records_.size()) ++current_;
  return current_ < records_.size();
}

FieldValue JsonRecordSource::Value(int index) const {
  // A cursor past the end, or an index outside the fields, gives an empty value.
  if (current_ >= records_.size() || index < 0 || static_cast<size_t>(index) >= fields_.size())
    return {};
  return records_[current_][static_cast<size_t>(index)];
}

}  // namespace engine
