/*
 * Records are encoded into a RecordStore by id, order_ lists those ids in dataset order, and
 * buffer_ holds the single decoded current record that MemField reads and writes. Insert resets
 * the buffer, Post encodes it and places its id in order_, and navigation decodes the chosen
 * record back through Fetch. With a sorted field, Post only appends and flags the order, and
 * EnsureSorted reorders at the next navigation. The calculated-field handler runs at each fetch
 * and, while inserting, either at once or on the first read of a calculated field.
 */
#include "forms/memdata.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/win1250.h"

namespace forms {
namespace {

// Calculated fields are not stored; after each fetch their values come from the handler.
FieldCoding CodingOf(FieldType type, bool calculated) {
  if (calculated) return FieldCoding::kNotStored;
  switch (type) {
    case FieldType::kText:
    case FieldType::kBlob:
      return FieldCoding::kBytes;
    case FieldType::kFloat:
    case FieldType::kDate:
    case FieldType::kDateTime:
      return FieldCoding::kDouble;
    default:
      return FieldCoding::kInteger;
  }
}

// Bytes compared unsigned, only a..z folded.
bool SortKeyLess(const std::string& a, const std::string& b) {
  // Compares the common prefix first, then the shorter text sorts first: "ab" comes before "abc",
  // and "a" equals "A".
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = static_cast<uint8_t>(platform::AsciiUpper(a[i]));
    const uint8_t y = static_cast<uint8_t>(platform::AsciiUpper(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

}  // namespace

MemDataset::MemDataset(std::string name, std::vector<FieldDef> fields) : name_(std::move(name)) {
  for (size_t i = 0; i < fields.size(); ++i) {
    byName_.emplace(fields[i].name, static_cast<int>(i));
    fields_.push_back(
        std::unique_ptr<MemField>(new MemField(this, std::move(fields[i]), static_cast<int>(i))));
  }
  buffer_.resize(fields_.size());
  for (const auto& f : fields_) codings_.push_back(CodingOf(f->DataType(), f->Calculated()));
}

MemDataset::~MemDataset() = default;

size_t MemDataset::NameHash::operator()(std::string_view s) const {
  // Each byte is upper-cased before it is mixed in, so names that differ only in case hash alike
  // and can then match under NameEq.
  size_t h = 14695981039346656037ull;
  for (char c : s)
    h = (h ^ platform::AnsiUpperChar(static_cast<unsigned char>(c))) * 1099511628211ull;
  return h;
}

bool MemDataset::NameEq::operator()(std::string_view a, std::string_view b) const {
  return platform::AnsiSameText(a, b);
}

MemField* MemDataset::FindField(std::string_view name) {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : fields_[it->second].get();
}

MemField& MemDataset::FieldByName(std::string_view name) {
  MemField* f = FindField(name);
  if (!f) throw EDatabaseError(name_ + ": Field '" + std::string(name) + "' not found");
  return *f;
}

void MemDataset::SetSortedField(std::string_view name) {
  sortedField_ = std::string(name);
  // An empty or unknown name turns sorting off (index -1) but the name is still remembered.
  MemField* f = name.empty() ? nullptr : FindField(name);
  sortedIndex_ = f ? f->Index() : -1;
  sortDirty_ = true;
}

void MemDataset::CheckActive() const {
  if (state_ == DataSetState::kInactive)
    throw EDatabaseError(name_ + ": Cannot perform this operation on a closed dataset");
}

void MemDataset::Open() {
  if (Active()) return;
  state_ = DataSetState::kBrowse;
  current_ = -1;
  eof_ = bof_ = true;
  for (auto& v : buffer_) v = Value{};
}

void MemDataset::Close() {
  state_ = DataSetState::kInactive;
  store_.Clear();
  order_.clear();
  current_ = -1;
  for (auto& v : buffer_) v = Value{};
}

const MemDataset::Value& MemDataset::Read(int index) const {
  // A calculated field read while its handler run is pending runs the handler now. The const_cast
  // is needed because reads are const but the run refills the buffer.
  if (calcDirty_ && fields_[index]->Calculated()) const_cast<MemDataset*>(this)->RunCalc();
  return buffer_[index];
}

void MemDataset::Modified(int index) {
  // Writes made by the handler itself skip the mode check and do not start another run.
  if (inCalc_) return;
  if (state_ != DataSetState::kInsert) {
    throw EDatabaseError(name_ + ": Dataset not in edit or insert mode");
  }
  if (fields_[index]->Calculated()) return;
  if (!OnCalcFields) return;
  if (calcHasSideEffects && calcHasSideEffects())
    RunCalc();
  else
    calcDirty_ = true;
}

void MemDataset::RunCalc() {
  if (!OnCalcFields || inCalc_) {
    calcDirty_ = false;
    return;
  }
  // Calculated slots are reset before the handler runs, so values from the previous record never
  // show through.
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i]->Calculated()) buffer_[i] = Value{};
  inCalc_ = true;
  calcDirty_ = false;
  try {
    OnCalcFields(*this);
  } catch (...) {
    // Reset on an exception, so later writes are checked normally again.
    inCalc_ = false;
    throw;
  }
  inCalc_ = false;
}

void MemDataset::Insert() {
  CheckActive();
  if (state_ == DataSetState::kInsert) Post();
  // A sorted dataset places the record when it is next looked at.
  insertAt_ = current_ < 0 || sortedIndex_ >= 0 ? 0 : current_;
  ResetBuffer();
  state_ = DataSetState::kInsert;
  calcDirty_ = static_cast<bool>(OnCalcFields);
}

void MemDataset::ResetBuffer() {
  for (auto& v : buffer_) {
    v.null = true;
    v.i = 0;
    v.d = 0;
    v.s.clear();
  }
}

void MemDataset::Post() {
  if (state_ != DataSetState::kInsert) return;
  EncodeRecord(codings_, buffer_, encodeScratch_);
  const uint32_t id = store_.Add(encodeScratch_);
  if (sortedIndex_ >= 0) {
    // Sorted lazily: the run inserts many records before anyone looks.
    order_.push_back(id);
    sortDirty_ = true;
    current_ = static_cast<int>(order_.size()) - 1;
  } else {
    order_.insert(order_.begin() + insertAt_, id);
    current_ = insertAt_;
  }
  state_ = DataSetState::kBrowse;
  eof_ = bof_ = false;
  // The posted record is fetched again: its calculated fields once more (when
  // the handler does more than compute them; otherwise when they are read).
  if (calcHasSideEffects && calcHasSideEffects())
    RunCalc();
  else
    calcDirty_ = static_cast<bool>(OnCalcFields);
  // Remembered so that EnsureSorted can find the posted record's new position and keep it current.
  if (sortedIndex_ >= 0) currentId_ = id;
}

void MemDataset::Cancel() {
  if (state_ != DataSetState::kInsert) return;
  state_ = DataSetState::kBrowse;
  if (current_ >= 0) Fetch();
}

void MemDataset::EnsureSorted() {
  if (!sortDirty_ || sortedIndex_ < 0) return;
  sortDirty_ = false;
  // Keys are indexed by record id, so the vector is sized to all stored ids. Decoding each record
  // overwrites buffer_, which is why the current record is fetched again at the end.
  std::vector<std::string> keys(store_.Count());
  for (uint32_t id : order_) {
    Decode(store_.Get(id));
    keys[id] = buffer_[sortedIndex_].s;
  }
  std::vector<uint32_t> ids(order_.begin(), order_.end());
  std::stable_sort(ids.begin(), ids.end(),
                   [&](uint32_t a, uint32_t b) { return SortKeyLess(keys[a], keys[b]); });
  order_.assign(ids.begin(), ids.end());
  if (currentId_ != UINT32_MAX) {
    const auto it = std::find(order_.begin(), order_.end(), currentId_);
    current_ = it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
  }
  if (current_ >= 0) Fetch();
}

void MemDataset::Fetch() {
  Decode(store_.Get(order_[current_]));
  RunCalc();
}

void MemDataset::MoveTo(int index) {
  CheckActive();
  if (state_ == DataSetState::kInsert) Post();
  EnsureSorted();
  // Cleared so later sorts keep the index position instead of following a record.
  currentId_ = UINT32_MAX;
  if (order_.empty()) {
    current_ = -1;
    eof_ = bof_ = true;
    return;
  }
  // Out-of-range indexes are clamped: MoveTo(99) with 3 records lands on index 2.
  current_ = std::clamp(index, 0, RecordCount() - 1);
  Fetch();
}

void MemDataset::First() {
  MoveTo(0);
  bof_ = true;
  eof_ = order_.empty();
}

void MemDataset::Last() {
  MoveTo(RecordCount() - 1);
  eof_ = true;
  bof_ = order_.empty();
}

void MemDataset::Next() {
  CheckActive();
  // Post first: sorting decodes records into the buffer that holds the insert.
  if (state_ == DataSetState::kInsert) Post();
  EnsureSorted();
  // At the last record, Next only sets Eof and stays where it is.
  if (current_ + 1 >= RecordCount()) {
    eof_ = true;
    return;
  }
  MoveTo(current_ + 1);
  bof_ = false;
}

void MemDataset::Prior() {
  CheckActive();
  if (state_ == DataSetState::kInsert) Post();
  EnsureSorted();
  // At the first record, or with none, Prior only sets Bof.
  if (current_ <= 0) {
    bof_ = true;
    return;
  }
  MoveTo(current_ - 1);
  eof_ = false;
}

size_t MemDataset::StoredBytes() const {
  // Adds the id list's 4 bytes per record to the store's own byte count.
  return store_.Bytes() + order_.size() * sizeof(uint32_t);
}

}  // namespace forms
