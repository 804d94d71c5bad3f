// The file and printer devices of tiskform: the bound job laid out and
// written to a file device (engine/paint/export_devices.h) or a printer, without a
// window.
#pragma once

#include "report/options.h"
#include "report/run.h"
#include "report/ui.h"

namespace report {

// Writes checkpoint 20, lays the job out and sends it to `options.device`
// (a file device or the printer) between the preview's checkpoints 22, 23 and 24; once
// it is out, closes the form (26, 27) and writes 25, as the preview's close
// does. Errors are shown through `ui`, the form left open; returns an exit code.
int PrintToDevice(TFTiskform& form, const Options& options, UserInterface& ui);

}  // namespace report
