// A batch of pages allocates and frees the same amounts page after page;
// keeping the freed memory instead of returning it to the system saves
// touching fresh pages again. Process-wide; done once.
#pragma once

#include <cstddef>

namespace engine {

void KeepHeapForBatch(size_t pages);

}  // namespace engine
