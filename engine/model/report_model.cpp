/*
 * Returns a report's first band of a kind, or nullptr.
 */
#include "engine/model/report_model.h"

namespace engine {

const Band* Report::FindBand(BandKind kind) const {
  for (const Band& b : bands)
    if (b.kind == kind) return &b;
  return nullptr;
}

}  // namespace engine
