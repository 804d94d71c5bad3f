/*
 * Serves reads from its own copy of the bytes under the same bounds rules as the file source.
 * ReadAt copies all n bytes or nothing, ReadSome clamps at the end, and both count the bytes
 * copied.
 */
#include "kord/memory_source.h"

#include <algorithm>
#include <cstring>

namespace kord {

bool MemoryByteSource::ReadAt(uint64_t pos, void* dst, size_t n) {
  if (pos > bytes_.size() || n > bytes_.size() - pos) return false;
  if (n == 0) return true;
  std::memcpy(dst, bytes_.data() + pos, n);
  bytesRead_ += n;
  return true;
}

size_t MemoryByteSource::ReadSome(uint64_t pos, void* dst, size_t n) {
  if (pos >= bytes_.size()) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, bytes_.size() - pos));
  std::memcpy(dst, bytes_.data() + pos, n);
  bytesRead_ += n;
  return n;
}

}  // namespace kord
