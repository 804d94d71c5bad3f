#include "platform/atomic_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/errors.h"
#include "platform/win1250.h"
#include "platform/write_fully.h"

namespace platform {
namespace {

// Temporary files that a signal must not leave behind. The handler may only
// call async-signal-safe functions: it walks a fixed array and unlinks.
constexpr int kSlots = 32;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<char*> pending[kSlots];
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];

void RemovePendingAndRaise(int sig) {
  for (auto& slot : pending)
    if (char* p = slot.load()) ::unlink(p);
  // Then whatever the signal did before: usually the end of the program.
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    if (kSignals[i] == sig) ::sigaction(sig, &previous[i], nullptr);
  ::raise(sig);
}

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
      ::sigaction(kSignals[i], nullptr, &previous[i]);
      // A signal the caller ignores stays ignored.
      if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN) continue;
      struct sigaction sa {};
      sa.sa_handler = RemovePendingAndRaise;
      sigemptyset(&sa.sa_mask);
      ::sigaction(kSignals[i], &sa, nullptr);
    }
  });
}

void Register(const std::string& path) {
  char* copy = ::strdup(path.c_str());
  if (!copy) return;
  for (auto& slot : pending) {
    char* expected = nullptr;
    if (slot.compare_exchange_strong(expected, copy)) return;
  }
  std::free(copy);  // all slots taken: the destructor still removes it
}

void Unregister(const std::string& path) {
  for (auto& slot : pending) {
    char* p = slot.load();
    if (p && path == p && slot.compare_exchange_strong(p, nullptr)) {
      std::free(p);
      return;
    }
  }
}

// The descriptor that names like /dev/stdout stand for, or -1. Writing
// through a duplicate keeps the caller's offset and append mode.
int StandardDescriptor(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const size_t n = std::strlen(prefix);
    if (path.compare(0, n, prefix) == 0 && path.size() > n &&
        path.find_first_not_of("0123456789", n) == std::string::npos)
      return std::atoi(path.c_str() + n);
  }
  return -1;
}

// Where a chain of symbolic links ends, also when its last link dangles.
std::string FollowLinks(const std::string& path) {
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real)) return real;
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n <= 0) break;
    link.resize(static_cast<size_t>(n));
    if (link[0] != '/') {
      const size_t slash = p.rfind('/');
      if (slash != std::string::npos) link = p.substr(0, slash + 1) + link;
    }
    p = link;
  }
  return p;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  const int standard = StandardDescriptor(path_);
  struct stat st {};
  const bool exists = ::stat(path_.c_str(), &st) == 0;
  if (standard >= 0 || (exists && !S_ISREG(st.st_mode))) {
    direct_ = true;
    target_ = path_;
    fd_ = standard >= 0 ? ::fcntl(standard, F_DUPFD_CLOEXEC, 0)
                        : ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) Fail("Cannot create file", errno);
    return;
  }
  target_ = FollowLinks(path_);
  if (exists) {
    keepMode_ = true;
    mode_ = st.st_mode & 07777;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
    links_ = st.st_nlink;
  }
  // Short, so that it fits wherever the target's own name fits.
  temp_ = FolderOf(target_) + "/.tmp-XXXXXX";
  // No signal between creating the file and listing it.
  InstallHandlers();
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : kSignals) sigaddset(&block, sig);
  ::pthread_sigmask(SIG_BLOCK, &block, &old);
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  const int error = errno;
  if (fd_ >= 0) Register(temp_);
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (fd_ < 0) {
    temp_.clear();
    Fail("Cannot create file", error);
  }
  if (keepMode_) keepsOwner_ = ::fchown(fd_, uid_, gid_) == 0;
}

AtomicFile::~AtomicFile() {
  if (!committed_) Discard();
}

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    Unregister(temp_);
    temp_.clear();
  }
}

void AtomicFile::Fail(const char* what, int error) {
  Discard();
  const std::string message =
      std::string(what) + " " + Utf8ToWin1250(path_) + ": " + std::strerror(error);
  errno = error;  // for callers that word their own message
  if (std::strcmp(what, "Cannot create file") == 0) throw EFCreateError(message);
  throw EWriteError(message);
}

void AtomicFile::Write(std::string_view bytes) {
  if (fd_ < 0) Fail("Cannot write", EBADF);
  if (!WriteFully(fd_, bytes)) Fail("Cannot write", errno);
}

void AtomicFile::Commit() {
  if (fd_ < 0) Fail("Cannot write", EBADF);
  if (direct_) {
    // Pipes and terminals cannot be synced; that is no failure.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
      Fail("Cannot write", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail("Cannot write", errno);
    committed_ = true;
    return;
  }
  if (keepMode_) {
    // The owner was given when the file was made, where we may; the mode
    // after it, as chown clears set-id bits.
    if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) Fail("Cannot write", errno);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd_, 0666 & ~mask) != 0) Fail("Cannot write", errno);
  }
  if (::fsync(fd_) != 0) Fail("Cannot write", errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("Cannot write", errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail("Cannot write", errno);
  Unregister(temp_);
  temp_.clear();
  committed_ = true;
  // The rename itself lasts only once the folder is on disk too.
  const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace platform
