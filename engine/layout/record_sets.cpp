/*
 * Builds the in-memory record sets of one print from the caller's pipelines. It answers which set
 * a pipeline name reads and which detail records match a master's record. The constructor checks
 * and stores every non-null source first, then resolves links in a second pass, so a master may
 * come after its detail. RowAt decodes one record at a time into a row cached on its set.
 */
#include "engine/layout/record_sets.h"

#include <stdexcept>

#include "engine/layout/calculations.h"
#include "platform/ascii.h"

namespace engine {
namespace {

std::string_view LastPart(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// Key fields of two files need not share a type: 7 links to 7.0.
bool SameKey(const FieldValue& a, const FieldValue& b) {
  // Equal values of any kind match; otherwise both must give the same number, so an integer 7
  // matches a double 7.0.
  if (a == b) return true;
  const std::optional<double> x = NumericValue(a), y = NumericValue(b);
  return x && y && *x == *y;
}

}  // namespace

bool SamePipeline(std::string_view a, std::string_view b) {
  // So "module.Orders" and "orders" name the same pipeline.
  return platform::SameAscii(a, b) || platform::SameAscii(LastPart(a), LastPart(b));
}

const Row* RecordSet::RowAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= Size()) return nullptr;
  // Only a new index decodes again, and it reuses the row, so a row returned earlier changes with
  // it.
  if (rowAt_ != index) {
    Records().Read(static_cast<size_t>(index), row_, rowValues_);
    rowAt_ = index;
  }
  return &row_;
}

RecordSets::RecordSets(const std::vector<PipelineData>& data) {
  for (const PipelineData& d : data) {
    if (!d.source) continue;
    // Either every set is named, or there is one unnamed set.
    if (d.pipeline.empty() != data.front().pipeline.empty() || (d.pipeline.empty() && !sets_.empty()))
      throw std::invalid_argument(
          "one record set for every pipeline cannot come with other record sets");
    if (!d.pipeline.empty() && Find(d.pipeline) >= 0)
      throw std::invalid_argument("two record sets for the pipeline " + d.pipeline);
    RecordSet set;
    set.name = d.pipeline;
    set.fields = d.source->Fields();
    set.shared = d.source->Table();
    // The source's own table is read in place only when its field count agrees with Fields();
    // otherwise the records are copied through the source's cursor.
    if (!set.shared || set.shared->FieldCount() != set.fields.size()) {
      set.shared = nullptr;
      set.owned = RecordTable(set.fields.size());
      set.owned.AddAll(*d.source);
    }
    sets_.push_back(std::move(set));
  }
  size_t at = 0;
  for (const PipelineData& d : data) {
    if (!d.source) continue;
    // `at` follows sets_ because both loops skip the same null sources.
    RecordSet& set = sets_[at++];
    if (d.link.master.empty()) continue;
    const std::string where = "the link of " + d.pipeline + " to " + d.link.master;
    set.master = Find(d.link.master);
    if (set.master < 0) throw std::invalid_argument(where + ": no record set " + d.link.master);
    // Compares addresses: the master found is this very set.
    if (&sets_[static_cast<size_t>(set.master)] == &set)
      throw std::invalid_argument(where + ": a set cannot be its own master");
    if (d.link.fields.empty()) throw std::invalid_argument(where + ": no fields to link by");
    const RecordSet& master = sets_[static_cast<size_t>(set.master)];
    for (const auto& [masterField, field] : d.link.fields) {
      const int m = FieldIndex(master.fields, masterField), f = FieldIndex(set.fields, field);
      if (m < 0) throw std::invalid_argument(where + ": " + master.name + " has no field " + masterField);
      if (f < 0) throw std::invalid_argument(where + ": " + set.name + " has no field " + field);
      set.link.emplace_back(m, f);
    }
  }
}

int RecordSets::Find(std::string_view pipeline) const {
  if (pipeline.empty() || sets_.empty()) return -1;
  // The one unnamed set serves every non-empty name.
  if (!Named()) return 0;
  // An exact name wins before a match by last part.
  for (size_t i = 0; i < sets_.size(); ++i)
    if (platform::SameAscii(sets_[i].name, pipeline)) return static_cast<int>(i);
  for (size_t i = 0; i < sets_.size(); ++i)
    if (SamePipeline(sets_[i].name, pipeline)) return static_cast<int>(i);
  return -1;
}

std::vector<int> RecordSets::Matching(int index, const Row* masterRow) const {
  const RecordSet& set = sets_[static_cast<size_t>(index)];
  std::vector<int> out;
  out.reserve(set.Size());
  // Every record is tested against every link pair, and all pairs must match.
  for (size_t r = 0; r < set.Size(); ++r) {
    bool match = true;
    if (set.master >= 0 && masterRow)
      for (const auto& [m, f] : set.link)
        if (!SameKey((*masterRow)[static_cast<size_t>(m)],
                     set.Records().Value(r, static_cast<size_t>(f)))) {
          match = false;
          break;
        }
    if (match) out.push_back(static_cast<int>(r));
  }
  return out;
}

}  // namespace engine
