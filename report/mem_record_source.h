// The run's memory dataset as the report engine's record source: field
// names and texts in UTF-8, the dataset's types mapped to the engine's, the
// calculated fields computed for the record fetched.
#pragma once

#include <vector>

#include "engine/layout/record_source.h"
#include "forms/memdata.h"

namespace report {

class MemRecordSource : public engine::RecordSource {
 public:
  // The dataset must outlive the source; the source moves its cursor.
  explicit MemRecordSource(forms::MemDataset& dataset);

  const std::vector<engine::FieldInfo>& Fields() const override { return fields_; }
  int RecordCount() const override { return dataset_.RecordCount(); }
  bool First() override;
  bool Next() override;
  bool Eof() const override { return dataset_.Eof(); }
  engine::FieldValue Value(int index) const override;

 private:
  forms::MemDataset& dataset_;
  std::vector<engine::FieldInfo> fields_;
};

}  // namespace report
