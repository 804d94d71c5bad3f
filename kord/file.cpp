/*
 * Reads a data or memo file through one 256 KiB window. ReadAt serves from the window or refills
 * it around the request, while ReadSome and large reads go straight to pread. Every read is
 * clamped to the size taken at open, and bytesRead_ counts only bytes that came from the file.
 */
#include "kord/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kord {
namespace {
constexpr size_t kWindow = 256 * 1024;
}

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::Open(const std::string& posixPath, bool exclusive,
                                                 std::string* why) {
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int fd = ::open(posixPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // LOCK_NB makes a lock held elsewhere fail at once instead of making the open wait for it.
  if (!regular || ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    // errno is saved before close, so the caller still sees the flock error, or EINVAL for a file
    // that is not regular.
    const int err = regular ? errno : EINVAL;
    if (!regular && why) *why = "not a regular file";
    ::close(fd);
    errno = err;
    return nullptr;
  }
  return std::unique_ptr<ReadOnlyFile>(new ReadOnlyFile(fd, static_cast<uint64_t>(st.st_size)));
}

ReadOnlyFile::~ReadOnlyFile() {
  ::close(fd_);
}

size_t ReadOnlyFile::Pread(uint64_t pos, uint8_t* dst, size_t n) {
  size_t got = 0;
  // Loops until n bytes arrive and retries on EINTR. An error or the end of the file stops it, and
  // the short count is returned and still counted.
  while (got < n) {
    const ssize_t r = ::pread(fd_, dst + got, n - got, static_cast<off_t>(pos + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  bytesRead_ += got;
  return got;
}

size_t ReadOnlyFile::ReadSome(uint64_t pos, void* dst, size_t n) {
  if (pos >= size_) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, size_ - pos));
  auto* out = static_cast<uint8_t*>(dst);
  // What the window already holds costs nothing.
  if (pos >= windowStart_ && pos + n <= windowStart_ + windowLen_) {
    std::memcpy(out, window_.get() + (pos - windowStart_), n);
    return n;
  }
  return Pread(pos, out, n);
}

bool ReadOnlyFile::Fill(uint64_t start) {
  if (!window_) window_.reset(new uint8_t[kWindow]);
  const size_t want = static_cast<size_t>(std::min<uint64_t>(kWindow, size_ - start));
  const size_t got = Pread(start, window_.get(), want);
  windowStart_ = start;
  windowLen_ = got;
  return got == want;
}

bool ReadOnlyFile::ReadAt(uint64_t pos, void* dst, size_t n) {
  // Written as n > size_ - pos so that pos + n cannot overflow; pos <= size_ is tested first.
  if (pos > size_ || n > size_ - pos) return false;
  if (n == 0) return true;
  if (pos >= windowStart_ && pos + n <= windowStart_ + windowLen_) {
    std::memcpy(dst, window_.get() + (pos - windowStart_), n);
    return true;
  }
  if (n > kWindow / 2)  // large reads bypass the window
    return Pread(pos, static_cast<uint8_t*>(dst), n) == n;
  // Walking backwards, keep what lies before the read; forwards, what follows.
  const bool backwards = windowLen_ > 0 && pos < windowStart_;
  // Example: a backward read with pos 1,000,000 and n 100 gives start 737,956, so the window ends
  // exactly where the read ends.
  const uint64_t start = backwards ? (pos + n > kWindow ? pos + n - kWindow : 0) : pos;
  // A short fill can still serve the read when the bytes it did get cover the whole request.
  if (!Fill(start) && !(pos + n <= windowStart_ + windowLen_)) return false;
  if (pos < windowStart_ || pos + n > windowStart_ + windowLen_) return false;
  std::memcpy(dst, window_.get() + (pos - windowStart_), n);
  return true;
}

}  // namespace kord
