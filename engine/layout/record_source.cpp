/*
 * Finds a field by name, ASCII case-insensitively: the first match's index, or -1.
 */
#include "engine/layout/record_source.h"

#include "platform/ascii.h"

namespace engine {

int FieldIndex(const std::vector<FieldInfo>& fields, std::string_view name) {
  for (size_t i = 0; i < fields.size(); ++i)
    if (platform::SameAscii(fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

int RecordSource::FieldIndex(std::string_view name) const {
  return engine::FieldIndex(Fields(), name);
}

}  // namespace engine
