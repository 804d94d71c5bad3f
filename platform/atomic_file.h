// Writes a file whole or not at all: the bytes go to a temporary file beside
// the target, which replaces the target only on Commit(). Until then, and
// whenever a step fails, the target is left as it was and the temporary file
// is removed (also when SIGINT, SIGTERM or SIGHUP ends the program).
//
// The target is the file a symbolic link leads to; the replacement keeps the
// mode (and, where allowed, the owner) of the file it replaces. A target that
// is not a regular file (standard output, a FIFO, a terminal, a device) cannot
// be replaced and is written directly.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class AtomicFile {
 public:
  // `path` as the operating system takes it (UTF-8 on Linux). Throws
  // EFCreateError when the temporary file (or a direct target) cannot be opened.
  explicit AtomicFile(std::string path);
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  int fd() const { return fd_; }
  // Empty when the target is written directly.
  const std::string& TempPath() const { return temp_; }
  // The file that is replaced or written: `path` with its links followed.
  const std::string& Target() const { return target_; }
  bool WritesDirectly() const { return direct_; }
  // Names the replaced file had (0 when it is new). With more than one, the
  // other names keep the old content after Commit().
  unsigned long TargetLinks() const { return links_; }
  // False when the replacement cannot be given the replaced file's owner and
  // group (another user's file in a folder we may write): Commit() would
  // hand the file to us.
  bool KeepsOwner() const { return keepsOwner_; }

  // Throws EWriteError (errno tells why); the temporary file is gone then.
  void Write(std::string_view bytes);
  // Flushes to disk and renames over the target. Throws EWriteError; the
  // temporary file is gone then and the target unchanged.
  void Commit();

 private:
  [[noreturn]] void Fail(const char* what, int error);
  void Discard();

  std::string path_, target_, temp_;
  int fd_ = -1;
  bool direct_ = false;
  bool committed_ = false;
  bool keepMode_ = false;
  unsigned mode_ = 0;
  unsigned uid_ = 0, gid_ = 0;
  unsigned long links_ = 0;
  bool keepsOwner_ = true;
};

// Writes `bytes` to `path` through an AtomicFile.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
