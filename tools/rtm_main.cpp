#include <exception>
#include <iostream>

#include "tools/rtm_tool.h"

int main(int argc, char** argv) {
  try {
    return rtm::Run(argc, argv, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "rtm: " << e.what() << "\n";
    return rtm::kExitError;
  }
}
