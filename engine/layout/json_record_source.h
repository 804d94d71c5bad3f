// Records from a JSON file written by tiskform's json device:
// {"code", "dataset", "template", "fields": [{"name", "type", "size",
// "calculated"}], "records": [{"<field>": value, ...}]}, dates as
// "YYYY-MM-DD" and date-times as "YYYY-MM-DDTHH:MM:SS[.zzz]".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layout/record_source.h"
#include "engine/layout/record_table.h"

namespace engine {

// A data file that cannot be read; what() is "file: problem" (UTF-8).
class DataFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file is read as a stream of tokens straight into a compact table,
// never as a whole tree: a file costs about what its values take.
class JsonRecordSource : public RecordSource {
 public:
  // Reads the whole file; throws DataFileError naming the file and the problem.
  static JsonRecordSource FromFile(const std::string& path);
  // `fileName` only names the source in errors.
  static JsonRecordSource FromText(std::string_view text, std::string_view fileName);

  const std::vector<FieldInfo>& Fields() const override { return fields_; }
  int RecordCount() const override { return static_cast<int>(records_.size()); }
  bool First() override;
  bool Next() override;
  bool Eof() const override { return current_ >= records_.size(); }
  FieldValue Value(int index) const override;
  const RecordTable* Table() const override { return &records_; }

  const std::string& Code() const { return code_; }
  const std::string& Dataset() const { return dataset_; }
  const std::string& TemplatePath() const { return template_; }

 private:
  friend class JsonRecordReader;
  void Load();  // decodes the current record into row_

  std::string code_, dataset_, template_;
  std::vector<FieldInfo> fields_;
  RecordTable records_;
  size_t current_ = 0;
  std::vector<FieldValue> row_;
  std::vector<size_t> rowValues_;
};

}  // namespace engine
