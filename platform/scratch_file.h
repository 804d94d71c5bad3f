// An unnamed file in the temporary folder ($TMPDIR, else /tmp) for data a
// job would otherwise hold in memory: appended to, read back at any offset,
// gone when closed or when the program ends however it ends. Failures are
// reported, not thrown: the caller keeps what could not be written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The folder temporary files go to: $TMPDIR, else /tmp (also when TMPDIR is
// set empty, as a shell's `TMPDIR= cmd` does).
std::string TempFolder();

class ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Makes the file; false (errno set) when none can be made.
  bool Open();
  bool IsOpen() const { return fd_ >= 0; }

  // Writes `bytes` whole after what the file holds and returns their offset;
  // -1 (errno set) when they cannot all be written, and the file is as before.
  int64_t Append(std::string_view bytes);
  // `size` bytes from `offset` into `out`; false when they cannot be read.
  bool Read(int64_t offset, size_t size, std::string& out) const;

 private:
  int fd_ = -1;
  int64_t size_ = 0;
};

}  // namespace platform
