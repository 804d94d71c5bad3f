// The Transkod program: converts one text file in place from Windows-1250 to
// UTF-8. The original stays untouched until the converted copy is complete
// and replaces it; where no copy can take its place (a folder the user may
// not write in, another user's file), the file is written over, with room
// taken first and the old text put back should the writing fail.
#pragma once

#include <cstdio>

namespace transkod {

enum ExitCode : int {
  kExitOk = 0,     // converted, or the usage message, help or version
  kExitError = 1,  // an error ended the program; the message says what became of the file
};

// Runs the program on its command line; `--help` and `--version` go to
// `out`, messages to `err`, in UTF-8.
int Run(int argc, const char* const* argv, FILE* out, FILE* err);

}  // namespace transkod
