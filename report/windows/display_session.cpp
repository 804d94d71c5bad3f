#include "report/windows/display_session.h"

#include <QApplication>
#include <cstdlib>
#include <string>

#include "engine/paint/gui_session.h"

namespace report {

struct DisplaySession::State {
  // QApplication keeps references to the arguments for its whole life. Only
  // the program's name and the platforms go to Qt: the positional arguments
  // are the job's.
  std::string name;
  std::string platforms;
  char platformOption[10] = "-platform";
  int argc = 3;
  char* argv[4] = {nullptr, nullptr, nullptr, nullptr};
  std::unique_ptr<QApplication> app;
};

DisplaySession::DisplaySession(const char* argv0) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.name = argv0 && *argv0 ? argv0 : "tiskform";
  // The platform the user chose, else X11 or Wayland; offscreen last, so that
  // an unreachable display is a fact to report, not the end of the process.
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  s.platforms = std::string(chosen && *chosen ? chosen : "xcb;wayland") + ";offscreen";
  s.argv[0] = s.name.data();
  s.argv[1] = s.platformOption;
  s.argv[2] = s.platforms.data();
  engine::QuietenQtSetUpNotes();
  s.app = std::make_unique<QApplication>(s.argc, s.argv);
  QApplication::setApplicationName(QStringLiteral("Tiskform"));
  // The main window ends the program, not the last window that closes.
  QApplication::setQuitOnLastWindowClosed(false);
}

DisplaySession::~DisplaySession() = default;

bool DisplaySession::HasDisplay() const {
  return QGuiApplication::platformName() != QLatin1String("offscreen");
}

}  // namespace report
