// The Qt application object that fonts, the PDF writer and the printer need.
// A program that paints makes one GuiSession in main (or wherever its run
// starts) and keeps it until it has finished painting.
#pragma once

#include <memory>

class QGuiApplication;

namespace engine {

// Keeps Qt's notes that a session without a login has no runtime folder and
// that a display could not be reached off standard error; every other
// message still goes there. Idempotent.
void QuietenQtSetUpNotes();

class GuiSession {
 public:
  // Makes the QGuiApplication unless one exists, always on the offscreen
  // platform: printing needs no window system, starts faster without one,
  // and does not fail when the display the environment names is gone.
  GuiSession();
  ~GuiSession();
  GuiSession(const GuiSession&) = delete;
  GuiSession& operator=(const GuiSession&) = delete;

 private:
  std::unique_ptr<QGuiApplication> app_;
};

}  // namespace engine
