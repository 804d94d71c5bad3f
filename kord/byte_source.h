// Where the table reader takes the bytes of a data or memo file from: a file
// opened at the table's open, or bytes already in memory. A source has a
// fixed size, and no read goes past it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kord {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  virtual uint64_t size() const = 0;
  // Reads exactly `n` bytes at `pos`; false (nothing promised in `dst`) when
  // they do not all lie within size() or the read fails.
  virtual bool ReadAt(uint64_t pos, void* dst, size_t n) = 0;
  // Reads up to `n` bytes at `pos`, for callers that jump about and need only
  // a few bytes at each place. Returns the bytes read (fewer at the end).
  virtual size_t ReadSome(uint64_t pos, void* dst, size_t n) = 0;
  // Bytes fetched from the underlying store so far: what bounds the memo
  // reader's work on links that bounce about.
  virtual uint64_t bytesRead() const = 0;
};

}  // namespace kord
