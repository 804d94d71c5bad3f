#include "engine/gui_application.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// Qt's notes on its own set-up (a missing runtime folder, say) mean nothing
// to a clerk printing a form; real warnings still go to standard error.
void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QStringLiteral("QStandardPaths:"))) return;
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  qt_message_output(type, context, message);
}

}  // namespace

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool hasDisplay = (display && *display) || (wayland && *wayland);
  // A batch job needs no window system; the offscreen platform starts fast
  // and works where there is no display at all.
  if (!hasDisplay || !std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(FilterMessages);
  static int argc = 1;
  static char name[] = "tiskform";
  static char* argv[] = {name, nullptr};
  // Lives until the process ends: fonts and cached glyphs refer to it.
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

}  // namespace engine
