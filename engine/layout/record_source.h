// What the report engine sees of data: a list of typed fields and a cursor
// over records. The run offers its memory dataset through it, `rtm` a JSON
// export; the engine knows nothing else of where records come from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class RecordTable;

enum class FieldKind { kText, kInteger, kFloat, kCurrency, kDate, kDateTime, kBoolean, kBlob };

struct FieldInfo {
  std::string name;  // as the dataset names it
  FieldKind kind = FieldKind::kText;
};

// A date-time number: days since 30 December 1899, the fraction the time of day.
struct DateTime {
  double value = 0;
  bool operator==(const DateTime&) const = default;
};

// Null, a UTF-8 text, a whole number, a number, a Boolean or a date-time.
// Currency arrives as a double; blob bytes as text.
using FieldValue = std::variant<std::monostate, std::string, int64_t, double, bool, DateTime>;

// Index of the field of that name, ASCII case-insensitive; -1 when absent.
int FieldIndex(const std::vector<FieldInfo>& fields, std::string_view name);

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual const std::vector<FieldInfo>& Fields() const = 0;
  virtual int RecordCount() const = 0;
  // Cursor: First() positions on the first record (false when there is none);
  // Next() moves on (false past the last one).
  virtual bool First() = 0;
  virtual bool Next() = 0;
  virtual bool Eof() const = 0;
  // The current record's value of field `index` (an index into Fields()).
  virtual FieldValue Value(int index) const = 0;

  // Index of the field of that name in Fields() (see the function below).
  int FieldIndex(std::string_view name) const;

  // Every record at once, for a source that holds them so (the layout then
  // reads them there instead of copying them); null otherwise.
  virtual const RecordTable* Table() const { return nullptr; }
};

}  // namespace engine
