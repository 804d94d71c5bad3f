// The tiskform program: the options and the positional command line, the run
// and the device that takes its result.
#pragma once

namespace report {

// The program: reads the options (report/options.h) and runs the job.
int RunTiskform(int argc, const char* const* argv);

}  // namespace report
