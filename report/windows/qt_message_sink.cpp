/*
 * Routes platform messages to a Qt message box: errors get the critical icon, everything else
 * none, and an empty title falls back to the application title.
 */
#include "report/windows/qt_message_sink.h"

#include "report/windows/message_boxes.h"
#include "report/windows/qt_text.h"

namespace report {

void QtMessageSink::Show(const std::string& text, const std::string& title,
                         platform::MessageKind kind) {
  ShowBox(kind == platform::MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
          title.empty() ? ApplicationTitle() : FromWin1250(title), text);
}

}  // namespace report
