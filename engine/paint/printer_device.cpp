// The printer device: the pages straight to a CUPS queue, no dialog.
#include <cups/cups.h>

#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <memory>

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

// The printer of that name (empty: the default one), or an error that says
// why there is none.
QPrinterInfo FindPrinter(const std::string& printerName) {
  const QPrinterInfo info = printerName.empty()
                                ? QPrinterInfo::defaultPrinter()
                                : QPrinterInfo::printerInfo(QString::fromStdString(printerName));
  if (!info.isNull()) return info;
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

std::unique_ptr<QPrinter> MakePrinter(const QPrinterInfo& info, const std::string& title) {
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  printer->setDocName(QString::fromStdString(title));
  printer->setCreator(QStringLiteral("Tiskform"));
  return printer;
}

}  // namespace

void PrintDocument(const Document& doc, const std::string& printerName, int copies) {
  const QPrinterInfo info = FindPrinter(printerName);
  if (doc.pages.empty()) return;
  const std::unique_ptr<QPrinter> printer = MakePrinter(info, doc.title);
  PrintPages(doc, *printer, {}, copies);
}

PrinterJob::PrinterJob(const std::string& printerName)
    : printer_(MakePrinter(FindPrinter(printerName), "")),
      pages_(std::make_unique<PagePrinter>(*printer_, 1)) {}

PrinterJob::~PrinterJob() = default;

void PrinterJob::Begin(const Document& doc, int pageCount) {
  printer_->setDocName(QString::fromStdString(doc.title));
  pages_->Begin(doc, pageCount);
}

void PrinterJob::TakePage(const Document& doc, Page&& page) {
  pages_->Print(doc, page);
}

void PrinterJob::Finish() {
  pages_->Finish();
}

}  // namespace engine
