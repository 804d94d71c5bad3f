// One field of an in-memory dataset: its definition, and the typed reads and
// writes of the dataset's current record through it (the conversions of the
// payroll system's fields, under the regional settings).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/variant.h"

namespace forms {

enum class FieldType {
  kText,
  kInt16,
  kInt32,
  kCurrency,
  kFloat,
  kDate,
  kDateTime,
  kBoolean,
  kBlob
};
const char* FieldTypeName(FieldType type);  // text, int16, ..., blob

struct FieldDef {
  std::string name;
  FieldType type;
  int size = 0;  // text fields; 0 means the default 20
  bool calculated = false;
  int displayWidth = 0;
};

// The dataset's errors: "M_VP: Field 'X' not found" and the like.
class EDatabaseError : public platform::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EDatabaseError"; }
};

class MemDataset;

// One field of a dataset; reads and writes the dataset's current record.
class MemField {
 public:
  const std::string& FieldName() const { return def_.name; }
  FieldType DataType() const { return def_.type; }
  int Size() const { return def_.size; }
  bool Calculated() const { return def_.calculated; }
  int DisplayWidth() const { return def_.displayWidth; }
  int Index() const { return index_; }

  bool IsNull() const;
  // Text form: as stored; decimal digits; the shortest decimal with at most 15
  // significant digits and the regional separator; the regional date formats;
  // "True"/"False". Null gives the empty text.
  std::string AsString() const;
  // A text or blob field's stored bytes, valid until the record changes.
  std::string_view TextView() const;
  int32_t AsInteger() const;
  int64_t AsCurrency() const;  // ten-thousandths
  double AsFloat() const;
  bool AsBoolean() const;
  double AsDateTime() const;

  // Converts the text to the field's type under the regional settings; an
  // empty text clears the field; a text that does not convert raises
  // EConvertError and leaves the field as it was; a long text is cut to Size.
  void SetAsString(std::string_view text);
  void SetAsInteger(int64_t value);
  void SetAsCurrency(int64_t tenThousandths);
  void SetAsFloat(double value);
  void SetAsBoolean(bool value);
  void SetAsDateTime(double value);
  void SetAsVariant(const platform::Variant& value);
  void Clear();

 private:
  friend class MemDataset;
  void PutNumber(int64_t i, double d);  // stores a non-null number and tells the dataset
  MemField(MemDataset* ds, FieldDef def, int index)
      : ds_(ds), def_(std::move(def)), index_(index) {}
  MemDataset* ds_;
  FieldDef def_;
  int index_;
};

}  // namespace forms
