#include "report/trace_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/win1250.h"
#include "platform/write_fully.h"

namespace report {

TraceLog::TraceLog(std::string programFolder, std::function<void(const std::string&)> showMessage)
    : folder_(std::move(programFolder)), showMessage_(std::move(showMessage)) {}

std::string TraceTimeStamp() {
  struct timeval tv {};
  ::gettimeofday(&tv, nullptr);
  struct tm t {};
  const time_t secs = tv.tv_sec;
  ::localtime_r(&secs, &t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d.%d.%04d %02d.%02d.%02d.%03d ", t.tm_mday, t.tm_mon + 1,
                t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec,
                static_cast<int>(tv.tv_usec / 1000));
  return buf;
}

void TraceLog::Decide() const {
  if (state_ != State::kUndecided) return;
  state_ = State::kOff;
  std::string path;
  try {
    path = platform::ResolvePath(folder_ + "TISKFORM.INI");
  } catch (const platform::Exception&) {
    return;  // no single switch file: no trace
  }
  // Only a regular file is a switch file (a folder is none, as Windows sees
  // it; a FIFO or a device must not hold the run up); one that is there but
  // cannot be read is an error of the run.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  char first = 0;
  const ssize_t got = fd < 0 ? -1 : ::read(fd, &first, 1);
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (got < 0)
    throw platform::EInOutError("Cannot read file " + platform::DisplayPath(path) + ": " +
                                std::strerror(error));
  if (got == 1 && first == '1') state_ = State::kFirstLine;
}

bool TraceLog::Enabled() const {
  Decide();
  return state_ == State::kOn || state_ == State::kFirstLine;
}

bool TraceLog::Write(const std::string& message) {
  Decide();
  if (state_ != State::kOn && state_ != State::kFirstLine) return false;
  const std::string line = TraceTimeStamp() + message + " ";
  // Found once: the folder does not move during a run.
  bool found = true;
  if (resolvedLog_.empty()) {
    try {
      resolvedLog_ = platform::ResolvePath(LogPath());
    } catch (const platform::Exception&) {
      found = false;
    }
  }
  const bool first = state_ == State::kFirstLine;
  state_ = State::kOn;
  const Append result = found ? AppendLine(resolvedLog_, line, first) : Append::kNotOpened;
  // A log that was opened but could not take the line: an input/output error,
  // which ends the run while one is going on.
  if (result == Append::kWriteFailed && failuresEndTheRun_)
    throw platform::EInOutError("Cannot write file " + platform::DisplayPath(LogPath()) + ": " +
                                std::strerror(errno));
  if (result != Append::kWritten) {
    // Every line tries again, but the two messages are told once: a long job
    // would otherwise show them at every checkpoint.
    if (!failureTold_) {
      showMessage_("Nelze zapisovat do souboru " + platform::DisplayPath(LogPath()) +
                   platform::Utf8ToWin1250(" pravděpodobně je zakázán zápis do souboru"));
      showMessage_(line);
    }
    failureTold_ = true;
    // The next line starts the log afresh if this one was to.
    if (first) state_ = State::kFirstLine;
  }
  return true;
}

TraceLog::Append TraceLog::AppendLine(const std::string& path, const std::string& line,
                                       bool truncate) {
  // Non-blocking: a FIFO without a reader fails at once instead of waiting.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY |
                            (truncate ? O_TRUNC : O_APPEND),
                        0666);
  if (fd < 0) return Append::kNotOpened;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Append::kNotOpened;
  }
  const std::string bytes = line + "\r\n";
  // A short write is carried on, so that the error comes out (a full disk, a size limit).
  const bool written = platform::WriteFully(fd, bytes);
  const int error = errno;
  const bool closed = ::close(fd) == 0;
  if (!written) errno = error;
  return written && closed ? Append::kWritten : Append::kWriteFailed;
}

}  // namespace report
