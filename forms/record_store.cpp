/*
 * Copies encoded records into chunks of at least 1 MiB and keeps the chunk index, offset and
 * length of each record. Because chunks never move, the view that Get returns stays valid until
 * Clear.
 */
#include "forms/record_store.h"

#include <algorithm>
#include <cstring>

namespace forms {

uint32_t RecordStore::Add(std::string_view record) {
  constexpr size_t kChunk = 1 << 20;
  const size_t n = record.size();
  // A record that does not fit the rest of the current chunk opens a new chunk, sized to the
  // record when it is larger; the old chunk's tail stays unused.
  if (chunks_.empty() || chunkUsed_ + n > chunkSize_) {
    chunkSize_ = std::max(kChunk, n);
    chunks_.emplace_back(new char[chunkSize_]);
    chunkBytes_ += chunkSize_;
    chunkUsed_ = 0;
  }
  if (n) std::memcpy(chunks_.back().get() + chunkUsed_, record.data(), n);
  refs_.push_back({static_cast<uint32_t>(chunks_.size() - 1), static_cast<uint32_t>(chunkUsed_),
                   static_cast<uint32_t>(n)});
  chunkUsed_ += n;
  return static_cast<uint32_t>(refs_.size() - 1);
}

void RecordStore::Clear() {
  refs_.clear();
  refs_.shrink_to_fit();
  chunks_.clear();
  chunkUsed_ = chunkSize_ = chunkBytes_ = 0;
}

size_t RecordStore::Bytes() const { return chunkBytes_ + refs_.capacity() * sizeof(Ref); }

}  // namespace forms
