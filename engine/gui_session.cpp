#include "engine/gui_session.h"

#include <QGuiApplication>
#include <cstdlib>

namespace engine {
namespace {

QtMessageHandler previousHandler = nullptr;

// Qt notes on standard error that a session without a login has no runtime
// folder; a print job's output is no place for that.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg &&
      message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  if (previousHandler) previousHandler(type, context, message);
}

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

void QuietenQtSetUpNotes() {
  static const bool installed = [] {
    previousHandler = qInstallMessageHandler(QuietHandler);
    return true;
  }();
  (void)installed;
}

GuiSession::GuiSession() {
  if (QGuiApplication::instance()) return;
  if (!HasDisplay()) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QuietenQtSetUpNotes();
  // QGuiApplication keeps references to both for its whole life.
  static int argc = 1;
  static char name[] = "tiskform";
  static char* argv[] = {name, nullptr};
  app_ = std::make_unique<QGuiApplication>(argc, argv);
}

GuiSession::~GuiSession() = default;

}  // namespace engine
