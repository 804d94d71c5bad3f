// Where tiskform keeps its templates (RB\), TISKFORM.INI and TISKFORM.LOG:
// $TISKFORM_HOME when set; else the program's own folder, as the payroll
// system installs it; else, for a program installed in a system folder such
// as /usr/bin or one the user cannot write to, the current folder.
#pragma once

#include <string>
#include <string_view>

namespace report {

// What the choice depends on, as the file system names it (UTF-8).
struct HomeFacts {
  std::string home;                   // $TISKFORM_HOME; empty when unset
  std::string programFolder;          // the executable's folder
  bool programFolderWritable = false;
  std::string currentFolder;          // empty when it cannot be named
};

// /bin, /sbin, /usr/bin, /usr/sbin, /usr/games and their /usr/local twins.
bool IsSystemProgramFolder(std::string_view folder);

// The folder by the rule above, ending in '/'.
std::string ChooseHomeFolder(const HomeFacts& facts);

// The folder for this process, in Windows-1250 as the run takes its paths.
// `argv0` names the program when /proc/self/exe cannot be read.
std::string HomeFolder(const char* argv0);

}  // namespace report
