#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/ascii.h"
#include "platform/errors.h"
#include "platform/win1250.h"

namespace platform {
namespace {

bool Exists(const std::string& posix) {
  struct stat st;
  return ::lstat(posix.c_str(), &st) == 0;
}

// A name that survives the trip through the code page; only such names can be
// compared without regard to case (others would all read as "?").
bool Representable(const std::string& utf8) {
  return Win1250ToUtf8(Utf8ToWin1250(utf8)) == utf8;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The entries of `folder` whose names equal `name` without regard to case.
std::vector<std::string> MatchesInFolder(const std::string& folder, const std::string& nameUtf8) {
  std::vector<std::string> found;
  if (!Representable(nameUtf8)) return found;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return found;
  const std::string wanted = AnsiUpperCase(Utf8ToWin1250(nameUtf8));
  while (dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (Representable(entry) && AnsiUpperCase(Utf8ToWin1250(entry)) == wanted)
      found.push_back(entry);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

// The name Windows opens for `name`: the last name of a path loses its
// trailing blanks and dots ("VP.DAT  " opens VP.DAT), a folder's name one
// trailing dot.
std::string WindowsName(const std::string& name, bool last) {
  size_t end = name.size();
  if (last) {
    while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '.')) --end;
  } else if (end > 0 && name[end - 1] == '.') {
    --end;
  }
  return name.substr(0, end);
}

// A path's root (a drive's folder, "/" or nothing) and its names.
struct SplitResult {
  std::string root;
  std::vector<std::string_view> parts;
};

// Splits `rest` at "\\" and "/"; leaves in `rest` what follows the drive.
SplitResult SplitPath(std::string_view& rest) {
  SplitResult r;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    const char drive = AsciiUpper(rest[0]);
    // Built by appending and by construction: GCC 12 at -O3 warns falsely
    // (-Wrestrict) on "text" + char and on assigning a literal here.
    std::string var = "TISKFORM_DRIVE_";
    var += drive;
    const char* value = std::getenv(var.c_str());
    r.root = std::string(value && *value ? value : "/");
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsPathDelimiter(rest[0])) {
    r.root = std::string(1, '/');
  }
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || IsPathDelimiter(rest[i])) {
      if (i > start) r.parts.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  return r;
}

// `toUtf8` turns one name of the path into UTF-8.
template <typename ToUtf8>
std::string Resolve(std::string_view path, ToUtf8 toUtf8) {
  std::string_view rest = path;
  SplitResult split = SplitPath(rest);
  std::string result = std::move(split.root);
  const bool endsInFolder = !rest.empty() && IsPathDelimiter(rest.back());
  for (size_t i = 0; i < split.parts.size(); ++i) {
    const std::string_view part = split.parts[i];
    std::string name = toUtf8(part);
    std::string candidate = Join(result, name);
    if (part != "." && part != ".." && !Exists(candidate)) {
      // Not there as written: as Windows would read it, then without regard to case.
      const std::string trimmed = WindowsName(name, i + 1 == split.parts.size() && !endsInFolder);
      if (!trimmed.empty() && trimmed != name) {
        name = trimmed;
        candidate = Join(result, name);
      }
    }
    if (part != "." && part != ".." && !Exists(candidate)) {
      const std::vector<std::string> found = MatchesInFolder(result, name);
      if (found.size() == 1) {
        candidate = Join(result, found[0]);
      } else if (found.size() > 1) {
        std::string list;
        for (const std::string& f : found) list += (list.empty() ? "" : ", ") + f;
        throw EAmbiguousName(Utf8ToWin1250("The name " + candidate +
                                           " is not there as written and matches " +
                                           std::to_string(found.size()) + " names: " + list));
      }
    }
    result = std::move(candidate);
  }
  if (result.empty()) return std::string(1, '.');  // the empty path
  // A trailing separator means "the folder", which POSIX calls do not mind.
  if (endsInFolder && result.back() != '/') result += '/';
  return result;
}

}  // namespace

bool IsPathDelimiter(char c) {
  return c == '\\' || c == '/';
}

std::string ResolvePath(std::string_view windowsPath) {
  return Resolve(windowsPath, [](std::string_view part) { return Win1250ToUtf8(part); });
}

std::string ResolveUtf8Path(std::string_view utf8Path) {
  return Resolve(utf8Path, [](std::string_view part) { return std::string(part); });
}

std::string DisplayPath(std::string_view windowsPath) {
  try {
    return Utf8ToWin1250(ResolvePath(windowsPath));
  } catch (const EAmbiguousName&) {
    std::string shown(windowsPath);
    for (char& c : shown)
      if (c == '\\') c = '/';
    return shown;
  }
}

bool FileExists(std::string_view windowsPath) {
  if (windowsPath.empty()) return false;
  struct stat st;
  return ::stat(ResolvePath(windowsPath).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view windowsPath) {
  if (windowsPath.empty()) return false;
  struct stat st;
  return ::stat(ResolvePath(windowsPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GetCurrentDir() {
  std::vector<char> buf(4096);
  while (!::getcwd(buf.data(), buf.size())) {
    if (buf.size() > (1u << 20)) return ".";
    buf.resize(buf.size() * 2);
  }
  return Utf8ToWin1250(buf.data());
}

std::string ExtractFilePath(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    const char c = path[i - 1];
    if (IsPathDelimiter(c) || c == ':') return std::string(path.substr(0, i));
  }
  return {};
}

std::string ExtractFileName(std::string_view path) {
  return std::string(path.substr(ExtractFilePath(path).size()));
}

std::string ExtractFileExt(std::string_view path) {
  const std::string name = ExtractFileName(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string IncludeTrailingBackslash(std::string_view path) {
  std::string s(path);
  if (s.empty() || !IsPathDelimiter(s.back())) s += '\\';
  return s;
}

}  // namespace platform
