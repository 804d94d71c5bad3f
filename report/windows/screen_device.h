// The screen device: the windowed program. The main window runs the job when
// it first shows, the progress window follows the record loop, the preview
// shows the laid-out pages, and closing the preview closes the main window
// and ends the program. Errors go to the standard error box and leave the
// main window open until the user closes it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/model/page.h"
#include "report/run.h"

namespace report {

// The print step up to the preview: the bound run's report with its printer
// overrides (checkpoints 15 to 19), checkpoint 20, and the pages laid out.
// Throws on a report the engine cannot lay out; the run then ends in the
// standard error box.
using LayoutFunction = std::function<engine::Document(TFTiskform& form)>;

// The job's own print step (report/print_job.h), measured with Qt's fonts.
engine::Document LayOutForScreen(TFTiskform& form);

// The usage message (Windows-1250) as an error dialog with one OK button.
// Both need a DisplaySession with a display.
void ShowUsageDialog(const std::string& text1250);

// The whole windowed program for one job: `args` are the positional
// arguments (Windows-1250), `programFolder` ends with a separator. Returns
// the exit code (report/exit_codes.h).
int RunScreenDevice(std::vector<std::string> args, std::string programFolder);

class QtUserInterface;

// The part of RunScreenDevice under an existing application object: shows
// the main window, runs `form` on its first show and returns when the event
// loop ends.
int RunWindowedJob(TFTiskform& form, QtUserInterface& ui, const LayoutFunction& layout);

}  // namespace report
