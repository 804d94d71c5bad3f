/*
 * Picks the folder where the program keeps its files: the TISKFORM_HOME variable when set, else
 * the executable's own folder when it can be written and is no system binary folder, else the
 * current folder. HomeFolder gathers these facts from the process and the file system.
 * ChooseHomeFolder applies the rule to the facts alone, so it gives the same answer for the same
 * facts.
 */
#include "report/home_folder.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/win1250.h"

namespace report {
namespace {

std::string WithSlash(std::string folder) {
  // Either slash counts as an ending, so "C:\x\" stays as it is while "/opt/app" becomes
  // "/opt/app/".
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  return folder;
}

}  // namespace

bool IsSystemProgramFolder(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  for (std::string_view prefix : {"", "/usr", "/usr/local"}) {
    if (folder.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = folder.substr(prefix.size());
    // /games counts only under a non-empty prefix: "/usr/games" matches, a bare "/games" does not.
    if (rest == "/bin" || rest == "/sbin" || (!prefix.empty() && rest == "/games")) return true;
  }
  return false;
}

std::string ChooseHomeFolder(const HomeFacts& facts) {
  if (!facts.home.empty()) return WithSlash(facts.home);
  if (!facts.programFolder.empty() && facts.programFolderWritable &&
      !IsSystemProgramFolder(facts.programFolder))
    return WithSlash(facts.programFolder);
  return facts.currentFolder.empty() ? "./" : WithSlash(facts.currentFolder);
}

std::string HomeFolder(const char* argv0) {
  HomeFacts facts;
  if (const char* home = std::getenv("TISKFORM_HOME")) facts.home = home;
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  const std::string exe =
      n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0 ? argv0 : "");
  const size_t slash = exe.rfind('/');
  facts.programFolder = slash == std::string::npos ? "." : exe.substr(0, slash + 1);
  facts.programFolderWritable = ::access(facts.programFolder.c_str(), W_OK) == 0;
  if (::getcwd(buf, sizeof buf)) facts.currentFolder = buf;
  return platform::Utf8ToWin1250(ChooseHomeFolder(facts));
}

}  // namespace report
