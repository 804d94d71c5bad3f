/*
 * Entry point of rtm: passes the render command to Run only in builds with RTM_RENDER, and turns
 * any exception that escapes into a message on stderr and kExitError.
 */
#include <exception>
#include <iostream>

#ifdef RTM_RENDER
#include "tools/rtm_render.h"
#endif
#include "tools/rtm_tool.h"

int main(int argc, char** argv) {
  try {
    return rtm::Run(argc, argv, std::cout, std::cerr,
#ifdef RTM_RENDER
                    rtm::Render
#else
                    nullptr
#endif
    );
  } catch (const std::exception& e) {
    std::cerr << "rtm: " << e.what() << "\n";
    return rtm::kExitError;
  }
}
