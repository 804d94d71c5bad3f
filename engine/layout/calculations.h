// Data calculations of DBCalc components: sum, count, minimum, maximum and
// average of a field over the records printed since the last reset (the
// report start, or the break of the component's reset group).
#pragma once

#include <optional>

#include "engine/layout/record_source.h"
#include "engine/model/report_model.h"

namespace engine {

class Accumulator {
 public:
  // Adds the field value of one record; null and text values are counted by
  // kCount only when `countAll` (a calculation without a field counts records).
  void Add(const FieldValue& value);
  void AddRecord() { ++records_; }
  void Reset() { *this = Accumulator(); }

  // The value so far; no value for the minimum, maximum and average of no numbers.
  std::optional<double> Value(CalcType type) const;

 private:
  int records_ = 0;  // records seen (kCount without a field)
  int count_ = 0;    // numbers seen
  double sum_ = 0, min_ = 0, max_ = 0;
};

// A number (or a date-time's day number) of a field value, if it is one.
std::optional<double> NumericValue(const FieldValue& value);

}  // namespace engine
