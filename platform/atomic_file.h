// Writes a file whole or not at all: the bytes go to a temporary file beside
// the target, which replaces the target only on Commit(). Until then, and
// whenever a step fails, the target is left as it was and the temporary file
// is removed.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class AtomicFile {
 public:
  // `path` as the operating system takes it (UTF-8 on Linux). Throws
  // EFCreateError when the temporary file cannot be made.
  explicit AtomicFile(std::string path);
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  int fd() const { return fd_; }
  const std::string& TempPath() const { return temp_; }
  // Throws EWriteError.
  void Write(std::string_view bytes);
  // Flushes to disk and renames over the target. Throws EWriteError.
  void Commit();

 private:
  std::string path_, temp_;
  int fd_ = -1;
  bool committed_ = false;
};

// Writes `bytes` to `path` through an AtomicFile.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
