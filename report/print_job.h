// The print step of a run: the report it prints (the template it read, or the
// report component's own design when the code loads none), with the paper
// height and margins overridden and the main window's pipeline where the
// template names none, laid out over the memory dataset.
#pragma once

#include <functional>

#include <vector>

#include "engine/model/page.h"
#include "engine/model/report_model.h"
#include "report/run.h"

namespace report {

// The report with the printer overrides applied; writes checkpoints 15 to 19.
engine::Report JobReport(TFTiskform& form);

// The pages of the bound job printed with `report`. `notes` (may be null)
// gets what the layout could not print as designed; `pages` (may be null)
// takes the pages as they are made instead of the document.
engine::Document LayOutJob(TFTiskform& form, const engine::Report& report,
                           engine::TextMeasurer& measurer,
                           std::vector<engine::Note>* notes = nullptr,
                           engine::PageSink* pages = nullptr);

// Checkpoint 20, before the report prints.
void TraceBeforePrint(TraceLog& trace);

// The preview's trace: checkpoints 22 and 23 when it has been made, and when
// it closes 24, `closeMainWindow` (which writes 26 and 27) and 25. The file
// and printer devices write them too, around their output, so that every
// printed run leaves the same trace.
void TracePreviewCreated(TraceLog& trace);
void TracePreviewClosing(TraceLog& trace, const std::function<void()>& closeMainWindow);

// The trace lines that end a printed run: checkpoint 21, the end line and an
// empty line.
void TraceEndOfPrint(TraceLog& trace);

}  // namespace report
