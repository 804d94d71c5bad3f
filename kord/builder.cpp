/*
 * Builds a Kord data file and memo file in memory, laid out as the reader expects. Begin starts a
 * zeroed record, and SetText and SetNumber encode values at each field's offset. End appends the
 * record, and DataFile puts the record count and record length in front. AddMemo returns the memo
 * offset that SetNumber stores in a T field.
 */
#include "kord/builder.h"

#include <cmath>
#include <cstring>

#include "kord/errors.h"
#include "kord/format.h"
#include "kord/little_endian.h"

namespace kord {

// Inverts the reader's RecodeChar. ASCII passes through, other bytes are found by trying each of
// 0x80 to 0xFF with the first match winning, and a character with no source byte becomes '?'.
unsigned char EncodeChar(TCodingType mode, unsigned char c) {
  if (c < 0x80) return c;
  for (int d = 0x80; d < 0x100; ++d)
    if (RecodeChar(mode, static_cast<unsigned char>(d)) == c) return static_cast<unsigned char>(d);
  return '?';
}

RecordBuilder::RecordBuilder(const TKordTable& table) : table_(table) {}

const TKordField& RecordBuilder::Field(std::string_view name) const {
  const TKordField* f = table_.FieldByName(name);
  if (!f) throw EKordTableError(table_.Name() + ": no field " + std::string(name));
  return *f;
}

void RecordBuilder::Begin(bool live) {
  record_.assign(static_cast<size_t>(table_.DefinitionLength()), 0);
  // Indexed tables reserve the first byte as a flag: kLiveFlag for a live record and 1 otherwise.
  if (table_.Indexed() && !record_.empty()) record_[0] = live ? kLiveFlag : 1;
  // An empty scrambled text is stored as scrambled zeros.
  for (int i = 0; i < table_.Fields().Count(); ++i) {
    const TKordField* f = table_.Fields().Fields(i);
    // The reader ends a scrambled text at the first mask byte, so these mask bytes read back as an
    // empty text.
    if (f->FieldType() == TKordFieldType::ftString && static_cast<const TKordFieldA*>(f)->Scrambled())
      std::memset(record_.data() + f->Offset(), kScrambleMask, f->DataSize());
  }
}

void RecordBuilder::SetText(std::string_view name, std::string_view text) {
  const TKordField& f = Field(name);
  uint8_t* at = record_.data() + f.Offset();
  if (f.FieldType() == TKordFieldType::ftString) {
    const auto& a = static_cast<const TKordFieldA&>(f);
    const size_t n = std::min<size_t>(text.size(), a.Size());
    for (size_t i = 0; i < a.Size(); ++i) {
      // Text longer than the field is cut, and the rest of the field is padded with zeros, which
      // become mask bytes when scrambled.
      uint8_t c = i < n ? EncodeChar(table_.EncodeMode(), static_cast<uint8_t>(text[i])) : 0;
      at[i] = a.Scrambled() ? c ^ kScrambleMask : c;
    }
  } else if (f.FieldType() == TKordFieldType::ftNumberString) {
    const auto& nf = static_cast<const TKordFieldN&>(f);
    std::memset(at, 0, nf.DataSize());
    // Digits right-aligned with leading zeros, as the payroll system writes them.
    std::string digits(text);
    // Packed decimal, two digits a byte, high nibble first. With 5 digits in 3 bytes, "42" becomes
    // "00042" and then bytes 00 04 20; digits beyond twice the byte size are dropped.
    if (digits.size() < nf.Digits()) digits.insert(0, nf.Digits() - digits.size(), '0');
    for (size_t i = 0; i < digits.size() && i < size_t{nf.DataSize()} * 2; ++i) {
      const uint8_t digit = static_cast<uint8_t>((digits[i] - '0') & 0x0F);
      at[i / 2] |= i % 2 == 0 ? static_cast<uint8_t>(digit << 4) : digit;
    }
  } else {
    throw EKordTableError(table_.Name() + ": not a text field " + std::string(name));
  }
}

void RecordBuilder::SetNumber(std::string_view name, double value) {
  const TKordField& f = Field(name);
  uint8_t* at = record_.data() + f.Offset();
  switch (f.FieldType()) {
    case TKordFieldType::ftFormatedFloat: {
      const auto& ff = static_cast<const TKordFieldF&>(f);
      // Scaled to an integer and stored big-endian in DataSize bytes: 12.34 with 2 decimals in 3
      // bytes becomes 1234, stored as bytes 00 04 D2.
      const int64_t scaled = std::llround(value * std::pow(10.0, ff.DecDigits()));
      for (int i = 0; i < ff.DataSize(); ++i)
        at[i] =
            static_cast<uint8_t>(static_cast<uint64_t>(scaled) >> (8 * (ff.DataSize() - 1 - i)));
      break;
    }
    case TKordFieldType::ftFloat:
      EncodeReal48(value, at);
      break;
    case TKordFieldType::ftDateTime: {
      // The reader's day-number rule, backwards.
      const double t = std::trunc(value);
      // A negative value keeps its day part shifted by kDateDelta and adds the size of its
      // fraction, so the stored time of day is positive.
      EncodeReal48(value >= 0 ? value + kDateDelta : (t + kDateDelta) - (value - t), at);
      break;
    }
    case TKordFieldType::ftBoolean:
      at[0] = static_cast<uint8_t>(value);
      break;
    case TKordFieldType::ftMemo: {
      // A memo field holds the offset returned by AddMemo as a little-endian 32-bit number.
      le::PutI32(at, static_cast<int32_t>(value));
      break;
    }
    default:
      throw EKordTableError(table_.Name() + ": not a number field " + std::string(name));
  }
}

void RecordBuilder::End() {
  records_.append(reinterpret_cast<const char*>(record_.data()), record_.size());
  ++count_;
}

std::string RecordBuilder::DataFile() const {
  uint8_t header[kHeaderSize];
  le::PutI32(header + kHeaderCountOffset, count_);
  le::PutU16(header + kHeaderLengthOffset, static_cast<uint16_t>(table_.DefinitionLength()));
  return std::string(reinterpret_cast<const char*>(header), kHeaderSize) + records_;
}

int32_t RecordBuilder::AddMemo(std::string_view text, bool scrambled) {
  const int32_t pos = static_cast<int32_t>(memo_.size());
  // Each memo is a 16-bit little-endian length followed by at most 65535 recoded bytes, each
  // masked when scrambled.
  const size_t n = std::min<size_t>(text.size(), 0xFFFF);
  uint8_t length[kMemoLengthSize];
  le::PutU16(length, static_cast<uint16_t>(n));
  memo_.append(reinterpret_cast<const char*>(length), kMemoLengthSize);
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = EncodeChar(table_.EncodeMode(), static_cast<uint8_t>(text[i]));
    if (scrambled) c ^= kScrambleMask;
    memo_ += static_cast<char>(c);
  }
  return pos;
}

}  // namespace kord
