// Encoded records kept one after another in large chunks that never move,
// found again by their id (the order in which they were added).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace forms {

class RecordStore {
 public:
  uint32_t Add(std::string_view record);  // returns the new record's id
  std::string_view Get(uint32_t id) const {
    const Ref& r = refs_[id];
    return {chunks_[r.chunk].get() + r.offset, r.length};
  }
  uint32_t Count() const { return static_cast<uint32_t>(refs_.size()); }
  void Clear();               // drops the records and frees their memory
  size_t Bytes() const;       // chunks and index, for memory accounting

 private:
  struct Ref {
    uint32_t chunk;
    uint32_t offset;
    uint32_t length;
  };
  // Filled chunk by chunk, never moved: growing one buffer would copy it all.
  std::vector<std::unique_ptr<char[]>> chunks_;
  size_t chunkUsed_ = 0, chunkSize_ = 0, chunkBytes_ = 0;
  std::vector<Ref> refs_;
};

}  // namespace forms
