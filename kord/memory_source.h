// A byte source over a copy of bytes held in memory: a table opened without
// files (tests, fuzzing).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "kord/byte_source.h"

namespace kord {

class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes.begin(), bytes.end()) {}

  uint64_t size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t pos, void* dst, size_t n) override;
  size_t ReadSome(uint64_t pos, void* dst, size_t n) override;
  uint64_t bytesRead() const override { return bytesRead_; }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t bytesRead_ = 0;
};

}  // namespace kord
