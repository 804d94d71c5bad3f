#include "report/print_devices.h"

#include <exception>

#include "engine/paint/devices.h"
#include "engine/paint/export_devices.h"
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
    const engine::Document doc = LayOutJob(form, report, measurer);
    // The device stands where the preview would: its trace around the output.
    TracePreviewCreated(form.Trace());
    if (const engine::ExportDevice* device = engine::FindExportDevice(options.device)) {
      engine::ExportOptions exportOptions;
      exportOptions.dpi = options.dpi;
      exportOptions.jpegQuality = options.quality;
      exportOptions.pdfa = options.pdfa;
      exportOptions.qtPdf = options.qtPdf;
      exportOptions.outline = options.outline;
      exportOptions.sheetPerPage = options.sheetPerPage;
      engine::Export(*device, doc, options.output, exportOptions);
    } else {
      engine::PrintDocument(doc, options.printer, 1);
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
