/*
 * Tests that WriteFileAtomically and AtomicFile replace a regular file in one step: the mode is
 * kept, symlinks are followed to their file, and other hard links keep the old bytes. FIFOs,
 * devices and a redirected standard output are written directly instead. Failures, an uncommitted
 * object, catchable signals and SIGKILL must leave the target as it was. Entries checks that no
 * temporary file is left in the folder. Signal cases run in a child made by EndedBy, so the parent
 * can inspect the folder after the child has died.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/errors.h"
#include "test_util.h"

using platform::AtomicFile;
using platform::WriteFileAtomically;
using testutil::ReadFile;
using testutil::WriteFile;

namespace {

size_t Entries(const std::string& folder) {
  // Counts only the top level of the folder; tests compare it before and after a write, so one
  // leftover temporary shows up as one extra entry.
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode;
}

// Runs `body` in a child process that then sends itself `sig`; the status
// the child ended with.
int EndedBy(int sig, const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    ::kill(::getpid(), sig);
    ::_exit(0);  // not reached: the signal ends the program
  }
  // Callers decode this raw waitpid status with WIFSIGNALED and WTERMSIG.
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

}  // namespace

TEST(AtomicFile, ReplacesRegularFilesKeepingWhatMatters) {
  testutil::TempDir dir;
  // umask can only be read by setting it, so it is set to 0 and then restored at once; with a mask
  // of 022 a new file's expected mode is 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A name of 244 bytes, close to the usual 255-byte limit for one file name, must still be
  // written and leave no extra entry.
  const std::string longName(244, 'n');
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::string written;  // the path given to the writer
    std::string target;   // where the bytes must land
    mode_t mode;
  } cases[] = {
      {"new file gets the usual mode", [] {}, dir / "new.json", dir / "new.json", 0666 & ~mask},
      {"existing mode kept", [&] {
         WriteFile(dir / "payroll.csv", "old");
         ::chmod((dir / "payroll.csv").c_str(), 0600);
       },
       dir / "payroll.csv", dir / "payroll.csv", 0600},
      {"symlink followed to its file", [&] {
         WriteFile(dir / "real.csv", "old");
         ::chmod((dir / "real.csv").c_str(), 0640);
         // The link target is relative, so it resolves inside dir; the bytes must reach real.csv
         // while link.csv stays a link, as checked below.
         std::filesystem::create_symlink("real.csv", dir / "link.csv");
       },
       dir / "link.csv", dir / "real.csv", 0640},
      {"dangling symlink creates its file", [&] {
         std::filesystem::create_symlink("later.csv", dir / "dangling.csv");
       },
       dir / "dangling.csv", dir / "later.csv", 0666 & ~mask},
      {"a 244-byte name", [] {}, dir / longName, dir / longName, 0666 & ~mask},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    // A new file adds exactly one entry and a replaced one adds none; any other count means a
    // temporary file was left or the target went elsewhere.
    const size_t before = Entries(dir.path());
    const bool existed = std::filesystem::exists(c.target);
    ASSERT_NO_THROW(WriteFileAtomically(c.written, "new bytes"));
    EXPECT_EQ(ReadFile(c.target), "new bytes");
    // Masking with 07777 drops the file-type bits, so only permissions and the setuid, setgid and
    // sticky bits are compared.
    EXPECT_EQ(Mode(c.target) & 07777, c.mode);
    EXPECT_EQ(Entries(dir.path()), before + (existed ? 0 : 1));  // no temporary file left
    if (c.written != c.target) {
      EXPECT_TRUE(std::filesystem::is_symlink(c.written));
    }
  }
}

TEST(AtomicFile, OtherNamesOfTheFileAreCounted) {
  testutil::TempDir dir;
  WriteFile(dir / "a.txt", "old");
  // After the commit b.txt still reads "old", so the replacement gives a.txt new contents without
  // writing through the shared inode.
  std::filesystem::create_hard_link(dir / "a.txt", dir / "b.txt");
  AtomicFile f(dir / "a.txt");
  EXPECT_EQ(f.TargetLinks(), 2u);
  f.Write("new");
  f.Commit();
  EXPECT_EQ(ReadFile(dir / "a.txt"), "new");
  EXPECT_EQ(ReadFile(dir / "b.txt"), "old");
}

TEST(AtomicFile, TargetsThatAreNotRegularFilesAreWrittenDirectly) {
  testutil::TempDir dir;
  // A FIFO with a reader: the bytes arrive through it, and it stays a FIFO.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // O_NONBLOCK lets this open return without a writer; the open reader then lets the writer's open
  // of the FIFO succeed instead of blocking.
  const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    AtomicFile f(dir / "fifo");
    EXPECT_TRUE(f.WritesDirectly());
    f.Write("through");
    f.Commit();
  }
  char buf[16] = {};
  // Seven bytes is the length of "through"; the zeroed buffer keeps the compare below
  // NUL-terminated.
  EXPECT_EQ(::read(reader, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "through");
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(Mode(dir / "fifo")));

  // A device stays a device. As root, a node of our own: a rename over the
  // system's /dev/null would have replaced it.
  const std::string null = ::geteuid() == 0 ? dir / "null" : "/dev/null";
  if (::geteuid() == 0) {
    ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  WriteFileAtomically(null, "gone");
  EXPECT_TRUE(S_ISCHR(Mode(null)));

  // Standard output, here redirected to a file, is written where it points.
  const int saved = ::dup(STDOUT_FILENO);
  // Standard output is pointed at a regular file in dir, so /dev/stdout resolves to that open file
  // and the write must append after "before ".
  const int file = ::open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(file, STDOUT_FILENO);
  ::close(file);
  EXPECT_EQ(::write(STDOUT_FILENO, "before ", 7), 7);
  WriteFileAtomically("/dev/stdout", "after");
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  EXPECT_EQ(ReadFile(dir / "stdout"), "before after");
  // The entries are fifo and stdout, plus the null node made when running as root.
  EXPECT_EQ(Entries(dir.path()), ::geteuid() == 0 ? 3u : 2u);
}

TEST(AtomicFile, FailuresLeaveTheTargetAndNoTemporaryFile) {
  testutil::TempDir dir;
  WriteFile(dir / "keep.txt", "old");
  {
    AtomicFile f(dir / "keep.txt");
    f.Write("half");
    // Never committed: an error between the writes and the commit.
  }
  EXPECT_EQ(ReadFile(dir / "keep.txt"), "old");
  EXPECT_EQ(Entries(dir.path()), 1u);

  // A missing parent folder and a directory target both fail in the constructor; the directory
  // stays, and only keep.txt and folder remain.
  EXPECT_THROW(AtomicFile(dir / "none/x.txt"), platform::EFCreateError);
  std::filesystem::create_directory(dir / "folder");
  EXPECT_THROW(AtomicFile(dir / "folder"), platform::EFCreateError);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
  EXPECT_EQ(Entries(dir.path()), 2u);
}

TEST(AtomicFile, SignalsRemoveTheTemporaryFile) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    testutil::TempDir dir;
    WriteFile(dir / "big.txt", "old");
    const int status = EndedBy(sig, [&] {
      AtomicFile f(dir / "big.txt");
      f.Write(std::string(1 << 20, 'x'));
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(ReadFile(dir / "big.txt"), "old");
    EXPECT_EQ(Entries(dir.path()), 1u);
  }
}

TEST(AtomicFile, NothingIsLeftEvenBySigkill) {
  testutil::TempDir dir;
  WriteFile(dir / "doc.pdf", "old");
  {
    AtomicFile probe(dir / "probe");
    // A non-empty TempPath means the temporary file has a name in the folder, which SIGKILL would
    // leave behind, so the test only runs where it has none.
    if (!probe.TempPath().empty()) GTEST_SKIP() << "the file system makes no unnamed files";
  }
  const int status = EndedBy(SIGKILL, [&] {
    AtomicFile f(dir / "doc.pdf");
    f.Write(std::string(1 << 20, 'x'));
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(ReadFile(dir / "doc.pdf"), "old");
  EXPECT_EQ(Entries(dir.path()), 1u);
}

TEST(AtomicFile, ParkedFilesWaitWithoutADescriptorAndGoOnASignal) {
  testutil::TempDir dir;
  // Committed together: every file arrives.
  {
    std::vector<std::unique_ptr<AtomicFile>> set;
    for (int i = 0; i < 3; ++i) {
      set.push_back(std::make_unique<AtomicFile>(dir / ("p" + std::to_string(i))));
      set.back()->Write("page " + std::to_string(i));
      // After Park the object holds no descriptor, and the target does not exist until Commit.
      set.back()->Park();
      EXPECT_LT(set.back()->fd(), 0);
      EXPECT_FALSE(std::filesystem::exists(dir / ("p" + std::to_string(i))));
    }
    for (auto& f : set) f->Commit();
  }
  EXPECT_EQ(ReadFile(dir / "p2"), "page 2");
  EXPECT_EQ(Entries(dir.path()), 3u);
  // Far more waiting files than a fixed table would hold: a signal removes all.
  const int status = EndedBy(SIGTERM, [&] {
    std::vector<std::unique_ptr<AtomicFile>> set;
    for (int i = 0; i < 100; ++i) {
      set.push_back(std::make_unique<AtomicFile>(dir / ("q" + std::to_string(i))));
      set.back()->Write("page");
      set.back()->Park();
    }
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  // Still only p0 to p2: none of the hundred q files survive SIGTERM.
  EXPECT_EQ(Entries(dir.path()), 3u);
}

TEST(AtomicFile, LinksOfOtherUsersInASharedFolderAreNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's link";
  testutil::TempDir dir;
  // A sticky folder anyone may write, as /tmp; a file of ours elsewhere.
  const std::string shared = dir / "shared";
  std::filesystem::create_directory(shared);
  ::chmod(shared.c_str(), 01777);
  WriteFile(dir / "passwd", "root:x:0:0");
  // An arbitrary user id other than root's, used to own the link or the folder.
  const uid_t other = 4242;
  struct Case {
    const char* name;
    uid_t linkOwner, folderOwner;
    bool followed;
  } cases[] = {
      {"another user's link is refused", other, 0, false},
      {"our own link is followed", 0, 0, true},
      {"the folder owner's link is followed", other, other, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = shared + "/out.pdf";
    std::filesystem::remove(link);
    // Restored each round because a followed case overwrites passwd.
    WriteFile(dir / "passwd", "root:x:0:0");
    std::filesystem::create_symlink(dir / "passwd", link);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
    if (c.followed) {
      WriteFileAtomically(link, "pdf");
      EXPECT_EQ(ReadFile(dir / "passwd"), "pdf");
    } else {
      try {
        WriteFileAtomically(link, "pdf");
        ADD_FAILURE() << "no error";
      } catch (const platform::EFCreateError& e) {
        // The error names the link path as given, with the system's text for a permission error.
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + link + ": Permission denied");
      }
      EXPECT_EQ(ReadFile(dir / "passwd"), "root:x:0:0");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
}

TEST(AtomicFile, WritersMayReadBackWhatTheyWrote) {
  // The TIFF and PostScript writers read their own output through the descriptor.
  testutil::TempDir dir;
  AtomicFile f(dir / "pages.tif");
  f.Write("II*+rest");
  char head[4] = {};
  // pread at offset 0 through fd() before any commit, so the descriptor must be open for reading
  // as well as writing.
  EXPECT_EQ(::pread(f.fd(), head, sizeof head, 0), 4);
  EXPECT_EQ(std::string(head, 3), "II*");
}
