// The application object of the windowed program, made before any window.
// It asks for the display the environment names and, when that cannot be
// reached (a stale DISPLAY, a closed forwarding), for Qt's offscreen platform
// instead of letting Qt end the process.
#pragma once

#include <memory>

namespace report {

class DisplaySession {
 public:
  explicit DisplaySession(const char* argv0);
  ~DisplaySession();
  DisplaySession(const DisplaySession&) = delete;
  DisplaySession& operator=(const DisplaySession&) = delete;

  // False when only the offscreen platform could be had: no window can be shown.
  bool HasDisplay() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace report
