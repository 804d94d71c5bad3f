// The records of one print, read into memory once, by pipeline: either one
// set that every pipeline of the template reads, or one set per pipeline
// name, a detail set optionally linked to its master set by pairs of fields
// (it then holds, at any moment, the records that match the master's
// current record).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/layout/record_source.h"
#include "engine/layout/record_table.h"

namespace engine {

// A detail set's link to its master: the master pipeline's name and the
// pairs (master field, detail field) whose values must be equal.
struct MasterLink {
  std::string master;
  std::vector<std::pair<std::string, std::string>> fields;
};

// What the caller hands the layout for one pipeline. `pipeline` empty: the
// one set that every pipeline reads (then it is the only one).
struct PipelineData {
  std::string pipeline;
  RecordSource* source = nullptr;
  MasterLink link;  // link.master empty: not linked
};

using Row = std::vector<FieldValue>;

struct RecordSet {
  std::string name;
  std::vector<FieldInfo> fields;
  int master = -1;                          // the master set, -1 when not linked
  std::vector<std::pair<int, int>> link;    // (master field, field here) indices

  // The records, compact: the source's own table when it keeps one, else a copy.
  const RecordTable& Records() const { return shared ? *shared : owned; }
  size_t Size() const { return Records().size(); }
  // Record `index` as one value per field, or null outside the set. Valid
  // until the next call on this set: a row is decoded when asked for.
  const Row* RowAt(int index) const;

  RecordTable owned;
  const RecordTable* shared = nullptr;

 private:
  mutable Row row_;
  mutable std::vector<size_t> rowValues_;
  mutable int rowAt_ = -1;
};

// Pipeline names compare ASCII case-insensitively, a module-qualified name
// ("module.pipeline") by its last part too.
bool SamePipeline(std::string_view a, std::string_view b);

class RecordSets {
 public:
  RecordSets() = default;
  // Reads every source from its first record to its end. Throws
  // std::invalid_argument when two sets share a name, one set for every
  // pipeline comes with others, or a link names a set or field that is not there.
  explicit RecordSets(const std::vector<PipelineData>& data);

  // The set a pipeline name reads, -1 for none (an empty name reads none).
  int Find(std::string_view pipeline) const;

  bool Empty() const { return sets_.empty(); }
  bool Named() const { return !sets_.empty() && !sets_.front().name.empty(); }
  const RecordSet& operator[](int index) const { return sets_[static_cast<size_t>(index)]; }
  int Count() const { return static_cast<int>(sets_.size()); }

  // The records of set `index` that match its master's record `masterRow`
  // (every record when it is not linked or `masterRow` is null).
  std::vector<int> Matching(int index, const Row* masterRow) const;

 private:
  std::vector<RecordSet> sets_;
};

}  // namespace engine
