/*
 * Tests how ChooseHomeFolder picks a home folder from four facts: the home variable, the program's
 * folder, whether that folder is writable, and the current folder. A set home variable wins.
 * Otherwise the program's folder is used when it is writable and not a system program folder, and
 * failing that the current folder. The result ends in a separator: a slash is appended unless a
 * slash or backslash is already there, "./" stands in for an unknown current folder, and "/" stays
 * "/". IsSystemProgramFolder decides what counts as a system folder.
 */
#include "report/home_folder.h"

#include <gtest/gtest.h>

using report::ChooseHomeFolder;
using report::HomeFacts;
using report::IsSystemProgramFolder;

TEST(HomeFolder, TheHomeVariableThenTheProgramsOwnFolderThenTheCurrentOne) {
  struct Case {
    const char* name;
    HomeFacts facts;
    const char* folder;
  };
  const Case cases[] = {
      {"home set, program in its own folder", {"/srv/paylon", "/opt/tf/", true, "/tmp"},
       "/srv/paylon/"},
      {"home set, program installed", {"/srv/paylon/", "/usr/bin/", true, "/tmp"},
       "/srv/paylon/"},
      {"home with a Windows separator keeps it", {"C:\\PAYLON\\", "/usr/bin/", true, "/tmp"},
       "C:\\PAYLON\\"},
      {"program in its own writable folder", {"", "/home/ucetni/paylon/", true, "/tmp"},
       "/home/ucetni/paylon/"},
      {"own folder without a slash", {"", "/home/ucetni/paylon", true, "/tmp"},
       "/home/ucetni/paylon/"},
      {"installed in /usr/bin (root may write there)", {"", "/usr/bin/", true, "/home/u/job"},
       "/home/u/job/"},
      {"installed in /usr/local/bin", {"", "/usr/local/bin/", false, "/home/u/job"},
       "/home/u/job/"},
      {"installed in /bin", {"", "/bin", true, "/home/u/job/"}, "/home/u/job/"},
      {"a folder the user cannot write to", {"", "/opt/tiskform/bin/", false, "/home/u"},
       "/home/u/"},
      {"installed, current folder unknown", {"", "/usr/bin/", true, ""}, "./"},
      {"current folder is the root", {"", "/usr/bin/", true, "/"}, "/"},
  };
  // A writable /usr/bin still falls through to the current folder, because system folders are
  // skipped whatever their permissions.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseHomeFolder(c.facts), c.folder);
  }
}

// Only exact absolute system paths match, with or without a trailing slash; subfolders, parents,
// look-alike prefixes, relative paths and empty text do not.
TEST(HomeFolder, SystemProgramFolders) {
  for (const char* f : {"/bin", "/sbin", "/usr/bin", "/usr/bin/", "/usr/sbin", "/usr/games",
                        "/usr/local/bin", "/usr/local/sbin/", "/usr/local/games"}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(IsSystemProgramFolder(f));
  }
  for (const char* f : {"/", "/usr", "/usr/local", "/usr/binx", "/usr/bin/paylon", "/games",
                        "/home/u/bin", "/opt/usr/bin", "usr/bin", ""}) {
    SCOPED_TRACE(f);
    EXPECT_FALSE(IsSystemProgramFolder(f));
  }
}
