/*
 * Calls write until every byte is taken, retrying after EINTR and reporting a write that takes
 * nothing as EIO.
 */
#include "platform/write_fully.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

bool WriteFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace platform
