// Exit codes of tiskform, in one place for callers that run jobs in batch;
// part of the run, which knows how a job ended.
#pragma once

namespace report {

enum ExitCode : int {
  kExitOk = 0,         // printed or exported; the usage message; a code that matches no
                       // form with the screen device (the window ends silently)
  kExitError = 1,      // an error ended the run, the missing template included
  kExitBadOption = 2,  // an option the program does not know, or a bad value
  kExitNoForm = 3,     // a code that matches no form, with any device but the screen
};

enum class RunOutcome;  // report/run.h

// The exit code of a run's outcome: kExitOk for data bound and ready, whose
// printing or export then decides. A code that matches no form ends silently
// in the preview's window (`screen`), and with kExitNoForm anywhere else.
ExitCode ExitCodeOf(RunOutcome outcome, bool screen);

}  // namespace report
