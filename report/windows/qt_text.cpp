/*
 * Converts text between the run's Windows-1250 bytes, UTF-8 strings and QString; Windows-1250
 * always passes through UTF-8 using the platform converters.
 */
#include "report/windows/qt_text.h"

#include <QStringDecoder>

#include "platform/win1250.h"

namespace report {

QString FromWin1250(const std::string& text1250) {
  QString text = FromUtf8(platform::Win1250ToUtf8(text1250));
  // CR LF pairs become single LF so that Qt shows one line break for each.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

QString FromUtf8(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToUtf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A message that does not decode as UTF-8 is returned unchanged, being taken as Windows-1250
// already. Valid UTF-8, plain ASCII included, is converted.
std::string MessageToWin1250(const std::string& message) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text =
      decoder(QByteArrayView(message.data(), static_cast<qsizetype>(message.size())));
  if (decoder.hasError()) return message;
  return platform::Utf8ToWin1250(ToUtf8(text));
}

}  // namespace report
