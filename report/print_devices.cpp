#include "report/print_devices.h"

#include <QGuiApplication>

#include <cstdlib>
#include <exception>

#include "engine/devices.h"
#include "engine/qt_text_measurer.h"
#include "platform/errors.h"
#include "platform/win1250.h"
#include "report/exit_codes.h"
#include "report/print_job.h"

namespace report {

void EnsureGuiApplication() {
  if (QGuiApplication::instance()) return;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool hasDisplay = (display && *display) || (wayland && *wayland);
  // A batch job needs no window system: the offscreen platform starts fast
  // and works where there is no display at all.
  if (!std::getenv("QT_QPA_PLATFORM") || !hasDisplay) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "tiskform";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

int PrintToDevice(TFTiskform& form, const Options& options, UserInterface& ui) {
  try {
    EnsureGuiApplication();
    engine::QtTextMeasurer measurer;
    const engine::Report report = JobReport(form);
    TraceBeforePrint(form.Trace());
    const engine::Document doc = LayOutJob(form, report, measurer);
    if (options.device == "pdf") {
      engine::WritePdf(doc, options.output);
    } else if (options.device == "png") {
      engine::WritePng(doc, options.output, options.dpi);
    } else {
      engine::PrintDocument(doc, options.printer, 1);
    }
    return kExitOk;
  } catch (const platform::Exception& e) {
    ui.ShowError(e.what());
  } catch (const std::exception& e) {
    ui.ShowError(platform::Utf8ToWin1250(e.what()));
  }
  return kExitError;
}

}  // namespace report
