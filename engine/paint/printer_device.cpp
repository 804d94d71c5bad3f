// The printer device: the pages straight to a CUPS queue, no dialog.
#include <cups/cups.h>

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <algorithm>

#include "engine/paint/devices.h"
#include "engine/paint/painter.h"
#include "engine/paint/paper.h"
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
  const std::string name = Cp1250(info.printerName().toStdString());
  if (doc.pages.empty()) return;
  KeepHeapForBatch(doc.pages.size());

  QPrinter printer(info, QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(doc.title));
  printer.setCreator(QStringLiteral("Tiskform"));
  printer.setCopyCount(std::max(1, copies));
  // The layout placed everything from the paper's corner; the printer's
  // unprintable margins must not move it.
  printer.setFullPage(true);
  printer.setPageLayout(PaperLayout(doc.pages.front()));
  QPainter painter;
  if (!painter.begin(&printer)) throw platform::EWriteError("Cannot print to printer " + name);
  const double dpi = printer.resolution();
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    const Page& page = doc.pages[i];
    if (i > 0) {
      const Page& previous = doc.pages[i - 1];
      if (page.width != previous.width || page.height != previous.height)
        printer.setPageLayout(PaperLayout(page));
      if (!printer.newPage()) {
        painter.end();
        throw platform::EWriteError("Cannot print to printer " + name);
      }
    }
    PaintPage(doc, static_cast<int>(i), painter, PaperRect(page, dpi));
  }
  if (!painter.end() || printer.printerState() == QPrinter::Error)
    throw platform::EWriteError("Cannot print to printer " + name);
  // Qt hands the job to CUPS when the painter ends and does not say whether
  // CUPS took it (a queue that rejects jobs, a server gone away); that was
  // the last CUPS request of this thread.
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
    throw platform::EWriteError("Cannot print to printer " + name + ": " +
                                Cp1250(cupsLastErrorString()));
}

}  // namespace engine
