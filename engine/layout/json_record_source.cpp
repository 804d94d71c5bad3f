/*
 * Reads a JSON export into a JsonRecordSource through SAX callbacks, so the file is never held as
 * a tree. FromFile and FromText first run DepthScanner, which refuses nesting deeper than
 * kDeepestNesting. ReadExport then runs a JsonRecordReader over the text once, or twice when
 * "records" comes before "fields". The first pass reads the fields and the top-level texts and
 * skips the records. The second pass skips the fields and reads the records, using the integer
 * widths from the first. Each record's values are converted by field kind and added to the
 * source's RecordTable. Load then decodes the current record into row_ for Value.
 */
#include "engine/layout/json_record_source.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/regional.h"

namespace engine {
namespace {

using Json = nlohmann::json;

struct Kind {
  const char* name;
  FieldKind kind;
};
// Both int16 and int32 map to kInteger; the width is kept apart in the reader's integerBits_.
constexpr Kind kKinds[] = {{"text", FieldKind::kText},         {"int16", FieldKind::kInteger},
                           {"int32", FieldKind::kInteger},     {"currency", FieldKind::kCurrency},
                           {"float", FieldKind::kFloat},       {"date", FieldKind::kDate},
                           {"datetime", FieldKind::kDateTime}, {"boolean", FieldKind::kBoolean},
                           {"blob", FieldKind::kBlob}};

// "YYYY-MM-DD" with an optional "THH:MM:SS[.zzz]".
std::optional<double> ParseIsoDate(const std::string& s) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
  int used = 0;
  // %n counts the characters consumed, so the date part must be exactly ten characters: a
  // one-digit month or day leaves `used` short and is refused.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10) return std::nullopt;
  if (s.size() > 10) {
    int more = 0;
    // Anything after the date must start with 'T' and hold three numbers; a fraction, when
    // present, must end exactly at the end of the string.
    if (std::sscanf(s.c_str() + 10, "T%2d:%2d:%2d%n", &h, &mi, &sec, &more) != 3) return std::nullopt;
    size_t at = 10 + static_cast<size_t>(more);
    if (at < s.size()) {
      int msUsed = 0;
      if (std::sscanf(s.c_str() + at, ".%3d%n", &ms, &msUsed) != 1 || at + static_cast<size_t>(msUsed) != s.size())
        return std::nullopt;
    }
    // Only hour, minute and second are bounded here; a bad month or day makes EncodeDate return no
    // value.
    if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
  }
  const std::optional<double> date = platform::EncodeDate(y, mo, d);
  if (!date) return std::nullopt;
  const double time = platform::EncodeTime(h, mi, sec, ms);
  // The time's size stays the fraction on either side of zero: a date of -5 with a time of 0.25
  // gives -5.25, not -4.75.
  return *date >= 0 ? *date + time : *date - time;
}

// Deeper than any record needs (the file is three levels deep): a text
// field's value nested further would be written out by recursion.
constexpr int kDeepestNesting = 64;

// Finds where arrays and objects nest deeper than kDeepestNesting, over a
// text fed in pieces. Brackets inside strings do not count.
class DepthScanner {
 public:
  // False when the bound is passed within `piece`; At() then says where.
  bool Feed(std::string_view piece) {
    // at_, depth_ and the string state carry over between pieces, so a string or bracket split
    // across two 1 MB buffers is still read right.
    for (size_t i = 0; i < piece.size(); ++i, ++at_) {
      const char ch = piece[i];
      if (escaped_) {
        escaped_ = false;
      } else if (inString_) {
        if (ch == '\\') escaped_ = true;
        else if (ch == '"') inString_ = false;
      } else if (ch == '"') {
        inString_ = true;
      } else if (ch == '[' || ch == '{') {
        // Returning before the loop's increment leaves at_ on the offending bracket itself, the
        // first opener of level 65.
        if (++depth_ > kDeepestNesting) return false;
      } else if (ch == ']' || ch == '}') {
        --depth_;
      }
    }
    return true;
  }
  size_t At() const { return at_; }

 private:
  int depth_ = 0;
  bool inString_ = false, escaped_ = false;
  size_t at_ = 0;
};

// The whole number a value holds when it fits `bits` (16, 32 or 64) signed
// bits; a fraction is cut off, as the data export writes none.
std::optional<int64_t> WholeNumber(const Json& v, int bits) {
  // limit is 2^(bits-1), e.g. 32768 for 16 bits; the allowed range is [-limit, limit).
  const double limit = std::ldexp(1.0, bits - 1);
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (static_cast<double>(u) >= limit) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    // At 64 bits any int64_t already fits, so only narrower widths are range-checked.
    if (bits < 64 && (i < -static_cast<int64_t>(limit) || i >= static_cast<int64_t>(limit)))
      return std::nullopt;
    return i;
  }
  // A float is truncated toward zero: 3.9 gives 3 and -3.9 gives -3. The negated test below also
  // refuses a NaN.
  const double d = std::trunc(v.get<double>());
  if (!(d >= -limit && d < limit)) return std::nullopt;
  return static_cast<int64_t>(d);
}

}  // namespace

// Reads the file's tokens as they come: the fields into the source's list,
// each record into its table. A value of a record's field that is an array
// or an object is built whole (it is bounded in depth and is one value) and
// then converted as any other.
class JsonRecordReader : public nlohmann::json_sax<Json> {
 public:
  // `known`: a second pass over a file whose records came before its
  // fields, with what the first one read of them (the width of each integer
  // field); everything but the records is known by then.
  JsonRecordReader(JsonRecordSource& src, const std::string& file,
                   const JsonRecordReader* known = nullptr)
      : src_(src), file_(file), recordsOnly_(known != nullptr) {
    // On the second pass the fields are already in src_, so the table is made and indexed at once
    // and records can be read as they come.
    if (known) {
      integerBits_ = known->integerBits_;
      fieldsDone_ = true;
      IndexFields();
    }
  }

  bool FieldsSeen() const { return fieldsSeen_; }
  bool RecordsSeen() const { return recordsSeen_; }
  bool RecordsBeforeFields() const { return recordsBeforeFields_; }

  [[noreturn]] void Fail(const std::string& problem) const { throw DataFileError(file_ + ": " + problem); }

  bool null() override { return Scalar(Json()); }
  bool boolean(bool v) override { return Scalar(Json(v)); }
  bool number_integer(number_integer_t v) override { return Scalar(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Scalar(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return Scalar(Json(v)); }
  bool string(string_t& v) override { return Scalar(Json(std::move(v))); }
  bool binary(binary_t&) override { return Scalar(Json()); }
  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& k) override {
    // Inside a captured or skipped value, keys go to captureKey_ so that key_ still names the
    // record's field when the whole value reaches Convert.
    if (!capture_.empty() || skip_ > 0) {
      captureKey_ = std::move(k);
      return true;
    }
    key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    // Fail throws, so the parse never goes on past an error.
    Fail("not valid JSON (at byte " + std::to_string(position) + ")");
  }

 private:
  // kStart is before the top object and kTop is inside it; kFields and kRecords are inside those
  // lists; kField and kRecord are inside one entry; kDone comes after the top object closes.
  enum class At { kStart, kTop, kFields, kField, kRecords, kRecord, kDone };

  static constexpr const char* kFieldsProblem = "\"fields\" is missing or not a list";
  static constexpr const char* kRecordsProblem = "\"records\" is missing or not a list";
  static constexpr const char* kNotAnExport = "expected an object with \"fields\" and \"records\"";

  std::string FieldWhere() const { return "fields[" + std::to_string(fieldCount_) + "]"; }
  std::string RecordWhere() const { return "records[" + std::to_string(recordCount_) + "]"; }
  [[noreturn]] void BadField() const { Fail(FieldWhere() + ": expected {\"name\": text, \"type\": text}"); }

  // The order matters: a value inside a captured container belongs to it, then a skipped value
  // swallows it, and only then does the state decide.
  bool Scalar(Json v) {
    if (!capture_.empty()) {
      Place(std::move(v));
      return true;
    }
    if (skip_ > 0) return true;
    switch (at_) {
      case At::kStart:
        Fail(kNotAnExport);
      case At::kTop:
        // "fields" or "records" given as a scalar is an error. Other scalar keys at the top are
        // ignored, and code, dataset and template are taken only as text and only on the first
        // pass.
        if (key_ == "fields") Fail(kFieldsProblem);
        if (key_ == "records") Fail(kRecordsProblem);
        if (!recordsOnly_ && v.is_string()) {
          if (key_ == "code") src_.code_ = v.get<std::string>();
          if (key_ == "dataset") src_.dataset_ = v.get<std::string>();
          if (key_ == "template") src_.template_ = v.get<std::string>();
        }
        return true;
      case At::kFields:
        BadField();
      case At::kField:
        // A name or type that is not text counts as missing, so Close reports the field. Other
        // keys of a field, such as "size", are ignored.
        if (key_ == "name") name_ = v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
        if (key_ == "type") type_ = v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
        return true;
      case At::kRecords:
        Fail(RecordWhere() + ": expected an object");
      case At::kRecord:
        Convert(v);
        return true;
      case At::kDone:
        return true;
    }
    return true;
  }

  // While capturing, a new container is added to the open one (appended, or under captureKey_) and
  // pushed as the new innermost.
  bool Open(bool array) {
    if (!capture_.empty()) {
      Json& parent = *capture_.back();
      Json fresh = array ? Json::array() : Json::object();
      capture_.push_back(parent.is_array() ? &parent.emplace_back(std::move(fresh))
                                           : &(parent[captureKey_] = std::move(fresh)));
      return true;
    }
    // skip_ counts the containers open inside an ignored value; it returns to zero at that value's
    // own close.
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    switch (at_) {
      case At::kStart:
        if (array) Fail(kNotAnExport);
        at_ = At::kTop;
        return true;
      case At::kTop:
        if (key_ == "fields") {
          if (!array) Fail(kFieldsProblem);
          if (fieldsSeen_) Fail("\"fields\" is given twice");
          fieldsSeen_ = true;
          // The second pass has the fields already and skips them whole.
          if (recordsOnly_) {
            skip_ = 1;
          } else {
            at_ = At::kFields;
          }
          return true;
        }
        if (key_ == "records") {
          if (!array) Fail(kRecordsProblem);
          if (recordsSeen_) Fail("\"records\" is given twice");
          recordsSeen_ = true;
          // Records met before the fields cannot be typed yet; the first pass skips them and marks
          // the file for a second pass.
          if (!fieldsDone_) {
            recordsBeforeFields_ = true;  // read on a second pass
            skip_ = 1;
          } else {
            at_ = At::kRecords;
          }
          return true;
        }
        skip_ = 1;
        return true;
      case At::kFields:
        if (array) BadField();
        at_ = At::kField;
        name_.reset();
        type_.reset();
        return true;
      case At::kField:
        // A name or type given as an array or object counts as missing.
        if (key_ == "name") name_.reset();
        if (key_ == "type") type_.reset();
        skip_ = 1;
        return true;
      case At::kRecords:
        if (array) Fail(RecordWhere() + ": expected an object");
        at_ = At::kRecord;
        values_.clear();
        return true;
      case At::kRecord:
        // A key that names no declared field is skipped. Otherwise the value is built whole in
        // captured_ and converted when it closes.
        if (names_.find(key_) == names_.end()) {
          skip_ = 1;
        } else {
          captured_ = array ? Json::array() : Json::object();
          capture_.assign(1, &captured_);
        }
        return true;
      case At::kDone:
        skip_ = 1;
        return true;
    }
    return true;
  }

  bool Close() {
    if (!capture_.empty()) {
      capture_.pop_back();
      // Only the outermost close converts, so a nested value reaches Convert once, under the
      // record's key_.
      if (capture_.empty()) Convert(captured_);
      return true;
    }
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    switch (at_) {
      case At::kTop:
        at_ = At::kDone;
        break;
      case At::kFields:
        at_ = At::kTop;
        // The fields list is complete, so the table gets its columns and any records later in the
        // same pass are read directly.
        fieldsDone_ = true;
        IndexFields();
        break;
      case At::kField: {
        // Both name and type are required, and a type outside kKinds fails. integerBits_ gets an
        // entry for every field, 16 only for "int16", so it stays indexed like fields_.
        if (!name_ || !type_) BadField();
        FieldInfo info;
        info.name = *name_;
        bool known = false;
        for (const Kind& k : kKinds)
          if (*type_ == k.name) info.kind = k.kind, known = true;
        if (!known) Fail(FieldWhere() + ": unknown field type \"" + *type_ + "\"");
        src_.fields_.push_back(std::move(info));
        integerBits_.push_back(*type_ == "int16" ? 16 : 32);
        ++fieldCount_;
        at_ = At::kFields;
        break;
      }
      case At::kRecords:
        at_ = At::kTop;
        break;
      case At::kRecord:
        // The record holds only the fields it gave with a non-null value; the others stay empty.
        src_.records_.Add(values_);
        ++recordCount_;
        at_ = At::kRecords;
        break;
      default:
        break;
    }
    return true;
  }

  // A multimap, because two fields may share a name and Convert fills each of them.
  void IndexFields() {
    src_.records_ = RecordTable(src_.fields_.size());
    for (size_t i = 0; i < src_.fields_.size(); ++i) names_.emplace(src_.fields_[i].name, i);
  }

  void Place(Json v) {
    Json& parent = *capture_.back();
    if (parent.is_array())
      parent.push_back(std::move(v));
    else
      parent[captureKey_] = std::move(v);
  }

  // The value of the record's field key_ (every field of that name).
  void Convert(const Json& v) {
    // Null stores nothing, so the field stays empty in the record.
    if (v.is_null()) return;
    const auto [begin, end] = names_.equal_range(key_);
    for (auto it = begin; it != end; ++it) {
      const size_t i = it->second;
      const FieldInfo& field = src_.fields_[i];
      const std::string where = RecordWhere() + "." + field.name;
      switch (field.kind) {
        case FieldKind::kText:
        case FieldKind::kBlob:
          // Text and blob fields take a string as it is and any other value as its JSON text: 12
          // gives "12" and [1,2] gives "[1,2]".
          values_.emplace_back(i, v.is_string() ? v.get<std::string>() : v.dump());
          break;
        case FieldKind::kInteger: {
          if (!v.is_number()) Fail(where + ": expected a whole number");
          // A number past the field's width fails with that width: 40000 in an int16 field is
          // reported as too large for an int16 field.
          const std::optional<int64_t> whole = WholeNumber(v, integerBits_[i]);
          if (!whole)
            Fail(where + ": " + v.dump() + " is too large for an int" +
                 std::to_string(integerBits_[i]) + " field");
          values_.emplace_back(i, *whole);
          break;
        }
        case FieldKind::kFloat:
        case FieldKind::kCurrency:
          if (!v.is_number()) Fail(where + ": expected a number");
          // Integers are widened to double; text, Booleans and containers are refused.
          values_.emplace_back(i, v.get<double>());
          break;
        case FieldKind::kBoolean:
          if (!v.is_boolean()) Fail(where + ": expected true or false");
          values_.emplace_back(i, v.get<bool>());
          break;
        case FieldKind::kDate:
        case FieldKind::kDateTime: {
          // Dates come only from strings that ParseIsoDate accepts.
          const std::optional<double> d = v.is_string() ? ParseIsoDate(v.get<std::string>()) : std::nullopt;
          if (!d) Fail(where + ": expected a date \"YYYY-MM-DD\" or \"YYYY-MM-DDTHH:MM:SS\"");
          values_.emplace_back(i, DateTime{*d});
          break;
        }
      }
    }
  }

  JsonRecordSource& src_;
  // file_ refers to the caller's string, which must outlive the reader; ReadExport keeps it for
  // both passes.
  const std::string& file_;
  const bool recordsOnly_;
  At at_ = At::kStart;
  int skip_ = 0;  // depth of a value being skipped
  std::string key_, captureKey_;
  Json captured_;
  std::vector<Json*> capture_;  // the arrays and objects open in captured_
  bool fieldsSeen_ = false, fieldsDone_ = false, recordsSeen_ = false, recordsBeforeFields_ = false;
  std::optional<std::string> name_, type_;
  size_t fieldCount_ = 0, recordCount_ = 0;
  std::vector<int> integerBits_;  // what each integer field holds, by its declared type
  std::unordered_multimap<std::string, size_t> names_;  // field name → index
  std::vector<std::pair<size_t, FieldValue>> values_;   // the record being read
};

namespace {

// Reads `src` from what `parse` parses (once, or twice when the records come
// before the fields).
template <class Parse>
void ReadExport(JsonRecordSource& src, const std::string& file, Parse&& parse) {
  JsonRecordReader first(src, file);
  parse(first);
  // These checks come after the whole first pass, because either list may come anywhere in the top
  // object.
  if (!first.FieldsSeen()) first.Fail("\"fields\" is missing or not a list");
  if (!first.RecordsSeen()) first.Fail("\"records\" is missing or not a list");
  if (first.RecordsBeforeFields()) {
    // The second reader shares src and takes the first's integer widths; parse must restart the
    // input from its beginning.
    JsonRecordReader second(src, file, &first);
    parse(second);
  }
}

}  // namespace

JsonRecordSource JsonRecordSource::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataFileError(path + ": cannot open the file");
  DepthScanner depth;
  // The depth scan streams the file in 1 MB pieces, so it never holds the whole file before
  // parsing.
  std::vector<char> buffer(1 << 20);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read stops at end of file with a partial gcount, which is still scanned before the
    // loop ends.
    if (!depth.Feed(std::string_view(buffer.data(), static_cast<size_t>(in.gcount()))))
      throw DataFileError(path + ": values nested deeper than " + std::to_string(kDeepestNesting) +
                          " levels (at byte " + std::to_string(depth.At()) + ")");
  }
  if (in.bad()) throw DataFileError(path + ": cannot read the file");
  JsonRecordSource src;
  ReadExport(src, path, [&](JsonRecordReader& reader) {
    // The scan leaves eofbit and failbit set; they must be cleared before seekg can rewind for
    // each pass.
    in.clear();
    in.seekg(0);
    Json::sax_parse(in, &reader);
    if (in.bad()) throw DataFileError(path + ": cannot read the file");
  });
  // Decodes record 0 into row_, when there is one.
  src.Load();
  return src;
}

JsonRecordSource JsonRecordSource::FromText(std::string_view text, std::string_view fileName) {
  const std::string file(fileName);
  DepthScanner depth;
  // Text already in memory is scanned in one piece.
  if (!depth.Feed(text))
    throw DataFileError(file + ": values nested deeper than " + std::to_string(kDeepestNesting) +
                        " levels (at byte " + std::to_string(depth.At()) + ")");
  JsonRecordSource src;
  ReadExport(src, file, [&](JsonRecordReader& reader) { Json::sax_parse(text, &reader); });
  src.Load();
  return src;
}

void JsonRecordSource::Load() {
  // Past the end, row_ keeps the last record it decoded; Value checks current_ before it reads.
  if (current_ < records_.size()) records_.Read(current_, row_, rowValues_);
}

bool JsonRecordSource::First() {
  current_ = 0;
  Load();
  // The result is whether there is any record.
  return !records_.empty();
}

bool JsonRecordSource::Next() {
  // current_ stops at size(), so further calls to Next stay at Eof.
  if (current_ < records_.size()) ++current_;
  Load();
  return current_ < records_.size();
}

FieldValue JsonRecordSource::Value(int index) const {
  // Before a valid record, past the end, or for an index outside the row, the result is an empty
  // FieldValue.
  if (current_ >= records_.size() || index < 0 || static_cast<size_t>(index) >= row_.size()) return {};
  return row_[static_cast<size_t>(index)];
}

}  // namespace engine
