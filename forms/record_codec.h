// The compact form in which a memory dataset keeps its records: per non-null
// stored field its index, then its value (texts and blobs by length and
// bytes, doubles as eight bytes, every other type as a zigzag varint). Null
// and calculated fields take no bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace forms {

// One field's value in the current-record buffer.
struct RecordValue {
  bool null = true;
  int64_t i = 0;  // integers, currency, Booleans
  double d = 0;   // float, date, date-time
  std::string s;  // text, blob
};

// How a field is coded; kNotStored for calculated fields.
enum class FieldCoding : uint8_t { kNotStored, kBytes, kDouble, kInteger };

// `out` becomes the record of `values`, one coding per value.
void EncodeRecord(std::span<const FieldCoding> codings, std::span<const RecordValue> values,
                  std::string& out);

// `values` become the record's values; the fields it does not hold become
// null. The record must come from EncodeRecord with the same codings.
void DecodeRecord(std::span<const FieldCoding> codings, std::string_view record,
                  std::span<RecordValue> values);

}  // namespace forms
