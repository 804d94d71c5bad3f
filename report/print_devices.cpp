#include "report/print_devices.h"

#include <exception>

#include "engine/paint/devices.h"
#include "engine/paint/export_devices.h"
#include "engine/paint/export_job.h"
#include "engine/paint/gui_session.h"
#include "engine/paint/qt_text_measurer.h"
#include "platform/errors.h"
#include "platform/win1250.h"
#include "report/exit_codes.h"
#include "report/print_job.h"

namespace report {

int PrintToDevice(TFTiskform& form, const Options& options, UserInterface& ui) {
  try {
    const engine::GuiSession session;
    engine::QtTextMeasurer measurer;
    const engine::Report report = JobReport(form);
    TraceBeforePrint(form.Trace());
    // The device stands where the preview would: its trace around the output,
    // the preview made as the job starts, before its pages.
    TracePreviewCreated(form.Trace());
    if (const engine::ExportDevice* device = engine::FindExportDevice(options.device)) {
      engine::ExportOptions exportOptions;
      exportOptions.dpi = options.dpi;
      exportOptions.jpegQuality = options.quality;
      exportOptions.pdfa = options.pdfa;
      exportOptions.qtPdf = options.qtPdf;
      exportOptions.outline = options.outline;
      exportOptions.sheetPerPage = options.sheetPerPage;
      exportOptions.reads = form.InputFiles();
      // Pages go to a device that writes them as they come, else it gets them all.
      engine::ExportJob(
          *device,
          [&](engine::PageSink* pages) { return LayOutJob(form, report, measurer, nullptr, pages); },
          options.output, exportOptions);
    } else {
      // The printer is found before the job is laid out, and prints its pages as they come.
      engine::PrinterJob job(options.printer);
      LayOutJob(form, report, measurer, nullptr, &job);
      job.Finish();
    }
    TracePreviewClosing(form.Trace(), [&form] { form.FormClose(); });
    return kExitOk;
  } catch (const platform::Exception& e) {
    ui.ShowError(e.what());
  } catch (const std::exception& e) {
    ui.ShowError(platform::Utf8ToWin1250(e.what()));
  }
  return kExitError;
}

}  // namespace report
