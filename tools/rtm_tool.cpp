#include "tools/rtm_tool.h"

namespace rtm {
namespace {

const char* const kUsage =
    "usage: rtm check [--verbose] [--json] TEMPLATE...\n"
    "       rtm render TEMPLATE [--data=FILE.json] --output=OUT.pdf|OUT.png [--dpi=N]\n"
    "\n"
    "  check      read each template as the print run does: OK or the error\n"
    "  --verbose  also the paper, the bands, their components and every note\n"
    "  --json     the report model of each template as JSON\n"
    "  render     lay the template out with the records of a tiskform json export\n"
    "             (or none) and write it as PDF or PNG pages; lists what was skipped\n";

}  // namespace

int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
        Command render) {
  if (argc < 2) {
    err << kUsage;
    return kExitUsage;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "help") {
    out << kUsage;
    return kExitOk;
  }
  if (command == "--version") {
    out << "rtm 0.1.0\n";
    return kExitOk;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "check") {
    const int code = Check(args, out, err);
    if (code == kExitUsage) err << kUsage;
    return code;
  }
  if (command == "render" && render) {
    const int code = render(args, out, err);
    if (code == kExitUsage) err << kUsage;
    return code;
  }
  err << "rtm: unknown command " << command << "\n" << kUsage;
  return kExitUsage;
}

}  // namespace rtm
