/*
 * Dispatches the `rtm` command line. It reads --help and --version, takes the first remaining word
 * as the sub-command, and hands the rest of argv to Check or to the render function it was given.
 * When a sub-command returns a usage error, the usage text printed here follows the sub-command's
 * own message.
 */
#include "tools/rtm_tool.h"

#include <string>
#include <vector>

#include "platform/command_line.h"

namespace rtm {
namespace {

// Printed for --help, for the help word and for a missing command, and added after any usage
// error.
const char* const kUsage =
    "usage: rtm check [--verbose] [--json] TEMPLATE...\n"
    "       rtm render TEMPLATE [--data=[PIPELINE=]FILE.json]... [--link=DETAIL.F=MASTER.F]...\n"
    "                  [--device=NAME] --output=FILE [--dpi=N] [--quality=N] [--pdfa]\n"
    "                  [--pdf-engine=direct|qt] [--outline] [--sheet-per-page] [--locale=NAME]\n"
    "\n"
    "  check      read each template as the print run does: OK or the error\n"
    "  --verbose  also the paper, the bands, their components and every note\n"
    "  --json     the report model of each template as JSON\n"
    "  render     lay the template out with the records of a tiskform json export\n"
    "             (or none) and write it with a file device (pdf, png, jpeg, bmp,\n"
    "             tiff, svg, html, xhtml, rtf, xlsx, wk1, wq1, ps; by --device or\n"
    "             the output's extension); lists what was skipped\n"
    "  --pdfa     the pdf device writes PDF/A-2b (PDF/A-1b through Qt)\n"
    "  --pdf-engine  direct: our own PDF writer (default); qt: Qt's\n"
    "  --outline  the PDF's bookmarks of the groups, whatever the template says\n"
    "  --data     FILE.json: every pipeline reads it; PIPELINE=FILE.json: the\n"
    "             records of that pipeline (one option for each)\n"
    "  --link     a detail pipeline's field equal to its master's: a subreport on\n"
    "             the detail prints the records of the master's current record\n"
    "  --locale   print numbers, dates and captions as that locale does (pt_BR,\n"
    "             en_US.UTF-8); default the environment's, C and Czech tiskform's\n";

}  // namespace

int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
        Command render) {
  enum { kHelp = 1, kVersion };
  std::vector<platform::CommandLineItem> items;
  std::string error;
  if (!platform::ReadCommandLine(argc, argv, {{"help", false, kHelp}, {"version", false, kVersion}},
                                 platform::OptionPlacement::kBeforeWords, items, error)) {
    err << "rtm: " << error << "\n" << kUsage;
    return kExitUsage;
  }
  std::vector<std::string> words;
  for (const platform::CommandLineItem& item : items) {
    // Help or version, wherever it appears among the items, ends the run at once with kExitOk.
    if (item.option == kHelp) {
      out << kUsage;
      return kExitOk;
    }
    if (item.option == kVersion) {
      out << "rtm 0.1.0\n";
      return kExitOk;
    }
    words.push_back(item.text);
  }
  if (words.empty()) {
    err << kUsage;
    return kExitUsage;
  }
  // The sub-command reads the rest, its name as its argv[0].
  const int at = argc - static_cast<int>(words.size());
  // at counts the words back from the end of argv, so it takes them to be argv's last entries. For
  // "rtm check a.rtm", argc is 3 and two words give at = 1, so Check gets argc 2 with "check" as
  // argv[0].
  const std::string& command = words.front();
  // render is null when the build has no render command, and then "render" ends as an unknown
  // command.
  Command run = command == "check" ? Check : command == "render" ? render : nullptr;
  // help is tested after the lookup but before the null test, so it never counts as unknown.
  if (command == "help") {
    out << kUsage;
    return kExitOk;
  }
  if (!run) {
    err << "rtm: unknown command " << command << "\n" << kUsage;
    return kExitUsage;
  }
  const int code = run(argc - at, argv + at, out, err);
  // Sub-commands print only their own message on a usage error; the full usage follows here.
  if (code == kExitUsage) err << kUsage;
  return code;
}

}  // namespace rtm
