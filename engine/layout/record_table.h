// Records held compactly: each record a run of bytes with only the values
// that are not null (field index, kind, value), so that a source of many
// declared fields and few values, or of long texts, costs what it holds and
// not a slot per field per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/layout/record_source.h"

namespace engine {

class RecordTable {
 public:
  explicit RecordTable(size_t fieldCount = 0) : fieldCount_(fieldCount) {}

  size_t FieldCount() const { return fieldCount_; }
  size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }

  // Appends a record of (field index, value) pairs in any order; a field
  // given twice keeps its last value, indexes past FieldCount() are ignored.
  void Add(std::vector<std::pair<size_t, FieldValue>>& values);
  // Appends the source's current record.
  void AddCurrent(const RecordSource& source);
  // Appends every record of `source` from its first to its end.
  void AddAll(RecordSource& source);

  // One value of record `record` (null outside the table).
  FieldValue Value(size_t record, size_t field) const;
  // Record `record` as one value per field into `row`, which keeps its size
  // between calls; `set` lists the fields `row` holds values of, so that the
  // next read clears only those.
  void Read(size_t record, std::vector<FieldValue>& row, std::vector<size_t>& set) const;

 private:
  template <class Visit>
  void ForEach(size_t record, Visit&& visit) const;
  void Append(size_t field, const FieldValue& value);

  size_t fieldCount_ = 0;
  std::string bytes_;
  std::vector<size_t> starts_;  // where each record's bytes start
};

}  // namespace engine
