/*
 * Calls RunTiskform and turns any escaping std::exception into one "Tiskform: " error line and the
 * error exit code.
 */
#include <exception>
#include <string>

#include "platform/messages.h"
#include "report/app.h"
#include "report/exit_codes.h"

int main(int argc, char** argv) {
  try {
    return report::RunTiskform(argc, argv);
  } catch (const std::exception& e) {
    platform::WriteErrorLine(std::string("Tiskform: ") + e.what());
    return report::kExitError;
  }
}
