// The `rtm` inspector of report templates. `rtm check` reads templates as the
// print run does and says what the engine makes of them.
#pragma once

#include <ostream>

namespace rtm {

enum ExitCode : int { kExitOk = 0, kExitError = 1, kExitUsage = 2 };

// A sub-command reads its own arguments; argv[0] is its name.
using Command = int (*)(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// `render` is given by the program that can paint (null: not in this build).
int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
        Command render = nullptr);

// `rtm check [--verbose] [--json] TEMPLATE...`: OK or the error
// (file:line:column) for each file; exit 0 when all read.
int Check(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace rtm
