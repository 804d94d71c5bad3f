// Files with Windows semantics on POSIX. Paths are Windows-1250 text in which
// "\" and "/" both separate folders; "X:" maps to $TISKFORM_DRIVE_X (or "/").
// Folder by folder, the name as written wins; a name that is not there is
// read as Windows reads it (the last name without trailing blanks and dots, a
// folder's without a trailing dot) and matched without regard to case when
// exactly one entry matches, and refused (EAmbiguousName, naming them) when
// several do. Names with characters the
// code page lacks match only as written. Every existence test and open goes
// through here.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The POSIX (UTF-8) path that a Windows-style path names on this machine.
// Throws EAmbiguousName.
std::string ResolvePath(std::string_view windowsPath);
// The same for a path given in UTF-8 (a command-line argument), so that names
// outside the code page are found as written.
std::string ResolveUtf8Path(std::string_view utf8Path);

// The path for a message, Windows-1250: the file actually found when there is
// one, else the path as given; "/" separates folders.
std::string DisplayPath(std::string_view windowsPath);

bool FileExists(std::string_view windowsPath);  // any entry but a folder; opens check more
bool DirectoryExists(std::string_view windowsPath);

// The current directory, as Windows-1250 text.
std::string GetCurrentDir();

bool IsPathDelimiter(char c);  // "\" or "/"

// Folder part: everything up to and including the last "\", "/" or drive ":".
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileName(std::string_view path);
// Extension with its dot, from the last "." after the folder part; empty when none.
std::string ExtractFileExt(std::string_view path);
std::string IncludeTrailingBackslash(std::string_view path);

}  // namespace platform
