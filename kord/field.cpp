/*
 * Field objects that decode one field of a Kord table's current record. Each one gets its raw
 * bytes from Bytes, which slices the table's record buffer at the field's offset, and decodes them
 * by type: scaled integers, 48-bit reals, fixed texts, packed digits, day numbers, flags and memo
 * links. The base class throws an abstract error for every conversion, and each type overrides
 * only the ones it supports. The decoding methods hand the text they produce to OnGetText when a
 * handler is set, and TKordFields owns the fields and finds them by name without regard to case.
 */
#include "kord/field.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kord/errors.h"
#include "kord/little_endian.h"
#include "kord/memo.h"
#include "kord/table.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/regional.h"
#include "platform/trim.h"
#include "platform/win1250.h"

namespace kord {
namespace {

using platform::Utf8ToWin1250;

[[noreturn]] void Abstract() {
  throw platform::EAbstractError("Abstract Error");
}

// Bytes an F field needs for n digits: the smallest b with 10^n - 1 <= 2^(8b-1) - 1.
uint16_t FSize(int n) {
  // Indexed by the total digit count, which SetDigits keeps within 1 to 18.
  static constexpr uint16_t kSizes[19] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8};
  return kSizes[n];
}

}  // namespace

// ---------------------------------------------------------------- TKordField

TKordField::TKordField(TKordTable* table, TKordFieldType type, std::string name, int64_t offset)
    : table_(table), type_(type), fieldName_(std::move(name)), offset_(offset) {}

TAlignment TKordField::Alignment() const {
  return type_ == TKordFieldType::ftFormatedFloat || type_ == TKordFieldType::ftFloat
             ? TAlignment::taRightJustify
             : TAlignment::taLeftJustify;
}

// Reached only when a subclass does not override the conversion, for example AsDate on a text
// field.
double TKordField::AsFloat() {
  Abstract();
}
std::string TKordField::AsString() {
  Abstract();
}
double TKordField::AsDate() {
  Abstract();
}
double TKordField::AsTime() {
  Abstract();
}
double TKordField::AsDateTime() {
  Abstract();
}
bool TKordField::AsBoolean() {
  Abstract();
}
platform::Variant TKordField::AsVariant() {
  Abstract();
}

const uint8_t* TKordField::Bytes() {
  // Reading needs an open data file, because the bytes come from the table's current record
  // buffer.
  if (!table_ || !table_->DataFileOpen())
    throw EKordTableError(name_ + Utf8ToWin1250(": tabulka není otevřena"));
  const std::vector<uint8_t>& record = table_->RecordBuffer();
  const size_t size = DataSize();
  // The returned pointer aims into that buffer, or into scratch_ below, so it holds only until the
  // record changes or this field is read again.
  if (offset_ >= 0 && static_cast<uint64_t>(offset_) + size <= record.size())
    return record.data() + offset_;
  // A field that does not fit the record (defined after the open) reads zeros
  // where the record has no bytes.
  scratch_.assign(size, 0);
  for (size_t i = 0; i < size; ++i) {
    const int64_t at = offset_ + static_cast<int64_t>(i);
    if (at >= 0 && static_cast<uint64_t>(at) < record.size()) scratch_[i] = record[at];
  }
  return scratch_.data();
}

void TKordField::FireGetText(const std::string& text) {
  if (OnGetText) OnGetText(*this, text);
}

// ------------------------------------------------------------------------ F

TKordFieldF::TKordFieldF(TKordTable* t, std::string name, int64_t offset)
    : TKordField(t, TKordFieldType::ftFormatedFloat, std::move(name), offset) {}

void TKordFieldF::SetDigits(int32_t intDigits, int32_t decDigits) {
  intDigits_ = intDigits;
  decDigits_ = decDigits;
  const int64_t n = int64_t{intDigits} + decDigits;
  if (n < 1 || n > 18) throw platform::Exception(Utf8ToWin1250("Vadná délka položky F"));
  size_ = FSize(static_cast<int>(n));
}

double TKordFieldF::AsFloat() {
  const double value = DecodeScaled(Bytes(), size_, decDigits_);
  // The text is formatted only when a handler will see it.
  if (OnGetText) FireGetText(platform::FloatToStrGeneral(value, 15));
  return value;
}

std::string TKordFieldF::AsString() {
  return platform::FloatToStrGeneral(AsFloat(), 15);
}
platform::Variant TKordFieldF::AsVariant() {
  return AsFloat();
}

// ------------------------------------------------------------------------ R

TKordFieldR::TKordFieldR(TKordTable* t, std::string name, int64_t offset)
    : TKordField(t, TKordFieldType::ftFloat, std::move(name), offset) {}

double TKordFieldR::AsFloat() {
  const double value = DecodeReal48(Bytes());
  if (OnGetText) FireGetText(platform::FloatToStrGeneral(value, 15));
  return value;
}

std::string TKordFieldR::AsString() {
  // This uses eleven digits, against fifteen in the handler text.
  return platform::FloatToStrGeneral(AsFloat(), 11);
}
platform::Variant TKordFieldR::AsVariant() {
  return AsFloat();
}

// ------------------------------------------------------------------------ A

TKordFieldA::TKordFieldA(TKordTable* t, std::string name, int64_t offset)
    : TKordField(t, TKordFieldType::ftString, std::move(name), offset) {}

std::string TKordFieldA::AsString() {
  const uint8_t* bytes = Bytes();
  // The text ends at the first 0 byte after descrambling: a stored mask byte
  // when scrambled, a stored 0 otherwise.
  const uint8_t end = scrambled_ ? kScrambleMask : 0;
  const void* stop = std::memchr(bytes, end, size_);
  const size_t length =
      stop ? static_cast<size_t>(static_cast<const uint8_t*>(stop) - bytes) : size_;
  std::string text(reinterpret_cast<const char*>(bytes), length);
  if (scrambled_)
    for (char& c : text) c = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleMask);
  // Texts are always re-coded; Encode governs memo texts only.
  const TCodingType mode = KordTable()->EncodeMode();
  for (char& c : text)
    if (static_cast<uint8_t>(c) >= 0x80)
      c = static_cast<char>(RecodeChar(mode, static_cast<uint8_t>(c)));
  FireGetText(text);
  // Trailing blanks are cut only after the handler has seen the full text.
  if (KordTable()->CutTrailSPC()) text.resize(platform::TrimRightView(text).size());
  return text;
}

platform::Variant TKordFieldA::AsVariant() {
  return AsString();
}

// ------------------------------------------------------------------------ N

TKordFieldN::TKordFieldN(TKordTable* t, std::string name, int64_t offset)
    : TKordField(t, TKordFieldType::ftNumberString, std::move(name), offset) {}

void TKordFieldN::SetDigits(uint16_t digits) {
  digits_ = digits;
  // Two digits a byte, rounded up: 5 digits take 3 bytes.
  size_ = static_cast<uint16_t>((digits + 1) / 2);
}

std::string TKordFieldN::AsString() {
  std::string text = DecodePackedDigits(Bytes(), size_, digits_);
  FireGetText(text);
  return text;
}

double TKordFieldN::AsFloat() {
  const std::string text = AsString();
  try {
    // A text that is not a whole number shows an error box and gives 0 rather than throwing.
    return platform::StrToInt(text);
  } catch (const platform::EConvertError&) {
    platform::ShowMessageBox(Utf8ToWin1250("Chyba při převodu položky N na číslo."), {},
                             platform::MessageKind::Error);
    return 0;
  }
}

platform::Variant TKordFieldN::AsVariant() {
  // The variant is the text, so leading zeros are kept.
  return AsString();
}

// ------------------------------------------------------------------------ D

TKordFieldD::TKordFieldD(TKordTable* t, std::string name, int64_t offset)
    : TKordField(t, TKordFieldType::ftDateTime, std::move(name), offset) {}

double TKordFieldD::AsFloat() {
  // The stored Real48 goes through DayNumberToDateTime before it is used or shown.
  const double value = DayNumberToDateTime(DecodeReal48(Bytes()));
  if (OnGetText) FireGetText(platform::FloatToStrGeneral(value, 15));
  return value;
}

std::string TKordFieldD::AsString() {
  return platform::DateTimeToStr(AsFloat());
}
double TKordFieldD::AsDate() {
  return std::trunc(AsFloat());
}
double TKordFieldD::AsTime() {
  const double v = AsFloat();
  // trunc goes toward zero, so -1.25 gives a date of -1 and a time of -0.25.
  return v - std::trunc(v);
}
double TKordFieldD::AsDateTime() {
  return AsFloat();
}
platform::Variant TKordFieldD::AsVariant() {
  return AsFloat();
}

// ------------------------------------------------------------------------ B

TKordFieldB::TKordFieldB(TKordTable* t, std::string name, int64_t offset)
    : TKordField(t, TKordFieldType::ftBoolean, std::move(name), offset) {}

double TKordFieldB::AsFloat() {
  const uint8_t b = Bytes()[0];
  // Any nonzero byte counts as true, yet AsFloat returns the byte itself, such as 2.
  FireGetText(b != 0 ? "True" : "False");
  return b;
}

std::string TKordFieldB::AsString() {
  return AsFloat() != 0 ? "True" : "False";
}
bool TKordFieldB::AsBoolean() {
  return AsFloat() != 0;
}
platform::Variant TKordFieldB::AsVariant() {
  return AsFloat() != 0;
}

// ------------------------------------------------------------------------ T

TKordFieldT::TKordFieldT(TKordTable* t, std::string name, int64_t offset)
    : TKordField(t, TKordFieldType::ftMemo, std::move(name), offset) {}

std::string TKordFieldT::Read(bool keepLineBreaks) {
  const uint8_t* b = Bytes();
  // The record holds a little-endian 32-bit position in the memo file; a position of 0, or no memo
  // file, gives an empty text.
  memoPosition_ = le::GetI32(b);
  std::string text;
  ByteSource* memo = KordTable()->MemoFile();
  bool looped = false;
  if (memoPosition_ != 0 && memo)
    text = ReadMemoText(*memo, memoPosition_, KordTable()->EncodeMode(), keepLineBreaks, scrambled_,
                        KordTable()->Encode(), &looped);
  // A looping link is reported once per field object, and later reads return the cut text
  // silently.
  if (looped && !loopReported_) {
    loopReported_ = true;
    platform::ShowMessageBox(Utf8ToWin1250("Text položky ") + FieldName() +
                                 Utf8ToWin1250(" je v souboru poznámek zacyklen; použit text "
                                               "do místa, kde se začíná opakovat."),
                             {}, platform::MessageKind::Information);
  }
  FireGetText(text);
  return text;
}

std::string TKordFieldT::AsString() {
  // AsString and AsVariant differ only in keepLineBreaks: false for AsString and true for
  // AsVariant.
  return Read(false);
}
platform::Variant TKordFieldT::AsVariant() {
  return Read(true);
}

// ---------------------------------------------------------------- TKordFields

TKordField* TKordFields::Fields(int index) const {
  // An empty list gives nullptr for any index, while a non-empty one throws on an index outside
  // it.
  if (items_.empty()) return nullptr;
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
  return items_[index].get();
}

int TKordFields::Add(std::unique_ptr<TKordField> field) {
  items_.push_back(std::move(field));
  return Count() - 1;
}

void TKordFields::Delete(int index) {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
  items_.erase(items_.begin() + index);
}

// Destroys the fields from the last to the first.
void TKordFields::Clear() {
  while (!items_.empty()) items_.pop_back();
}

TKordField* TKordFields::FindField(std::string_view name) const {
  // Returns the first match, compared by AnsiSameText without regard to case, or nullptr when no
  // field matches.
  for (const auto& f : items_)
    if (platform::AnsiSameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

}  // namespace kord
