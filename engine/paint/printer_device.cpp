// The printer device: the pages straight to a CUPS queue, no dialog.
#include <cups/cups.h>

#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

#include "engine/paint/devices.h"
#include "engine/paint/print_pages.h"
#include "platform/errors.h"
#include "platform/win1250.h"

namespace engine {
namespace {

// Error messages are Windows-1250 text; paths and names come in UTF-8.
std::string Cp1250(std::string_view utf8) {
  return platform::Utf8ToWin1250(utf8);
}

}  // namespace

void PrintDocument(const Document& doc, const std::string& printerName, int copies) {
  const QPrinterInfo info = printerName.empty()
                                ? QPrinterInfo::defaultPrinter()
                                : QPrinterInfo::printerInfo(QString::fromStdString(printerName));
  if (info.isNull()) {
    // No printer is known when the print server cannot be asked at all:
    // that is worth saying, not "not found".
    const std::string server = cupsServer();
    if (http_t* http = httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC,
                                    cupsEncryption(), 1, 5000, nullptr)) {
      httpClose(http);
    } else {
      throw platform::EFCreateError("Cannot reach the print server " + Cp1250(server) +
                                    " (is CUPS running?)");
    }
    throw platform::EFCreateError(printerName.empty()
                                      ? std::string("No default printer is set up")
                                      : "Printer " + Cp1250(printerName) + " not found");
  }
  if (doc.pages.empty()) return;
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(doc.title));
  printer.setCreator(QStringLiteral("Tiskform"));
  PrintPages(doc, printer, {}, copies);
}

}  // namespace engine
