/*
 * ShowBox builds every box from Windows-1250 text converted by FromWin1250. The three wrappers
 * differ only in icon and title.
 */
#include "report/windows/message_boxes.h"

#include "report/windows/qt_text.h"

namespace report {

void ShowBox(QMessageBox::Icon icon, const QString& title, const std::string& text1250) {
  QMessageBox box(icon, title, FromWin1250(text1250), QMessageBox::Ok);
  // Plain text: a message may hold file names with '<' or '&'.
  box.setTextFormat(Qt::PlainText);
  box.setObjectName(QStringLiteral("messageBox"));
  box.exec();
}

QString ApplicationTitle() {
  return QStringLiteral("Tiskform");
}

void ShowSimpleMessage(const std::string& text1250) {
  ShowBox(QMessageBox::NoIcon, ApplicationTitle(), text1250);
}

void ShowErrorBox(const std::string& text1250) {
  ShowBox(QMessageBox::Critical, ApplicationTitle(), text1250);
}

void ShowErrorDialog(const std::string& text1250) {
  // It has the same stop icon as ShowErrorBox; only the caption differs.
  ShowBox(QMessageBox::Critical, QStringLiteral("Chyba"), text1250);
}

}  // namespace report
