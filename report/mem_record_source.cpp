/*
 * Lets the engine read the memory dataset as a record source. The constructor records each field's
 * name, converted from Windows-1250 to UTF-8, with its type mapped to an engine kind. The cursor
 * calls pass straight to the dataset and report whether a record is current. Value converts one
 * field of the current record to the engine value for its type.
 */
#include "report/mem_record_source.h"

#include "platform/win1250.h"

namespace report {
namespace {

engine::FieldKind KindOf(forms::FieldType type) {
  switch (type) {
    case forms::FieldType::kText:
      return engine::FieldKind::kText;
    case forms::FieldType::kInt16:
    case forms::FieldType::kInt32:
      return engine::FieldKind::kInteger;
    case forms::FieldType::kCurrency:
      return engine::FieldKind::kCurrency;
    case forms::FieldType::kFloat:
      return engine::FieldKind::kFloat;
    case forms::FieldType::kDate:
      return engine::FieldKind::kDate;
    case forms::FieldType::kDateTime:
      return engine::FieldKind::kDateTime;
    case forms::FieldType::kBoolean:
      return engine::FieldKind::kBoolean;
    case forms::FieldType::kBlob:
      return engine::FieldKind::kBlob;
  }
  // A type the switch does not name falls back to text.
  return engine::FieldKind::kText;
}

}  // namespace

MemRecordSource::MemRecordSource(forms::MemDataset& dataset) : dataset_(dataset) {
  for (int i = 0; i < dataset.FieldCount(); ++i) {
    const forms::MemField& f = dataset.Field(i);
    // The list is built once, so entry i describes dataset field i for as long as the dataset's
    // fields stay as they are.
    fields_.push_back({platform::Win1250ToUtf8(f.FieldName()), KindOf(f.DataType())});
  }
}

bool MemRecordSource::First() {
  dataset_.First();
  return !dataset_.Eof();
}

bool MemRecordSource::Next() {
  dataset_.Next();
  return !dataset_.Eof();
}

engine::FieldValue MemRecordSource::Value(int index) const {
  // Past the last record, for an index out of range, or for a null field the result is the empty
  // value.
  if (dataset_.Eof() || index < 0 || index >= dataset_.FieldCount()) return {};
  const forms::MemField& f = dataset_.Field(index);
  if (f.IsNull()) return {};
  switch (f.DataType()) {
    case forms::FieldType::kText:
    case forms::FieldType::kBlob:
      // Blob contents are converted from Windows-1250 to UTF-8 in the same way as text.
      return platform::Win1250ToUtf8(f.TextView());
    case forms::FieldType::kInt16:
    case forms::FieldType::kInt32:
      return static_cast<int64_t>(f.AsInteger());
    case forms::FieldType::kCurrency:
    case forms::FieldType::kFloat:
      return f.AsFloat();
    case forms::FieldType::kDate:
    case forms::FieldType::kDateTime:
      // Date and date-time fields both become the engine's DateTime.
      return engine::DateTime{f.AsDateTime()};
    case forms::FieldType::kBoolean:
      return f.AsBoolean();
  }
  return {};
}

}  // namespace report
