/*
 * Maps a run's outcome to the exit code; only a code that matches no form depends on whether the
 * screen device ran.
 */
#include "report/exit_codes.h"

#include "report/run.h"

namespace report {

ExitCode ExitCodeOf(RunOutcome outcome, bool screen) {
  switch (outcome) {
    case RunOutcome::kNoForm:
      return screen ? kExitOk : kExitNoForm;
    case RunOutcome::kMissingTemplate:
    case RunOutcome::kError:
      return kExitError;
    case RunOutcome::kBound:
      break;
  }
  return kExitOk;
}

}  // namespace report
