#include "platform/atomic_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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
// call async-signal-safe functions: it walks a list of slots and unlinks.
// Slots are added (never freed) as more files wait at once, as a page set
// does; a free slot is taken again.
struct Slot {
  std::atomic<char*> path{nullptr};
  Slot* next = nullptr;
};
std::atomic<Slot*> pending{nullptr};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];

void RemovePendingAndRaise(int sig) {
  for (Slot* slot = pending.load(); slot; slot = slot->next)
    if (char* p = slot->path.load()) ::unlink(p);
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
  if (!copy) return;  // the destructor still removes it
  for (Slot* slot = pending.load(); slot; slot = slot->next) {
    char* expected = nullptr;
    if (slot->path.compare_exchange_strong(expected, copy)) return;
  }
  auto* slot = new Slot;
  slot->path.store(copy);
  slot->next = pending.load();
  while (!pending.compare_exchange_weak(slot->next, slot)) {
  }
}

void Unregister(const std::string& path) {
  for (Slot* slot = pending.load(); slot; slot = slot->next) {
    char* p = slot->path.load();
    if (p && path == p && slot->path.compare_exchange_strong(p, nullptr)) {
      std::free(p);
      return;
    }
  }
}

// Signals held off while a temporary file gets its name and its slot.
class SignalsHeld {
 public:
  SignalsHeld() {
    InstallHandlers();
    sigset_t block;
    sigemptyset(&block);
    for (int sig : kSignals) sigaddset(&block, sig);
    ::pthread_sigmask(SIG_BLOCK, &block, &old_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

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

// Replaces the trailing X's of `pattern` with random letters and digits.
void FillRandom(std::string& pattern) {
  static constexpr char kChars[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[16] = {};
  if (::getrandom(random, sizeof random, 0) < 0) {
    const auto now = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(now >> (i % 8 * 8));
  }
  size_t k = 0;
  for (size_t i = pattern.size(); i-- > 0 && pattern[i] == 'X' && k < sizeof random;)
    pattern[i] = kChars[random[k++] % (sizeof kChars - 1)];
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where a chain of symbolic links at the end of `path` ends, also when its
// last link dangles; the folders on the way are left to the system. A link
// is followed only when it belongs to us or to the owner of its folder (the
// rule the kernel keeps for sticky folders): a link another user planted in
// a shared folder such as /tmp must not lead our output onto a file of his
// choosing. Such a link gives EACCES; a chain of more than 40, ELOOP.
int FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (hops == 40) return ELOOP;
    struct stat folder;
    if (st.st_uid != ::geteuid() &&
        (::stat(FolderOf(target).c_str(), &folder) != 0 || folder.st_uid != st.st_uid))
      return EACCES;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n <= 0) return errno;
    link.resize(static_cast<size_t>(n));
    if (link[0] != '/') link = FolderOf(target) + "/" + link;
    target = link;
  }
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  const int standard = StandardDescriptor(path_);
  if (standard >= 0) {
    direct_ = true;
    target_ = path_;
    fd_ = ::fcntl(standard, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) Fail("Cannot create file", errno);
    return;
  }
  if (const int error = FollowLinks(path_, target_)) Fail("Cannot create file", error);
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    direct_ = true;
    // What was checked is what is opened: no link followed any more.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd_ < 0) Fail("Cannot create file", errno);
    return;
  }
  if (exists) {
    keepMode_ = true;
    mode_ = st.st_mode & 07777;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
    links_ = st.st_nlink;
  }
  // A file without a name where the file system makes one: nothing is left
  // behind whatever ends the program, even SIGKILL. It gets a name only in
  // Commit() (or Park()).
  fd_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) NameTemp(-1);
  if (keepMode_) keepsOwner_ = ::fchown(fd_, uid_, gid_) == 0;
}

void AtomicFile::NameTemp(int unnamed) {
  const SignalsHeld held;  // no signal between making the name and listing it
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Short, so that it fits wherever the target's own name fits.
    temp_ = FolderOf(target_) + "/.tmp-XXXXXX";
    int error = 0;
    if (unnamed < 0) {
      fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
      error = fd_ < 0 ? errno : 0;
    } else {
      // linkat refuses a name that is taken: then another one.
      FillRandom(temp_);
      const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp_.c_str(), AT_SYMLINK_FOLLOW) != 0)
        error = errno;
      if (error == EEXIST) continue;
    }
    if (error == 0) {
      Register(temp_);
      return;
    }
    temp_.clear();
    Fail("Cannot create file", error);
  }
  temp_.clear();
  Fail("Cannot create file", EEXIST);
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
  if (fd_ < 0 || parked_) Fail("Cannot write", EBADF);
  if (!WriteFully(fd_, bytes)) Fail("Cannot write", errno);
}

void AtomicFile::Commit() {
  if (fd_ < 0 && !parked_) Fail("Cannot write", EBADF);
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
  Park();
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

void AtomicFile::Park() {
  if (parked_) return;
  if (fd_ < 0 || direct_) Fail("Cannot write", EBADF);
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
  if (temp_.empty()) NameTemp(fd_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("Cannot write", errno);
  parked_ = true;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace platform
