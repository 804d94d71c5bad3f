// Records of named values written out as the data exports write them, in
// UTF-8: JSON objects (the items of an array the caller opens and closes) or
// CSV lines (RFC 4180, CR LF, a header line of the names).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// A JSON string of `utf8` (valid UTF-8) as the usual JSON writers write it:
// quote, backslash and control characters escaped (\b \f \n \r \t, the
// others as \u00xx), everything else as it is.
void AppendJsonString(std::string& out, std::string_view utf8);

// A JSON number as the usual JSON writers write a double: the shortest
// digits that read back as it, plain from 0.0001 to below 1e15 ("1250.0" for
// a whole number), else as "1e-05" or "1.5e+16"; null for what is no number.
void AppendJsonNumber(std::string& out, double value);

class RowWriter {
 public:
  enum class Format { kJson, kCsv };
  // Takes the written text; false when it could not be written.
  using Sink = std::function<bool(std::string_view)>;

  // Names in UTF-8; a name seen before gets "#2", "#3", … so that every key
  // of a JSON object stays its own.
  RowWriter(Format format, const std::vector<std::string>& names, Sink sink);

  // Each row gives one value per name, in the names' order; values beyond
  // the names are dropped.
  void BeginRow();
  void Null();
  void Text(std::string utf8);  // valid UTF-8
  void Integer(std::int64_t value);
  void Number(double value);
  void Boolean(bool value);
  void EndRow();

  // Writes what is still buffered; false when any write failed.
  bool Finish();

  const std::vector<std::string>& Keys() const { return keys_; }

 private:
  void Put(std::string_view text);
  // Starts the next value: the key in JSON, the comma in CSV. False when the
  // row has a value more than it has names.
  bool NextValue();
  void Literal(std::string_view json, std::string_view csv);

  Format format_;
  std::vector<std::string> keys_;
  Sink sink_;
  bool ok_ = true;
  std::string buffer_;
  std::int64_t rows_ = 0;
  std::size_t column_ = 0;
  // JSON: each key written once, as '{' or ',' "key" ':'.
  std::vector<std::string> jsonKeys_;
};

}  // namespace report
