#include "engine/paint/batch_heap.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void KeepHeapForBatch(size_t pages) {
#if defined(__GLIBC__)
  if (pages < 8) return;
  static std::once_flag once;
  std::call_once(once, [] {
    // The PDF writer's page buffers grow past glibc's mmap threshold and
    // would be mapped and unmapped on every page.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
  });
#else
  (void)pages;
#endif
}

}  // namespace engine
