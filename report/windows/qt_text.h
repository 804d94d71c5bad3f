// The one place where the program's texts become Qt's and back: Windows-1250
// bytes of the run, UTF-8 of the report engine and of file names.
#pragma once

#include <QString>
#include <string>

namespace report {

// A Windows-1250 message with its CR LF line ends as Qt shows lines.
QString FromWin1250(const std::string& text1250);
QString FromUtf8(const std::string& utf8);
std::string ToUtf8(const QString& text);

// An error message for the message boxes: the engine's messages are UTF-8,
// the run's Windows-1250; text that reads as UTF-8 is taken as UTF-8.
std::string MessageToWin1250(const std::string& message);

}  // namespace report
