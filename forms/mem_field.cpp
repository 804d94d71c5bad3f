/*
 * Implements a MemField's typed reads and writes against its dataset's current record. Each value
 * lives in a MemDataset::Value slot with four parts: a null flag, an integer part i (integers,
 * booleans, and currency in ten-thousandths), a double part d (floats and dates), and a text part
 * s. Reads go through MemDataset::Read, which may first run the calculated-field handler. Writes
 * go through Slot and then Modified, which raises unless the dataset is inserting. The setters
 * convert between types by delegating to one another, ending in PutNumber or a direct text store.
 */
#include "forms/mem_field.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "forms/memdata.h"
#include "platform/regional.h"
#include "platform/win1250.h"

namespace forms {
namespace {

using platform::EConvertError;

// Decimal text with the regional separator to ten-thousandths, rounding half
// away from zero; exponents go through a double.
std::optional<int64_t> ParseCurrency(std::string_view text, char sep) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  std::string_view t = text.substr(b, e - b);
  // Exponent forms go through TryStrToFloat. Beyond 9.2e14 the product with 10000 would leave the
  // int64 range of about 9.22e18, so such values fail instead.
  if (t.find_first_of("eE") != std::string_view::npos) {
    const auto d = platform::TryStrToFloat(t, sep);
    if (!d || std::fabs(*d) > 9.2e14) return std::nullopt;
    return std::llround(*d * 10000.0);
  }
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  uint64_t v = 0;
  // Checked before each multiply by ten, so v*10+9 stays below INT64_MAX and the later +1 and
  // negation stay in range.
  constexpr uint64_t kLimit = static_cast<uint64_t>(INT64_MAX) / 10 - 1;
  int decimals = 0;
  bool digits = false, seenSep = false;
  int roundDigit = -1;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      // Up to four decimals are accumulated, the fifth is kept only for rounding, and later ones
      // are ignored. Example with separator ',': "12,34567" gives v 123456 with roundDigit 7, so
      // the result is 123457. Rounding applies to the magnitude before the sign, which gives half
      // away from zero.
      if (!seenSep || decimals < 4) {
        if (v > kLimit) return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (seenSep) ++decimals;
      } else if (roundDigit < 0) {
        roundDigit = c - '0';
      }
    } else if (c == sep && !seenSep) {
      seenSep = true;
    } else {
      return std::nullopt;
    }
  }
  // A lone sign, a lone separator, or text that is empty after trimming fails here.
  if (!digits) return std::nullopt;
  // Pads to exactly four decimals, so "3" becomes 30000 and "3,5" becomes 35000.
  for (; decimals < 4; ++decimals) {
    if (v > kLimit) return std::nullopt;
    v *= 10;
  }
  if (roundDigit >= 5) ++v;
  return neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

// Divides back to units and prints at most 15 significant digits, so 123457 gives 12.3457 with the
// regional separator.
std::string CurrencyText(int64_t v) {
  return platform::FloatToStrGeneral(static_cast<double>(v) / 10000.0, 15);
}

}  // namespace

const char* FieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::kText:
      return "text";
    case FieldType::kInt16:
      return "int16";
    case FieldType::kInt32:
      return "int32";
    case FieldType::kCurrency:
      return "currency";
    case FieldType::kFloat:
      return "float";
    case FieldType::kDate:
      return "date";
    case FieldType::kDateTime:
      return "datetime";
    case FieldType::kBoolean:
      return "boolean";
    case FieldType::kBlob:
      return "blob";
  }
  return "?";
}

bool MemField::IsNull() const {
  return ds_->Read(index_).null;
}

std::string MemField::AsString() const {
  const auto& v = ds_->Read(index_);
  if (v.null) return {};
  switch (def_.type) {
    case FieldType::kText:
    case FieldType::kBlob:
      return v.s;
    case FieldType::kInt16:
    case FieldType::kInt32:
      return std::to_string(v.i);
    case FieldType::kCurrency:
      return CurrencyText(v.i);
    case FieldType::kFloat:
      return platform::FloatToStrGeneral(v.d, 15);
    case FieldType::kDate:
      return platform::DateToStr(v.d);
    case FieldType::kDateTime:
      return platform::DateTimeToStr(v.d);
    case FieldType::kBoolean:
      return v.i ? "True" : "False";
  }
  return {};
}

// Returns s even for numeric fields, where PutNumber has left it empty.
std::string_view MemField::TextView() const {
  return ds_->Read(index_).s;
}

// Currency and floating values are rounded half away from zero: a currency of 25000 (2.5) gives 3.
// Text and blob fields are parsed with StrToInt.
int32_t MemField::AsInteger() const {
  const auto& v = ds_->Read(index_);
  if (v.null) return 0;
  switch (def_.type) {
    case FieldType::kInt16:
    case FieldType::kInt32:
    case FieldType::kBoolean:
      return static_cast<int32_t>(v.i);
    case FieldType::kCurrency:
      return static_cast<int32_t>(std::llround(static_cast<double>(v.i) / 10000.0));
    case FieldType::kFloat:
    case FieldType::kDate:
    case FieldType::kDateTime:
      return static_cast<int32_t>(std::llround(v.d));
    default:
      return platform::StrToInt(v.s);
  }
}

// Integers and booleans scale by 10000, and floats and dates round to the nearest ten-thousandth.
// Text is parsed with the regional separator and raises EConvertError when it does not parse.
int64_t MemField::AsCurrency() const {
  const auto& v = ds_->Read(index_);
  if (v.null) return 0;
  switch (def_.type) {
    case FieldType::kCurrency:
      return v.i;
    case FieldType::kInt16:
    case FieldType::kInt32:
    case FieldType::kBoolean:
      return v.i * 10000;
    case FieldType::kFloat:
    case FieldType::kDate:
    case FieldType::kDateTime:
      return std::llround(v.d * 10000.0);
    default: {
      const auto c = ParseCurrency(v.s, platform::Regional().decimalSeparator);
      if (!c) throw EConvertError("'" + v.s + "' is not a valid floating point value");
      return *c;
    }
  }
}

double MemField::AsFloat() const {
  const auto& v = ds_->Read(index_);
  if (v.null) return 0;
  switch (def_.type) {
    case FieldType::kCurrency:
      return static_cast<double>(v.i) / 10000.0;
    case FieldType::kInt16:
    case FieldType::kInt32:
    case FieldType::kBoolean:
      return static_cast<double>(v.i);
    case FieldType::kFloat:
    case FieldType::kDate:
    case FieldType::kDateTime:
      return v.d;
    default: {
      const auto d = platform::TryStrToFloat(v.s, platform::Regional().decimalSeparator);
      if (!d) throw EConvertError("'" + v.s + "' is not a valid floating point value");
      return *d;
    }
  }
}

bool MemField::AsBoolean() const {
  const auto& v = ds_->Read(index_);
  if (v.null) return false;
  // Text counts as true only when it equals "True" without regard to case, so "1" or "yes" read as
  // false.
  if (def_.type == FieldType::kText) return platform::AnsiSameText(v.s, "True");
  return def_.type == FieldType::kFloat || def_.type == FieldType::kDate ||
                 def_.type == FieldType::kDateTime
             ? v.d != 0
             : v.i != 0;
}

double MemField::AsDateTime() const {
  const auto& v = ds_->Read(index_);
  if (v.null) return 0;
  if (def_.type == FieldType::kText) {
    const auto d = platform::TryStrToDateTime(v.s);
    if (!d) throw EConvertError("'" + v.s + "' is not a valid date and time");
    return *d;
  }
  // Every non-text type takes its AsFloat value, so a currency of 10000 reads as 1.0.
  return AsFloat();
}

void MemField::SetAsString(std::string_view text) {
  if (text.empty()) {
    Clear();
    return;
  }
  // fail always throws, so no conversion result is stored after a failed parse and the slot keeps
  // its old value.
  auto fail = [&](const char* what) -> void {
    throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
  };
  const char sep = platform::Regional().decimalSeparator;
  int64_t i = 0;
  double d = 0;
  switch (def_.type) {
    case FieldType::kText:
    case FieldType::kBlob: {
      // Blobs keep the whole text. Text fields are cut by bytes to their size, or to 20 when none
      // is declared.
      const size_t size = def_.type == FieldType::kBlob ? text.size()
                          : def_.size > 0               ? static_cast<size_t>(def_.size)
                                                        : 20;
      MemDataset::Value& v = ds_->Slot(index_);
      v.null = false;
      v.s.assign(text.substr(0, size));
      // Stored directly rather than through PutNumber, so i and d keep what they held.
      ds_->Modified(index_);
      return;
    }
    case FieldType::kInt16:
    case FieldType::kInt32: {
      const auto n = platform::TryStrToInt64(text);
      // Checked against the int32 range here so that the error is a conversion error. SetAsInteger
      // then checks int16 fields and raises ERangeError, for example for "40000".
      if (!n || *n < INT32_MIN || *n > INT32_MAX) fail("integer value");
      SetAsInteger(*n);
      return;
    }
    case FieldType::kCurrency: {
      const auto c = ParseCurrency(text, sep);
      if (!c) fail("floating point value");
      i = *c;
      break;
    }
    case FieldType::kFloat: {
      const auto f = platform::TryStrToFloat(text, sep);
      if (!f) fail("floating point value");
      d = *f;
      break;
    }
    case FieldType::kDate:
    case FieldType::kDateTime: {
      const auto f = platform::TryStrToDateTime(text);
      if (!f) fail("date");
      // Date fields drop the fraction, so 3.75 stores 3.0.
      d = def_.type == FieldType::kDate ? std::trunc(*f) : *f;
      break;
    }
    case FieldType::kBoolean: {
      // A beginning of "False" or "True", case ignored, as the platform's Boolean field takes it.
      auto prefixOf = [&](std::string_view word) {
        // A prefix match: "t", "TR" and "true" give 1, and "f" gives 0. An empty text never gets
        // here, because it cleared the field above.
        return text.size() <= word.size() &&
               platform::AnsiSameText(text, word.substr(0, text.size()));
      };
      if (prefixOf("False"))
        i = 0;
      else if (prefixOf("True"))
        i = 1;
      else
        throw EConvertError("'" + std::string(text) + "' is not a valid boolean value for field '" +
                            def_.name + "'");
      break;
    }
  }
  PutNumber(i, d);
}

// Clears s so a numeric field carries no old text. Modified comes last, so a handler run triggered
// by it sees the new value.
void MemField::PutNumber(int64_t i, double d) {
  MemDataset::Value& v = ds_->Slot(index_);
  v.null = false;
  v.i = i;
  v.d = d;
  v.s.clear();
  ds_->Modified(index_);
}

// Currency scales to ten-thousandths, booleans store 0 or 1, and floats and dates take the value
// as a double. Text and blob fields receive the decimal digits through SetAsString.
void MemField::SetAsInteger(int64_t value) {
  int64_t i = 0;
  double d = 0;
  switch (def_.type) {
    case FieldType::kInt16:
    case FieldType::kInt32: {
      const int64_t lo = def_.type == FieldType::kInt16 ? -32768 : INT32_MIN;
      const int64_t hi = def_.type == FieldType::kInt16 ? 32767 : INT32_MAX;
      if (value < lo || value > hi)
        throw platform::ERangeError(std::to_string(value) + " is not a valid value for field '" +
                                    def_.name + "'. The allowed range is " + std::to_string(lo) +
                                    " to " + std::to_string(hi));
      i = value;
      break;
    }
    case FieldType::kCurrency:
      i = value * 10000;
      break;
    case FieldType::kBoolean:
      i = value != 0;
      break;
    case FieldType::kFloat:
    case FieldType::kDate:
    case FieldType::kDateTime:
      d = static_cast<double>(value);
      break;
    default:
      SetAsString(std::to_string(value));
      return;
  }
  PutNumber(i, d);
}

// Any other field type receives the value in whole units through SetAsFloat.
void MemField::SetAsCurrency(int64_t tenThousandths) {
  if (def_.type != FieldType::kCurrency) {
    SetAsFloat(static_cast<double>(tenThousandths) / 10000.0);
    return;
  }
  PutNumber(tenThousandths, 0);
}

// Each numeric target rounds to its own unit: currency to the nearest ten-thousandth, and integers
// to the nearest whole, then range-checked. Booleans test for non-zero, and text fields get at
// most 15 significant digits.
void MemField::SetAsFloat(double value) {
  switch (def_.type) {
    case FieldType::kFloat:
    case FieldType::kDate:
    case FieldType::kDateTime: {
      PutNumber(0, def_.type == FieldType::kDate ? std::trunc(value) : value);
      return;
    }
    case FieldType::kCurrency:
      SetAsCurrency(std::llround(value * 10000.0));
      return;
    case FieldType::kInt16:
    case FieldType::kInt32:
      SetAsInteger(std::llround(value));
      return;
    case FieldType::kBoolean:
      SetAsBoolean(value != 0);
      return;
    default:
      SetAsString(platform::FloatToStrGeneral(value, 15));
      return;
  }
}

void MemField::SetAsBoolean(bool value) {
  if (def_.type != FieldType::kBoolean) {
    SetAsString(value ? "True" : "False");
    return;
  }
  PutNumber(value, 0);
}

// Dates share the float path, so a date field drops the time and a text field stores the number as
// text.
void MemField::SetAsDateTime(double value) {
  SetAsFloat(value);
}

// Only bool and double variants keep their type; any other variant is converted through its text
// form.
void MemField::SetAsVariant(const platform::Variant& value) {
  if (value.IsBool())
    SetAsBoolean(value.AsBool());
  else if (value.IsDouble())
    SetAsFloat(value.AsDouble());
  else
    SetAsString(value.AsString());
}

// Still calls Modified, so clearing outside insert mode raises like any other write.
void MemField::Clear() {
  MemDataset::Value& v = ds_->Slot(index_);
  v.null = true;
  v.i = 0;
  v.d = 0;
  v.s.clear();
  ds_->Modified(index_);
}

}  // namespace forms
