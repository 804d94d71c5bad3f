// The prepared bands of a layout, by their place in the flow: kept in memory
// up to a budget, the rest encoded into a scratch file and read back when
// the pages place them, so that a job's memory does not grow with its
// length. What the file cannot take stays in memory, encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layout/band_geometry.h"

namespace platform {
class ScratchFile;
}

namespace engine {

// A band as bytes and back, within one run of the program (components are
// kept as their addresses). Decoding what EncodeBand did not write is
// undefined; the store reads back only its own bytes.
void EncodeBand(const PreparedBand& band, std::string& out);
PreparedBand DecodeBand(std::string_view bytes);

class BandStore {
 public:
  // Bands stay in memory while those held take less than `memoryBudget`
  // bytes; once over it, every band added goes to the file.
  explicit BandStore(size_t memoryBudget);
  ~BandStore();
  BandStore(const BandStore&) = delete;
  BandStore& operator=(const BandStore&) = delete;

  void Add(PreparedBand band);  // at index size()
  size_t size() const { return slots_.size(); }

  // The band at `index`, read back when it was written away. Throws
  // std::runtime_error when the scratch file cannot be read.
  PreparedBand& operator[](size_t index);
  // Its copy in memory dropped when it can be read back again.
  void Unload(size_t index);
  // Not asked for again: its memory given back.
  void Release(size_t index);

  // How many bands went to the scratch file (for tests and benchmarks).
  size_t Spilled() const { return spilled_; }

 private:
  struct Slot {
    std::unique_ptr<PreparedBand> band;  // in memory; null when written away or released
    int32_t chunk = -1;                  // where its bytes are, -1: nowhere
    uint32_t offset = 0, size = 0;       // within the chunk
  };
  struct Chunk {
    std::string bytes;      // while not in the file (or the file refused them)
    int64_t fileAt = -1;    // in the file from there
  };
  void Seal();  // the open chunk to the file

  size_t budget_;
  size_t held_ = 0;  // estimated bytes of the bands added in memory
  bool spilling_ = false;
  size_t spilled_ = 0;
  std::vector<Slot> slots_;
  std::vector<Chunk> chunks_;
  std::unique_ptr<platform::ScratchFile> file_;
  std::string scratch_;
};

}  // namespace engine
