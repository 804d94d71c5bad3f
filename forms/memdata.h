// An in-memory dataset with typed persistent fields and calculated fields:
// records are inserted before the current one (or kept sorted on one text
// field), stored compactly, and decoded into one current-record buffer when
// fetched. The calculated-field handler runs after every assignment while a
// record is inserted and again at every fetch.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "forms/mem_field.h"
#include "forms/record_codec.h"
#include "forms/record_store.h"
#include "platform/errors.h"
#include "platform/variant.h"

namespace forms {

enum class DataSetState { kInactive, kBrowse, kInsert, kCalcFields };

class MemDataset {
 public:
  using CalcHandler = std::function<void(MemDataset&)>;

  MemDataset(std::string name, std::vector<FieldDef> fields);
  ~MemDataset();
  MemDataset(const MemDataset&) = delete;
  MemDataset& operator=(const MemDataset&) = delete;

  const std::string& Name() const { return name_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  MemField& Field(int index) { return *fields_[index]; }
  const MemField& Field(int index) const { return *fields_[index]; }
  MemField* FindField(std::string_view name);    // case ignored; nullptr when none
  MemField& FieldByName(std::string_view name);  // raises "<Name>: Field 'x' not found"

  // The handler computes the calculated fields of the current record. One
  // whose only effect is on those fields may run when they are read instead
  // of after every assignment: the values are the same.
  CalcHandler OnCalcFields;
  // Asked each time: whether the handler does more than compute the fields.
  std::function<bool()> calcHasSideEffects;

  // Keeps the records in ascending order of a text field, comparing bytes with
  // only a..z folded to upper case; records with equal keys keep insertion order.
  void SetSortedField(std::string_view name);
  const std::string& SortedField() const { return sortedField_; }

  bool Active() const { return state_ != DataSetState::kInactive; }
  DataSetState State() const { return state_; }
  void Open();
  void Close();  // drops the records

  void Insert();  // a new empty record before the current one
  void Post();
  void Cancel();

  int RecordCount() const { return static_cast<int>(order_.size()); }
  int RecNo() const { return current_; }  // 0-based; -1 when empty
  void First();
  void Last();
  void Next();
  void Prior();
  void MoveTo(int index);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }

  size_t StoredBytes() const;  // the records as stored, for memory accounting

 private:
  friend class MemField;
  using Value = RecordValue;

  void CheckActive() const;
  Value& Slot(int index) { return buffer_[index]; }
  const Value& Read(int index) const;
  void Modified(int index);
  void RunCalc();
  void Fetch();
  void ResetBuffer();
  void Decode(std::string_view record) { DecodeRecord(codings_, record, buffer_); }
  void EnsureSorted();

  std::string name_;
  std::vector<std::unique_ptr<MemField>> fields_;
  // Field names without regard to case, looked up without building a new text.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const;
  };
  struct NameEq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::unordered_map<std::string, int, NameHash, NameEq> byName_;  // name → first index
  std::string sortedField_;
  int sortedIndex_ = -1;
  bool sortDirty_ = false;

  DataSetState state_ = DataSetState::kInactive;
  std::vector<FieldCoding> codings_;  // per field, how its value is stored
  RecordStore store_;                 // the records by id, encoded
  std::string encodeScratch_;
  std::deque<uint32_t> order_;  // record ids in dataset order
  int current_ = -1;
  uint32_t currentId_ = UINT32_MAX;  // sorted mode: the record to find again after sorting
  int insertAt_ = 0;
  bool eof_ = true, bof_ = true;
  std::vector<Value> buffer_;  // the current record, decoded
  bool calcDirty_ = false;
  bool inCalc_ = false;
};

}  // namespace forms
