/*
 * Reads and edits the CUPS job options that Qt's print engine keeps as one flat name, value, name,
 * value list under an engine property, and asks CUPS for a printer's paper sources. The option
 * calls act only when the printer prints natively through CUPS and not to a file. SetCupsOption
 * rewrites the whole list without the name and then appends the new pair. PaperSources finds the
 * named destination and lists its supported media-source values with their localized titles.
 */
#include "engine/paint/cups_options.h"

#include <cups/cups.h>

#include <QPrintEngine>
#include <QPrinter>
#include <QVariant>

namespace engine {
namespace {

// The key under which Qt's CUPS print engine keeps the job's options
// (name, value, name, value, …), which its own print dialog sets too.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Native format, no output file name and an existing print engine; any other printer has no CUPS
// option list to touch.
bool PrintsThroughCups(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty() &&
         printer.printEngine();
}

}  // namespace

QString CupsOption(const QPrinter& printer, const QString& name) {
  if (!PrintsThroughCups(printer)) return {};
  const QStringList options = printer.printEngine()->property(kCupsOptions).toStringList();
  // The list is read in pairs; a trailing unpaired entry is ignored, and the first match wins.
  for (qsizetype i = 0; i + 1 < options.size(); i += 2)
    if (options[i] == name) return options[i + 1];
  return {};
}

void SetCupsOption(QPrinter& printer, const QString& name, const QString& value) {
  if (!PrintsThroughCups(printer)) return;
  QPrintEngine* engine = printer.printEngine();
  const QStringList options = engine->property(kCupsOptions).toStringList();
  QStringList kept;
  for (qsizetype i = 0; i + 1 < options.size(); i += 2)
    if (options[i] != name) kept << options[i] << options[i + 1];
  if (!value.isEmpty()) kept << name << value;
  engine->setProperty(kCupsOptions, kept);
}

void SetActualSize(QPrinter& printer) {
  // The IPP attribute, and the older filters' own option.
  SetCupsOption(printer, QStringLiteral("print-scaling"), QStringLiteral("none"));
  SetCupsOption(printer, QStringLiteral("fit-to-page"), QStringLiteral("false"));
}

std::vector<PaperSource> PaperSources(const QString& printerName) {
  std::vector<PaperSource> sources;
  // An empty name gives an empty list rather than the default printer's sources.
  if (printerName.isEmpty()) return sources;
  cups_dest_t* dests = nullptr;
  // The destination list is allocated here and freed after the lookup whether or not the name is
  // found; the dest info is freed inside.
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  const QByteArray name = printerName.toUtf8();
  if (cups_dest_t* dest = cupsGetDest(name.constData(), nullptr, count, dests)) {
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
      if (ipp_attribute_t* attr =
              cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source")) {
        for (int i = 0; i < ippGetCount(attr); ++i) {
          const char* value = ippGetString(attr, i, nullptr);
          if (!value) continue;
          const char* title =
              cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info, "media-source", value);
          // Without a localized title the raw value serves as the name too.
          sources.push_back({QString::fromUtf8(value), QString::fromUtf8(title ? title : value)});
        }
      }
      cupsFreeDestInfo(info);
    }
  }
  cupsFreeDests(count, dests);
  return sources;
}

}  // namespace engine
