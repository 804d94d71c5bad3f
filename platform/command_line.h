// The programs' command lines, read with glibc's getopt_long: long options
// (`--name`, `--name=value`, `--name value`), a few one-letter ones, words,
// and "--", after which everything is a word.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct CommandLineOption {
  const char* name;     // the long name, without "--"
  bool takesValue;
  int id;               // above 0; handed back with the option
  char letter = 0;      // a one-letter form, or 0
};

enum class OptionPlacement {
  // Options and words in any order (the inspector tools).
  kAnywhere,
  // Options only before the first word; a word that begins with a single '-'
  // ("-1", "-") is a word too and ends the options (the programs the payroll
  // system starts, whose arguments may be negative numbers). One-letter
  // options are therefore not read in this mode.
  kBeforeWords,
};

struct CommandLineItem {
  int option = 0;    // the option's id, or 0 for a word
  std::string text;  // the option's value, or the word
};

// The items of argv[1..] in their order. False, with `error` naming the
// argument, for an unknown option, a missing value or a value given to an
// option that takes none.
bool ReadCommandLine(int argc, const char* const* argv,
                     const std::vector<CommandLineOption>& options, OptionPlacement placement,
                     std::vector<CommandLineItem>& items, std::string& error);

}  // namespace platform
