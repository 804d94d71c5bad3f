#include "report/windows/screen_device.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/paint/gui_session.h"
#include "engine/paint/qt_text_measurer.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/win1250.h"
#include "report/data_export.h"
#include "report/exit_codes.h"
#include "report/print_job.h"
#include "report/windows/main_window.h"
#include "report/windows/message_boxes.h"
#include "report/windows/preview.h"
#include "report/windows/qt_message_sink.h"
#include "report/windows/qt_text.h"
#include "report/windows/qt_user_interface.h"

namespace report {
namespace {

// Writes the job's data with `write` into `path` whole or not at all.
void ExportData(const std::string& path, const std::function<bool(FILE*)>& write) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = ::open_memstream(&buffer, &size);
  if (!out) throw platform::EWriteError(platform::Utf8ToWin1250("Nelze zapsat soubor " + path));
  const bool ok = write(out);
  std::fclose(out);
  std::string bytes(buffer ? buffer : "", size);
  std::free(buffer);
  if (!ok) throw platform::EWriteError(platform::Utf8ToWin1250("Nelze zapsat soubor " + path));
  platform::WriteFileAtomically(path, bytes);
}

// Step 14's print: the preview with its create and close handlers, then
// checkpoint 21 and the end lines.
void PrintToPreview(TFTiskform& form, MainWindow& main, const engine::Document& doc) {
  TraceLog& trace = form.Trace();
  PreviewHooks hooks;
  hooks.created = [&trace] { TracePreviewCreated(trace); };
  hooks.closing = [&trace, &main] {
    TracePreviewClosing(trace, [&main] { main.close(); });  // FormClose: 26 and 27
  };
  hooks.exportJson = [&form](const std::string& path) {
    ExportData(path, [&form](FILE* out) {
      return ExportJson(*form.Mem(), form.ReportCode(), platform::DisplayPath(form.TemplatePath()),
                        out);
    });
  };
  hooks.exportCsv = [&form](const std::string& path) {
    ExportData(path, [&form](FILE* out) { return ExportCsv(*form.Mem(), out); });
  };
  ShowPreview(doc, hooks);
  TraceEndOfPrint(trace);
}

}  // namespace

void ShowUsageDialog(const std::string& text1250) { ShowErrorDialog(text1250); }

int RunWindowedJob(TFTiskform& form, QtUserInterface& ui, const LayoutFunction& layout) {
  MainWindow main;
  int exitCode = kExitOk;
  bool running = false;
  main.onClose = [&] {
    form.FormClose();
    // Closed by the user after a run that printed nothing: the program ends
    // here; closed by the preview, it ends once the run is over.
    if (!running) QCoreApplication::exit(exitCode);
  };
  main.onFirstShow = [&] {
    running = true;
    RunOutcome outcome = RunOutcome::kError;
    // Nothing may leave an event handler: what the run does not catch itself
    // ends it in the standard error box, as every other error does.
    try {
      outcome = form.FormShow();
      if (outcome == RunOutcome::kBound) {
        const engine::Document doc = layout(form);
        PrintToPreview(form, main, doc);
      }
    } catch (const std::exception& e) {
      outcome = RunOutcome::kError;
      ui.ShowError(MessageToWin1250(e.what()));
    }
    running = false;
    if (outcome == RunOutcome::kError) exitCode = kExitError;
    // A missing template ends the program as soon as the run returns.
    if (outcome == RunOutcome::kMissingTemplate) {
      exitCode = kExitError;
      QCoreApplication::exit(exitCode);
    } else if (main.Closed()) {
      QCoreApplication::exit(exitCode);
    }
  };
  main.show();
  QCoreApplication::exec();
  return exitCode;
}

engine::Document LayOutForScreen(TFTiskform& form) {
  const engine::Report report = JobReport(form);
  TraceBeforePrint(form.Trace());
  engine::QtTextMeasurer measurer;
  return LayOutJob(form, report, measurer);
}

int RunScreenDevice(std::vector<std::string> args, std::string programFolder) {
  QtUserInterface ui;
  const auto previous = platform::SetMessageSink(std::make_shared<QtMessageSink>());
  int code = kExitOk;
  {
    TFTiskform form(std::move(args), std::move(programFolder), ui);
    code = RunWindowedJob(form, ui, LayOutForScreen);
  }
  platform::SetMessageSink(previous);
  return code;
}

}  // namespace report
