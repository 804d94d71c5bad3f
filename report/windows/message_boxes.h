// The program's message boxes. Each is modal and returns when the user has
// dismissed it; texts are Windows-1250 with CR LF line ends.
#pragma once

#include <QMessageBox>
#include <QString>
#include <string>

namespace report {

// The application title: the caption of the simple message boxes and of the
// standard error box.
QString ApplicationTitle();

// A message box with `icon`, `title`, the text and one OK button.
void ShowBox(QMessageBox::Icon icon, const QString& title, const std::string& text1250);

// A simple message box: the application title, the text, one OK button.
void ShowSimpleMessage(const std::string& text1250);
// The application's standard error box: the application title, a stop icon, OK.
void ShowErrorBox(const std::string& text1250);
// An error-type message dialog with a single OK button (the usage message).
void ShowErrorDialog(const std::string& text1250);

}  // namespace report
