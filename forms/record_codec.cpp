/*
 * Turns a row of field values into a compact byte string and back. EncodeRecord writes, for each
 * non-null stored field, its index as a varint followed by its value. DecodeRecord reads such
 * pairs until the bytes run out, so both must be given the same codings in the same order.
 */
#include "forms/record_codec.h"

#include <cstring>

namespace forms {
namespace {

// Reads a little-endian base-128 varint at pos and advances pos past it; bytes 0xAC 0x02 give 0x2C
// + (2 << 7) = 300. At the end of the input it stops with what it has read so far.
uint64_t GetVarint(std::string_view in, size_t& pos) {
  uint64_t v = 0;
  for (int shift = 0; pos < in.size(); shift += 7) {
    const uint8_t b = static_cast<uint8_t>(in[pos++]);
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  return v;
}

// Maps signed to unsigned so that small magnitudes stay short: 0, -1, 1, -2 become 0, 1, 2, 3.
// UnZigZag reverses it.
uint64_t ZigZag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t UnZigZag(uint64_t v) {
  return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

}  // namespace

void EncodeRecord(std::span<const FieldCoding> codings, std::span<const RecordValue> values,
                  std::string& out) {
  // Room for the worst case first, then raw writes: appending byte by byte
  // costs more than the encoding itself.
  size_t bound = 0;
  // The index varint and a value or length varint take at most 10 bytes each, and a double takes
  // 8, so 20 plus the text length bounds any value.
  for (const RecordValue& v : values)
    if (!v.null) bound += 20 + v.s.size();
  out.resize(bound);
  char* o = out.data();
  auto varint = [&o](uint64_t v) {
    while (v >= 0x80) {
      *o++ = static_cast<char>(v | 0x80);
      v >>= 7;
    }
    *o++ = static_cast<char>(v);
  };
  for (size_t i = 0; i < values.size(); ++i) {
    const RecordValue& v = values[i];
    if (v.null || codings[i] == FieldCoding::kNotStored) continue;
    varint(i);
    switch (codings[i]) {
      case FieldCoding::kBytes:
        varint(v.s.size());
        std::memcpy(o, v.s.data(), v.s.size());
        o += v.s.size();
        break;
      case FieldCoding::kDouble:
        std::memcpy(o, &v.d, 8);
        o += 8;
        break;
      default:
        varint(ZigZag(v.i));
        break;
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
}

void DecodeRecord(std::span<const FieldCoding> codings, std::string_view record,
                  std::span<RecordValue> values) {
  // Every value is reset first, so fields absent from the record read as null with zeroed members.
  for (RecordValue& v : values) {
    v.null = true;
    v.i = 0;
    v.d = 0;
    v.s.clear();
  }
  size_t pos = 0;
  while (pos < record.size()) {
    const size_t i = GetVarint(record, pos);
    RecordValue& v = values[i];
    v.null = false;
    switch (codings[i]) {
      case FieldCoding::kBytes: {
        const size_t n = GetVarint(record, pos);
        v.s.assign(record.substr(pos, n));
        pos += n;
        break;
      }
      case FieldCoding::kDouble:
        std::memcpy(&v.d, record.data() + pos, 8);
        pos += 8;
        break;
      default:
        v.i = UnZigZag(GetVarint(record, pos));
        break;
    }
  }
}

}  // namespace forms
