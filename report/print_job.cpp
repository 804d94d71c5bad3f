/*
 * Builds the report a run prints, lays it out, and writes the fixed trace lines that frame
 * printing. JobReport starts from the loaded template or the default design and fills in a missing
 * pipeline name. It then applies the printer overrides taken from the positional arguments and the
 * run parameters. LayOutJob lays that report out over the form's memory dataset, with the print
 * time taken once for the whole job. The trace functions are called by the print paths around
 * their output.
 */
#include "report/print_job.h"

#include "engine/layout/layout.h"
#include "platform/print_time.h"
#include "platform/win1250.h"
#include "report/default_design.h"
#include "report/mem_record_source.h"
#include "report/printer_overrides.h"

namespace report {

engine::Report JobReport(TFTiskform& form) {
  engine::Report report = form.LoadedTemplate() ? form.LoadedTemplate()->report
                                                : DefaultReportDesign();
  // A template is loaded into R_X113 and keeps what it does not store: a
  // template without a pipeline prints the main window's records all the same.
  if (report.dataPipelineName.empty())
    report.dataPipelineName = DefaultReportDesign().dataPipelineName;
  std::vector<std::string> args;
  // Arguments are collected from 1 up to ParamCount, so args[0] holds argument 1, as
  // ApplyPrinterOverrides expects.
  for (int n = 1; n <= form.ParamCount(); ++n) args.push_back(form.Arg(n));
  ApplyPrinterOverrides(report.printerSetup, report.units, args, form.Parameters(),
                        [&form](const std::string& line) { form.Trace().Write(line); });
  return report;
}

engine::Document LayOutJob(TFTiskform& form, const engine::Report& report,
                           engine::TextMeasurer& measurer, std::vector<engine::Note>* notes,
                           engine::PageSink* pages) {
  engine::LayoutOptions options;
  options.printDateTime = platform::PrintDateTime();
  options.notes = notes;
  options.pages = pages;
  // With no memory dataset the report is laid out with no record source.
  if (!form.Mem()) return engine::LayOutReport(report, nullptr, measurer, options);
  // The source moves the dataset's cursor and lives only for this call; pages handed to a sink are
  // made during the call.
  MemRecordSource source(*form.Mem());
  return engine::LayOutReport(report, &source, measurer, options);
}

void TraceBeforePrint(TraceLog& trace) {
  // This is the only line here with non-ASCII text, so it alone is converted to Windows-1250.
  trace.Write(platform::Utf8ToWin1250("TFTiskform.FormShow: 20 - Před R_X113.Print"));
}

void TracePreviewCreated(TraceLog& trace) {
  trace.Write("TFTiskform.R_X113PPreviewFormCreate: 22 - Z");
  trace.Write("TFTiskform.R_X113PPreviewFormCreate: 23 - K");
}

void TracePreviewClosing(TraceLog& trace, const std::function<void()>& closeMainWindow) {
  trace.Write("TFTiskform.R_X113PPreviewFormClose: 24 - Z");
  // The close runs between the two closing lines, so the lines it writes itself fall inside them.
  closeMainWindow();
  trace.Write("TFTiskform.R_X113PPreviewFormClose: 25 - K");
}

void TraceEndOfPrint(TraceLog& trace) {
  trace.Write("TFTiskform.FormShow: 21 - Po R_X113.Print");
  trace.Write("************ KONEC programu Tiskform");
  trace.Write("");
}

}  // namespace report
