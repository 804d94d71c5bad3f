// The run's trace log: numbered checkpoints written to TISKFORM.LOG beside
// the program when TISKFORM.INI there starts with "1". The file is opened and
// closed for every line; each traced run starts a new log. A log that cannot
// be opened is tried again at every line but reported once per run; a switch
// file that is there but cannot be read, and a log that was opened but could
// not take the line while a run is going on, throw EInOutError.
#pragma once

#include <functional>
#include <string>

#include "forms/datasets.h"

namespace report {

class TraceLog : public forms::TraceWriter {
 public:
  // `programFolder` ends with a separator; `showMessage` shows a simple message box.
  TraceLog(std::string programFolder, std::function<void(const std::string&)> showMessage);

  // Whether a trace is written: asked of TISKFORM.INI again at the next line.
  void SetUndecided() {
    state_ = State::kUndecided;
    failureTold_ = false;
  }

  // Writes one line; true when the trace is on.
  bool Write(const std::string& message);
  // While the run goes on, a failed write ends it; after it (the windows'
  // close handlers) the failure is told like a log that cannot be opened.
  void SetFailuresEndTheRun(bool on) { failuresEndTheRun_ = on; }
  void WriteLog(const std::string& message) override { Write(message); }
  bool Enabled() const override;  // decides, when undecided, without writing

  std::string LogPath() const { return folder_ + "TISKFORM.LOG"; }

 private:
  enum class State {
    kUndecided,  // TISKFORM.INI not read yet
    kOff,        // no trace
    kOn,         // lines are appended
    kFirstLine,  // on; the next line starts a new log
  };
  void Decide() const;
  enum class Append { kWritten, kNotOpened, kWriteFailed };
  // Writes `line` and CR LF (errno tells why a write failed).
  static Append AppendLine(const std::string& path, const std::string& line, bool truncate);
  std::string folder_;
  std::function<void(const std::string&)> showMessage_;
  mutable State state_ = State::kUndecided;  // decided lazily, also by Enabled()
  std::string resolvedLog_;
  bool failureTold_ = false;  // the log could not be written, and that was shown
  bool failuresEndTheRun_ = false;
};

// "d.m.yyyy hh.nn.ss.zzz " for the current local time.
std::string TraceTimeStamp();

}  // namespace report
