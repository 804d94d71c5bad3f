/*
 * Folds field values into running totals and reads calculations back from them. Add counts every
 * value as a record, but only values NumericValue can turn into a number feed the sum, minimum and
 * maximum. Value then picks one calculation from those totals.
 */
#include "engine/layout/calculations.h"

namespace engine {

std::optional<double> NumericValue(const FieldValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* t = std::get_if<DateTime>(&value)) return t->value;
  if (const auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

void Accumulator::Add(const FieldValue& value) {
  ++records_;
  const std::optional<double> v = NumericValue(value);
  if (!v) return;
  // A zero count_ marks the first number, so min_ and max_ take it outright instead of being
  // compared with their starting 0. For example, -3 then -5 give a minimum of -5 and a maximum of
  // -3.
  if (count_ == 0 || *v < min_) min_ = *v;
  if (count_ == 0 || *v > max_) max_ = *v;
  sum_ += *v;
  ++count_;
}

std::optional<double> Accumulator::Value(CalcType type) const {
  switch (type) {
    case CalcType::kSum:
      return sum_;
    case CalcType::kCount:
      // Every Add and AddRecord call is counted here, numeric or not.
      return records_;
    case CalcType::kMin:
      return count_ ? std::optional<double>(min_) : std::nullopt;
    case CalcType::kMax:
      return count_ ? std::optional<double>(max_) : std::nullopt;
    case CalcType::kAverage:
      return count_ ? std::optional<double>(sum_ / count_) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace engine
