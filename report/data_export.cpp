/*
 * Writes a dataset's records as JSON or CSV to a FILE, converting Windows-1250 names and texts to
 * UTF-8 and dates to ISO 8601 text. WriteRecords walks the dataset from First to Eof, one row per
 * record, through a RowWriter that hands each piece of text to Put. ExportJson frames those rows
 * with a hand-built head that describes the code, template and fields. Each export stops at the
 * first step that reports failure and ends with a flush, so a write error still in the buffer
 * shows in its result.
 */
#include "report/data_export.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/regional.h"
#include "platform/win1250.h"
#include "report/row_writer.h"

namespace report {
namespace {

using forms::FieldType;
using platform::Win1250ToUtf8;

bool Put(FILE* out, std::string_view s) {
  // True only when fwrite took every byte.
  return std::fwrite(s.data(), 1, s.size(), out) == s.size();
}

void WriteValue(const forms::MemField& f, RowWriter& row) {
  // Null is tested before the type, so a null field of any type is written as null.
  if (f.IsNull()) return row.Null();
  switch (f.DataType()) {
    case FieldType::kText:
    case FieldType::kBlob:
      return row.Text(Win1250ToUtf8(f.TextView()));
    case FieldType::kInt16:
    case FieldType::kInt32:
      return row.Integer(f.AsInteger());
    case FieldType::kCurrency:
    case FieldType::kFloat:
      return row.Number(f.AsFloat());
    case FieldType::kDate:
      return row.Text(IsoDate(f.AsDateTime()));
    case FieldType::kDateTime:
      return row.Text(IsoDateTime(f.AsDateTime()));
    case FieldType::kBoolean:
      return row.Boolean(f.AsBoolean());
  }
  row.Null();
}

// Every record of the dataset, in its order, one row each.
bool WriteRecords(forms::MemDataset& ds, RowWriter::Format format, FILE* out) {
  std::vector<std::string> names;
  for (int i = 0; i < ds.FieldCount(); ++i) names.push_back(Win1250ToUtf8(ds.Field(i).FieldName()));
  RowWriter rows(format, names, [out](std::string_view text) { return Put(out, text); });
  // This moves the dataset's own cursor, which is left past the last record.
  for (ds.First(); !ds.Eof(); ds.Next()) {
    rows.BeginRow();
    for (int i = 0; i < ds.FieldCount(); ++i) WriteValue(ds.Field(i), rows);
    rows.EndRow();
  }
  return rows.Finish();
}

}  // namespace

std::string IsoDate(double value) {
  return platform::FormatDateTimePattern("yyyy-MM-dd", platform::DecodeDateTime(value));
}

std::string IsoDateTime(double value) {
  const platform::DateParts p = platform::DecodeDateTime(value);
  std::string s = platform::FormatDateTimePattern("yyyy-MM-ddTHH:mm:ss", p);
  // Milliseconds appear only when they are not zero: 5 ms gives ".005", and none gives no
  // fraction.
  if (p.millisecond != 0) {
    char ms[8];
    std::snprintf(ms, sizeof ms, ".%03d", p.millisecond);
    s += ms;
  }
  return s;
}

bool ExportJson(forms::MemDataset& ds, const std::string& code, const std::string& templatePath,
                FILE* out) {
  using Json = nlohmann::ordered_json;
  Json fields = Json::array();
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const forms::MemField& f = ds.Field(i);
    Json def = {{"name", Win1250ToUtf8(f.FieldName())},
                {"type", forms::FieldTypeName(f.DataType())}};
    // Text fields report their size, or 20 when it is not positive; other types report 0.
    def["size"] = f.DataType() == FieldType::kText ? (f.Size() > 0 ? f.Size() : 20) : 0;
    def["calculated"] = f.Calculated();
    fields.push_back(std::move(def));
  }
  // The head is assembled as text around dumped values, so the records can stream after it instead
  // of being held in one JSON value.
  const std::string head = "{\"code\":" + Json(Win1250ToUtf8(code)).dump() +
                           ",\"dataset\":" + Json(ds.Name()).dump() +
                           ",\"template\":" + Json(Win1250ToUtf8(templatePath)).dump() +
                           ",\"fields\":" + fields.dump() + ",\"records\":[";
  return Put(out, head) && WriteRecords(ds, RowWriter::Format::kJson, out) && Put(out, "]}\n") &&
         std::fflush(out) == 0;
}

bool ExportCsv(forms::MemDataset& ds, FILE* out) {
  return WriteRecords(ds, RowWriter::Format::kCsv, out) && std::fflush(out) == 0;
}

}  // namespace report
