// A Kord data or memo file opened read-only under an advisory lock. Only a
// regular file opens (a FIFO or a device is refused without waiting on it).
// Its size is taken at open, and no read goes past it; reads are served from
// a window that follows the caller forwards and backwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kord/byte_source.h"

namespace kord {

class ReadOnlyFile : public ByteSource {
 public:
  // Opens `posixPath`; a shared lock, or an exclusive one when `exclusive`.
  // Returns nullptr when the file cannot be opened or locked, or is not a
  // regular file; `why` then says so when it is more than a failed open.
  static std::unique_ptr<ReadOnlyFile> Open(const std::string& posixPath, bool exclusive,
                                            std::string* why = nullptr);
  ~ReadOnlyFile() override;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  uint64_t size() const override { return size_; }
  // Reads exactly `n` bytes at `pos`; false (nothing promised in `dst`) when
  // they do not all lie within the size taken at open or the read fails.
  bool ReadAt(uint64_t pos, void* dst, size_t n) override;
  // Reads up to `n` bytes at `pos` straight from the file, past the window:
  // for callers that jump about and need only a few bytes at each place.
  // Returns the bytes read (fewer at the end of the file or on failure).
  size_t ReadSome(uint64_t pos, void* dst, size_t n) override;
  // Bytes read from the file so far, window fills included.
  uint64_t bytesRead() const override { return bytesRead_; }

 private:
  explicit ReadOnlyFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  bool Fill(uint64_t start);
  size_t Pread(uint64_t pos, uint8_t* dst, size_t n);

  int fd_;
  uint64_t size_;
  std::unique_ptr<uint8_t[]> window_;
  uint64_t windowStart_ = 0;
  size_t windowLen_ = 0;
  uint64_t bytesRead_ = 0;
};

}  // namespace kord
