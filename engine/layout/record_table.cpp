/*
 * Stores records compactly in one byte string, with starts_ holding each record's offset. Each
 * non-null field is written as a varint field index, a tag byte and its value. Value scans one
 * record for one field. Read decodes a whole record into a row that is reused between calls.
 */
#include "engine/layout/record_table.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

enum Tag : uint8_t { kString, kInteger, kNumber, kFalse, kTrue, kDate };

// Seven bits per byte, low bits first, with the high bit set on every byte but the last: 300 is
// written as 0xAC 0x02.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

uint64_t GetVarint(const char*& p) {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<uint8_t>(*p++);
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (b < 0x80) return v;
  }
}

template <class T>
void PutRaw(std::string& out, T v) {
  // The value's bytes as the machine holds them: 8 for int64 and double, which Skip assumes.
  char raw[sizeof(T)];
  std::memcpy(raw, &v, sizeof(T));
  out.append(raw, sizeof(T));
}

template <class T>
T GetRaw(const char*& p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  p += sizeof(T);
  return v;
}

// The value at p (after its field index), p moved past it.
FieldValue Decode(const char*& p) {
  // An unknown tag gives null.
  switch (static_cast<Tag>(*p++)) {
    case kString: {
      const size_t n = static_cast<size_t>(GetVarint(p));
      std::string s(p, n);
      p += n;
      return s;
    }
    case kInteger:
      return GetRaw<int64_t>(p);
    case kNumber:
      return GetRaw<double>(p);
    case kFalse:
      return false;
    case kTrue:
      return true;
    case kDate:
      return DateTime{GetRaw<double>(p)};
  }
  return {};
}

void Skip(const char*& p) {
  switch (static_cast<Tag>(*p++)) {
    case kString:
      p += GetVarint(p);
      break;
    case kInteger:
    case kNumber:
    case kDate:
      p += 8;
      break;
    case kFalse:
    case kTrue:
      break;
  }
}

}  // namespace

void RecordTable::Append(size_t field, const FieldValue& value) {
  // Nulls are not stored; a field with nothing stored reads back as null.
  if (std::holds_alternative<std::monostate>(value)) return;
  PutVarint(bytes_, field);
  if (const auto* s = std::get_if<std::string>(&value)) {
    bytes_ += static_cast<char>(kString);
    PutVarint(bytes_, s->size());
    bytes_ += *s;
  } else if (const auto* i = std::get_if<int64_t>(&value)) {
    bytes_ += static_cast<char>(kInteger);
    PutRaw(bytes_, *i);
  } else if (const auto* d = std::get_if<double>(&value)) {
    bytes_ += static_cast<char>(kNumber);
    PutRaw(bytes_, *d);
  } else if (const auto* b = std::get_if<bool>(&value)) {
    bytes_ += static_cast<char>(*b ? kTrue : kFalse);
  } else if (const auto* t = std::get_if<DateTime>(&value)) {
    bytes_ += static_cast<char>(kDate);
    PutRaw(bytes_, t->value);
  }
}

void RecordTable::Add(std::vector<std::pair<size_t, FieldValue>>& values) {
  starts_.push_back(bytes_.size());
  // The stable sort keeps equal indices in their given order, so the last one is written, and it
  // leaves fields ascending, which Value relies on to stop early.
  std::stable_sort(values.begin(), values.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t k = 0; k < values.size(); ++k) {
    // Indices past the field count are dropped; since they are sorted, every later one is too.
    if (values[k].first >= fieldCount_) break;
    if (k + 1 < values.size() && values[k + 1].first == values[k].first) continue;  // the last wins
    Append(values[k].first, values[k].second);
  }
}

void RecordTable::AddCurrent(const RecordSource& source) {
  starts_.push_back(bytes_.size());
  // Every field in index order; Append skips the nulls.
  for (size_t i = 0; i < fieldCount_; ++i) Append(i, source.Value(static_cast<int>(i)));
}

void RecordTable::AddAll(RecordSource& source) {
  // Stops when First or Next reports no record, or at Eof.
  for (bool ok = source.First(); ok && !source.Eof(); ok = source.Next()) AddCurrent(source);
}

template <class Visit>
void RecordTable::ForEach(size_t record, Visit&& visit) const {
  if (record >= starts_.size()) return;
  const char* p = bytes_.data() + starts_[record];
  // A record ends where the next one starts, and the last ends at the end of the bytes. An index
  // past the records visits nothing.
  const char* end = bytes_.data() + (record + 1 < starts_.size() ? starts_[record + 1] : bytes_.size());
  while (p < end) {
    const size_t field = static_cast<size_t>(GetVarint(p));
    if (!visit(field, p)) return;
  }
}

FieldValue RecordTable::Value(size_t record, size_t field) const {
  FieldValue out;
  ForEach(record, [&](size_t f, const char*& p) {
    if (f == field) {
      out = Decode(p);
      return false;
    }
    Skip(p);
    // The scan stops once it has passed `field`, and an absent field leaves the result null.
    return f < field;  // fields are stored in order
  });
  return out;
}

void RecordTable::Read(size_t record, std::vector<FieldValue>& row, std::vector<size_t>& set) const {
  // The whole row is reset only when its size differs. Otherwise only the fields the previous
  // record set, listed in `set`, are cleared: after a record with fields 0 and 3, reading one with
  // only field 0 clears field 3 first.
  if (row.size() != fieldCount_) {
    row.assign(fieldCount_, FieldValue{});
    set.clear();
  }
  for (size_t f : set) row[f] = FieldValue{};
  set.clear();
  ForEach(record, [&](size_t f, const char*& p) {
    row[f] = Decode(p);
    set.push_back(f);
    return true;
  });
}

}  // namespace engine
