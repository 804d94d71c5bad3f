#include <cstdio>
#include <exception>
#include <string>

#include "platform/messages.h"
#include "transkod/transkod.h"

int main(int argc, char** argv) {
  try {
    return transkod::Run(argc, argv, stdout, stderr);
  } catch (const std::exception& e) {
    // Thrown before the file is replaced or written over: nothing is lost.
    platform::WriteErrorLine(std::string("Transkod: ") + e.what());
    return transkod::kExitError;
  }
}
