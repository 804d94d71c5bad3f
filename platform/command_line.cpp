#include "platform/command_line.h"

#include <getopt.h>

#include <string_view>

namespace platform {

bool ReadCommandLine(int argc, const char* const* argv,
                     const std::vector<CommandLineOption>& options, OptionPlacement placement,
                     std::vector<CommandLineItem>& items, std::string& error) {
  std::vector<option> longOptions;
  // ':' first: a missing value is told apart from an unknown option. '-'
  // hands the words back in order; '+' stops at the first word. In both
  // modes glibc leaves argv as it is.
  std::string letters = placement == OptionPlacement::kAnywhere ? "-:" : "+:";
  // getopt hands back a long option as kLong + its index, a short one as its letter.
  constexpr int kLong = 256;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const CommandLineOption& o = options[i];
    longOptions.push_back({o.name, o.takesValue ? required_argument : no_argument, nullptr,
                           kLong + static_cast<int>(i)});
    if (o.letter) {
      letters += o.letter;
      if (o.takesValue) letters += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  optind = 0;  // a full reset: a command line may be read more than once in a process
  opterr = 0;
  char* const* args = const_cast<char* const*>(argv);
  int at = 1;
  for (;;) {
    at = optind == 0 ? 1 : optind;
    if (placement == OptionPlacement::kBeforeWords && at < argc && argv[at][0] == '-' &&
        argv[at][1] != '-' && argv[at][1] != '\0')
      break;
    const int c = getopt_long(argc, args, letters.c_str(), longOptions.data(), nullptr);
    if (c == -1) {
      at = optind;
      break;
    }
    const std::string arg = at < argc ? argv[at] : "";
    if (c == 1) {
      items.push_back({0, optarg});
    } else if (c == ':') {
      error = "option " + arg + " needs a value";
      return false;
    } else if (c == '?') {
      const std::string name = arg.substr(0, arg.find('='));
      if (optopt != 0 && arg.rfind("--", 0) == 0) {
        error = "option " + name + " takes no value";
        return false;
      }
      // A shortened name that fits more than one option.
      std::string fits;
      if (name.size() > 2 && name.rfind("--", 0) == 0)
        for (const CommandLineOption& o : options)
          if (std::string_view(o.name).rfind(name.substr(2), 0) == 0)
            fits += (fits.empty() ? "--" : ", --") + std::string(o.name);
      error = fits.find(',') != std::string::npos ? "ambiguous option " + name + " (" + fits + ")"
                                                  : "unknown option " + arg;
      return false;
    } else {
      int id = 0;
      if (c >= kLong) {
        id = options[static_cast<std::size_t>(c - kLong)].id;
      } else {
        for (const CommandLineOption& o : options)
          if (o.letter == c) id = o.id;
      }
      items.push_back({id, optarg ? optarg : ""});
    }
  }
  for (int i = at; i < argc; ++i) items.push_back({0, argv[i]});
  return true;
}

}  // namespace platform
