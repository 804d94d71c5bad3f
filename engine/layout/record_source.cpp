#include "engine/layout/record_source.h"

#include <cctype>

namespace engine {

int RecordSource::FieldIndex(std::string_view name) const {
  const std::vector<FieldInfo>& fields = Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& f = fields[i].name;
    if (f.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < f.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(f[k])) ==
             std::tolower(static_cast<unsigned char>(name[k]));
    if (same) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace engine
