// Writes a file whole or not at all: the bytes go to a temporary file beside
// the target, which replaces the target only on Commit(). Until then, and
// whenever a step fails, the target is left as it was and the temporary file
// is removed. Where the file system allows, the temporary file has no name
// until it is committed, so that nothing is left even by SIGKILL; a named
// one is removed also when SIGINT, SIGTERM or SIGHUP ends the program.
//
// The target is the file a symbolic link leads to, when the link belongs to
// us or to its folder's owner (another user's link in a shared folder is
// refused: EACCES); the replacement keeps the mode (and, where allowed, the
// owner) of the file it replaces. A target that is not a regular file
// (standard output, a FIFO, a terminal, a device) cannot be replaced and is
// written directly.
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
  // Empty when the target is written directly, or while the temporary file
  // has no name.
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
  // Everything of Commit() but the rename: the file is complete, named and
  // closed, so that many can wait for their Commit() (the pages of a set)
  // without holding a descriptor each. No Write() after it.
  void Park();

 private:
  [[noreturn]] void Fail(const char* what, int error);
  void Discard();
  // Gives the temporary file a name beside the target: `unnamed` is the
  // descriptor of a file without a name, or -1 to make a new file.
  void NameTemp(int unnamed);

  std::string path_, target_, temp_;
  int fd_ = -1;
  bool direct_ = false;
  bool committed_ = false;
  bool parked_ = false;
  bool keepMode_ = false;
  unsigned mode_ = 0;
  unsigned uid_ = 0, gid_ = 0;
  unsigned long links_ = 0;
  bool keepsOwner_ = true;
};

// True when both paths name one existing file (links followed): an output
// that would overwrite an input.
bool SameFile(const std::string& a, const std::string& b);

// Writes `bytes` to `path` through an AtomicFile.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
