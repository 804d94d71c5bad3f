// Options of a CUPS print job set on a QPrinter (Qt hands them to CUPS
// with the job), and what a CUPS printer offers beyond Qt's own questions.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QPrinter;

namespace engine {

// Sets (or, with an empty value, removes) the job option `name`; options
// others set are kept. Does nothing for a printer that writes a file.
void SetCupsOption(QPrinter& printer, const QString& name, const QString& value);
QString CupsOption(const QPrinter& printer, const QString& name);

// The job is printed at the size drawn: no "fit to page" by any filter.
void SetActualSize(QPrinter& printer);

// The paper sources (trays) of a CUPS printer: the value of the job option
// "media-source" and its name for people. Empty when the printer has no
// choice or is unknown.
struct PaperSource {
  QString value, title;
};
std::vector<PaperSource> PaperSources(const QString& printerName);

}  // namespace engine
