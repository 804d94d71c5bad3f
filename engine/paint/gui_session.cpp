#include "engine/paint/gui_session.h"

#include <QGuiApplication>

namespace engine {
namespace {

QtMessageHandler previousHandler = nullptr;

// Qt notes on standard error that a session without a login has no runtime
// folder, and that a display it was asked to try cannot be reached (the
// program says that itself); a print job's output is no place for either.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg &&
      (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
       message.startsWith(QLatin1String("could not connect to display")) ||
       message.startsWith(QLatin1String("Could not load the Qt platform plugin")) ||
       message.startsWith(QLatin1String("Could not find the Qt platform plugin"))))
    return;
  if (previousHandler) previousHandler(type, context, message);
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
  QuietenQtSetUpNotes();
  // Files and printers need no window: the offscreen platform, whatever the
  // environment names, so that a display that cannot be reached does not
  // matter. QGuiApplication keeps references to the arguments for its whole
  // life and takes out those it reads: they are set afresh for each session.
  static int argc;
  static char name[] = "tiskform";
  static char option[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[4];
  argc = 3;
  argv[0] = name;
  argv[1] = option;
  argv[2] = platform;
  argv[3] = nullptr;
  app_ = std::make_unique<QGuiApplication>(argc, argv);
}

GuiSession::~GuiSession() = default;

}  // namespace engine
