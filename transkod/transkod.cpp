#include "transkod/transkod.h"

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/command_line.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/win1250.h"
#include "platform/write_fully.h"
#include "transkod/recoder.h"

namespace transkod {
namespace {

constexpr size_t kChunk = 1 << 20;

// Lines of the usage message box, Windows-1250.
const char* const kUsage =
    "(P\xF8\x65vod textov\xE9ho souboru z k\xF3\x64u Windows-1250 do k\xF3\x64u UTF-8)\r\n"
    "Chyba - chyb\xED cesta s n\xE1zvem souboru.\r\n"
    "Program spus\x9Dte znovu jako:   Transkod Pln\xE1\x43\x65staAN\xE1zevSouboru \r\n"
    "Paylon, podpora: podpora@paylon.cz, www.paylon.cz, tel. 800 100 200 "
    "(zdarma, vyd\xE1no 11.12.2026)";

const char* const kHelpText =
    "\n"
    "Options, before the path:\n"
    "  --help     this text\n"
    "  --version  the program's version\n"
    "  --         ends the options: a path that begins with - follows\n";

const char* const kVersionText = "transkod 0.1.0\n";

// The usage lines in UTF-8 with the box's CR LF line breaks as LF.
std::string PlainText(const char* text1250) {
  std::string plain;
  for (char c : platform::Win1250ToUtf8(text1250))
    if (c != '\r') plain += c;
  return plain;
}

void Say(FILE* err, const std::string& utf8) {
  std::fprintf(err, "Transkod: %s\n", utf8.c_str());
  std::fflush(err);
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

class Converter {
 public:
  Converter(std::string shownPath, std::string path, FILE* err)
      : shown_(std::move(shownPath)), path_(std::move(path)), err_(err) {}

  int Run() {
    Fd in;
    // Non-blocking, so that a FIFO does not hold us waiting for a writer.
    in.fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0) return Fail("Cannot open file " + shown_, errno);
    // Only a regular file can be replaced: a device or a FIFO would become an
    // ordinary file, or be read forever.
    if (!S_ISREG(st.st_mode))
      return Fail("Cannot open file " + shown_ + ": " + Kind(st.st_mode) +
                      ", not a regular file; only a text file is converted",
                  0);
    // One conversion at a time: a second run on the same file would convert
    // it twice. The lock is held until the new file has replaced this one.
    if (::flock(in.fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK)
        return Fail("Cannot open file " + shown_ +
                        ": another program is converting or reading it; it was left unchanged",
                    0);
      return Fail("Cannot open file " + shown_, errno);
    }
    // The name may have been given a new file meanwhile (a run that has just
    // finished): that one is not the file we locked.
    struct stat now {};
    if (::stat(path_.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)
      return Fail("Cannot open file " + shown_ +
                      ": it was replaced while we opened it; it was left unchanged",
                  0);

    // A file we may not write stays as it is, as it would when written in place.
    if (::access(path_.c_str(), W_OK) != 0) return Fail("Cannot create file " + shown_, errno);

    // The converted text goes to a new file beside the old one, which it
    // replaces when complete. Where that new file could not take the old
    // one's place as it was (a folder we may not write in, another user's
    // file whose owner we cannot keep), the file is rewritten in place.
    std::unique_ptr<platform::AtomicFile> out;
    try {
      out = std::make_unique<platform::AtomicFile>(path_);
    } catch (const platform::Exception& e) {
      if (errno == EACCES || errno == EPERM) return RewriteInPlace(in.fd, st);
      return Fail(std::string(e.what()), 0);
    }
    if (!out->KeepsOwner()) {
      out.reset();
      return RewriteInPlace(in.fd, st);
    }

    std::unique_ptr<char[]> inBuf(new char[kChunk]);
    std::unique_ptr<char[]> outBuf(new char[LineRecoder::MaxOutput(kChunk) + 2]);
    LineRecoder recoder;
    off_t written = 0, synced = 0;
    try {
      for (;;) {
        const ssize_t got = ::read(in.fd, inBuf.get(), kChunk);
        if (got < 0) {
          if (errno == EINTR) continue;
          return Fail("Cannot read file " + shown_, errno);
        }
        if (got == 0) break;
        const size_t n = recoder.Feed(inBuf.get(), static_cast<size_t>(got), outBuf.get());
        if (recoder.sawZero())
          return ZeroByte(recoder);
        out->Write(std::string_view(outBuf.get(), n));
        // Start writing back what we have, so the final fsync has little left to wait for.
        written += static_cast<off_t>(n);
        ::sync_file_range(out->fd(), synced, written - synced, SYNC_FILE_RANGE_WRITE);
        synced = written;
      }
      const size_t tail = recoder.Finish(outBuf.get());
      out->Write(std::string_view(outBuf.get(), tail));
      out->Commit();
    } catch (const platform::Exception&) {
      return Fail("Cannot write file " + shown_, errno);
    }
    // The new file takes only this name; the other names stay with the old one.
    if (st.st_nlink > 1)
      Say(err_, platform::Win1250ToUtf8(
                    "The file " + shown_ + " has " + std::to_string(st.st_nlink) +
                    " names: it was converted under this one; " +
                    (st.st_nlink == 2 ? std::string("the other name keeps")
                                      : "the other " + std::to_string(st.st_nlink - 1) +
                                            " names keep") +
                    " the old text"));
    return kExitOk;
  }

 private:
  // The whole text converted in memory, then written over the old one in the
  // same file. Should the writing fail, the old text is put back.
  int RewriteInPlace(int inFd, const struct stat& st) {
    std::string original;
    std::unique_ptr<char[]> inBuf(new char[kChunk]);
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(inFd, inBuf.get(), kChunk, at);
      if (got < 0) {
        if (errno == EINTR) continue;
        return Fail("Cannot read file " + shown_, errno);
      }
      if (got == 0) break;
      original.append(inBuf.get(), static_cast<size_t>(got));
      at += got;
    }
    LineRecoder recoder;
    std::string converted(LineRecoder::MaxOutput(original.size()) + 2, '\0');
    size_t n = recoder.Feed(original.data(), original.size(), converted.data());
    if (recoder.sawZero())
      return ZeroByte(recoder);
    n += recoder.Finish(converted.data() + n);
    converted.resize(n);

    Fd out;
    out.fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat now {};
    if (out.fd < 0 || ::fstat(out.fd, &now) != 0) return Fail("Cannot create file " + shown_, errno);
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino || now.st_size != st.st_size ||
        now.st_mtim.tv_sec != st.st_mtim.tv_sec || now.st_mtim.tv_nsec != st.st_mtim.tv_nsec)
      return Fail("Cannot open file " + shown_ +
                      ": it was changed while we converted it; it was left unchanged",
                  0);
    // From here on the file is written over: no signal may stop it half way,
    // and a size limit is an error, not the end of the program.
    sigset_t block, old;
    sigemptyset(&block);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&block, sig);
    ::pthread_sigmask(SIG_BLOCK, &block, &old);
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    const int code = Overwrite(out.fd, original, converted);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return code;
  }

  // The converted text over the old one in `fd`. Room for it is taken first,
  // so that a full disk or a size limit shows before a byte has changed;
  // should the writing still fail, the old text is put back.
  int Overwrite(int fd, const std::string& original, const std::string& converted) {
    const off_t size = static_cast<off_t>(std::max(original.size(), converted.size()));
    const int room = ::posix_fallocate(fd, 0, size);
    if (room != 0 && room != EOPNOTSUPP && room != EINVAL) {
      Say(err_, platform::Win1250ToUtf8("Cannot write file " + shown_) + ": " +
                    std::strerror(room) + "; it was left unchanged");
      return kExitError;
    }
    if (WriteAll(fd, converted) && ::ftruncate(fd, static_cast<off_t>(converted.size())) == 0 &&
        ::fsync(fd) == 0)
      return kExitOk;
    const int error = errno;
    const bool restored = WriteAll(fd, original) &&
                          ::ftruncate(fd, static_cast<off_t>(original.size())) == 0 &&
                          ::fsync(fd) == 0;
    Say(err_, platform::Win1250ToUtf8("Cannot write file " + shown_) + ": " +
                  std::strerror(error) +
                  (restored ? "; its old text was put back" : "; it holds what was written"));
    return kExitError;
  }

  // A 0 byte ends the text: such a file is no text file and is left as it is.
  int ZeroByte(const LineRecoder& recoder) {
    return Fail("The file " + shown_ + " holds a 0 byte at offset " +
                    std::to_string(recoder.zeroAt()) +
                    " and is not a text file; it was left unchanged",
                0);
  }

  // `bytes` from the file's start.
  static bool WriteAll(int fd, std::string_view bytes) {
    return ::lseek(fd, 0, SEEK_SET) == 0 && platform::WriteFully(fd, bytes);
  }

  static std::string Kind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
  }

  int Fail(const std::string& message1250, int error) {
    std::string text = platform::Win1250ToUtf8(message1250);
    if (error != 0) text += ": " + std::string(std::strerror(error));
    Say(err_, text);
    return kExitError;
  }

  std::string shown_;
  std::string path_;
  FILE* err_;
};

}  // namespace

int Run(int argc, const char* const* argv, FILE* out, FILE* err) {
  // The payroll system passes a full path, which never begins with "--"; a
  // file that does is given after "--".
  enum { kHelp = 1, kVersion };
  std::vector<platform::CommandLineItem> items;
  std::string error;
  if (!platform::ReadCommandLine(argc, argv, {{"help", false, kHelp}, {"version", false, kVersion}},
                                 platform::OptionPlacement::kBeforeWords, items, error)) {
    Say(err, error + " (a file of that name is given after --); no file was touched");
    return kExitError;
  }
  std::string arg;
  for (const platform::CommandLineItem& item : items) {
    if (item.option == kHelp || item.option == kVersion) {
      const bool ok = std::fputs(item.option == kHelp ? PlainText(kUsage).append(kHelpText).c_str()
                                                      : kVersionText,
                                 out) >= 0 &&
                      std::fflush(out) == 0;
      return ok ? kExitOk : kExitError;
    }
    // The first word is the path; the others are ignored.
    if (item.option == 0) {
      arg = item.text;
      break;
    }
  }
  const std::string path1250 = platform::AnsiUpperCase(platform::Utf8ToWin1250(arg));
  if (path1250.empty()) {
    std::fprintf(err, "%s\n", PlainText(kUsage).c_str());
    std::fflush(err);
    return kExitOk;
  }
  // The argument is found as written, name by name, and only where a name is
  // not there without regard to case; its upper-cased form could match another file.
  const std::string shown = platform::Utf8ToWin1250(arg);
  std::string posix;
  try {
    posix = platform::ResolveUtf8Path(arg);
  } catch (const platform::Exception& e) {
    Say(err, "Cannot open file " + arg + ": " + platform::Win1250ToUtf8(e.what()));
    return kExitError;
  }
  return Converter(shown, posix, err).Run();
}

}  // namespace transkod
