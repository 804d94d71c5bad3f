/*
 * Tests a converter that rewrites a Windows-1250 text file as UTF-8 with CR LF line breaks.
 * RecodeText and LineRecoder are checked on strings. Run is called in-process through RunTranskod,
 * which passes temporary files as standard output and error and reads them back. Cases that need a
 * file size limit or another user instead start the TRANSKOD_EXE program through the shell and
 * read its error output from a file. Each test works in its own TempDir, and several check that a
 * refused run leaves the file's bytes, mode and inode as they were and leaves no extra file.
 */
#include "transkod/transkod.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/win1250.h"
#include "test_util.h"
#include "transkod/recoder.h"

using testutil::ReadFile;
using testutil::WriteFile;

namespace {

// The program's exit code and what it wrote to standard error and standard output.
struct Result {
  int exitCode;
  std::string err, out;
};

// Rewinds first because the program left the position at the end, then reads to EOF and closes the
// file, so each call also frees its temporary file.
std::string TakeText(FILE* f) {
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

// Runs the program in-process, capturing what it says.
Result RunTranskod(std::initializer_list<const char*> args) {
  // argv[0] is the program name, so the given arguments start at index 1 as they would in main.
  std::vector<const char*> argv{"transkod"};
  argv.insert(argv.end(), args);
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  const int code = transkod::Run(static_cast<int>(argv.size()), argv.data(), out, err);
  std::string errText = TakeText(err);
  return {code, errText, TakeText(out)};
}

}  // namespace

// Every line ends with CR LF, the last one too unless the file already ends in a break. A lone CR
// or LF counts as a break, and so does each half of LF CR or CR CR. Unassigned bytes get a
// replacement, and a byte-order mark is recoded as ordinary text.
TEST(Recoder, LineRules) {
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"empty file", "", ""},
      {"CR LF only", "\r\n", "\r\n"},
      {"a letter and CR LF", "\xE1\r\n", "\xC3\xA1\r\n"},
      {"last line without a break", "ab", "ab\r\n"},
      {"lone LF", "a\nb\n", "a\r\nb\r\n"},
      {"lone CR", "a\rb", "a\r\nb\r\n"},
      {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb\r\n"},
      {"CR CR is two breaks", "a\r\rb", "a\r\n\r\nb\r\n"},
      {"break at the end adds no line", "a\r\n\r\n", "a\r\n\r\n"},
      {"euro and unassigned", "\x80\x81\x83\x88\x90\x98",
       "\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\r\n"},
      {"byte-order mark is text", "\xEF\xBB\xBFx", "\xC4\x8F\xC2\xBB\xC5\xBCx\r\n"},
      {"tab and control bytes stay", "\t\x01", "\t\x01\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(transkod::RecodeText(c.in), c.out);
  }
}

TEST(Recoder, EveryByteAndAnySlicing) {
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != '\r' && b != '\n') all += static_cast<char>(b);
  // All bytes but CR and LF form one line, so the expected text is the platform conversion plus
  // the CR LF for the missing final break.
  const std::string expected = platform::Win1250ToUtf8(all) + "\r\n";
  EXPECT_EQ(transkod::RecodeText(all), expected);
  // A CR at the end of one chunk and its LF at the start of the next are one break.
  const std::string in = "a\r\nb\r";
  for (size_t cut = 0; cut <= in.size(); ++cut) {
    SCOPED_TRACE(cut);
    transkod::LineRecoder r;
    std::string out(64, '\0');
    // Cutting at every offset from 0 to 6 covers a CR LF split across chunks. Feed returns the
    // bytes it wrote, so each call writes after the last. Finish emits the break for the trailing
    // CR, which cannot be settled while a following LF might still come.
    size_t n = r.Feed(in.data(), cut, out.data());
    n += r.Feed(in.data() + cut, in.size() - cut, out.data() + n);
    n += r.Finish(out.data() + n);
    EXPECT_EQ(out.substr(0, n), "a\r\nb\r\n");
  }
}

TEST(Transkod, ConvertsInPlaceKeepingPermissions) {
  testutil::TempDir dir;
  const std::string file = dir / "Mzdy.txt";
  WriteFile(file, "P\xF8\xEDjmen\xED\nx");
  ::chmod(file.c_str(), 0640);
  // The argument is upper-cased; the file is still found.
  const Result r = RunTranskod({file.c_str()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(file), "P\xC5\x99\xC3\xADjmen\xC3\xAD\r\nx\r\n");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // One entry left in the folder shows the conversion left no temporary file beside the converted
  // one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  // A second run reads the UTF-8 bytes as Windows-1250 again.
  const std::string first = ReadFile(file);
  EXPECT_EQ(RunTranskod({file.c_str()}).exitCode, 0);
  // Text already in UTF-8 is not recognised, so a second run converts it once more.
  EXPECT_EQ(ReadFile(file), platform::Win1250ToUtf8(first));
}

TEST(Transkod, UsageWithoutAPath) {
  for (bool empty : {false, true}) {
    // Both no argument and an empty argument print the usage on standard error and exit with 0.
    const Result r = empty ? RunTranskod({""}) : RunTranskod({});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "(P\xC5\x99\x65vod textov\xC3\xA9ho souboru z k\xC3\xB3\x64u Windows-1250 do "
              "k\xC3\xB3\x64u UTF-8)");
    EXPECT_NE(r.err.find("Program spus\xC5\xA5te znovu jako:   Transkod Pln\xC3\xA1"
                         "CestaAN\xC3\xA1zevSouboru \n"),
              std::string::npos);
  }
}

// Options stand before the path; a file whose name begins with "-" follows "--".
TEST(Transkod, OptionsAndPathsThatLookLikeThem) {
  testutil::TempDir dir;
  const Result help = RunTranskod({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("(P\xC5\x99\x65vod textov", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos);
  const Result version = RunTranskod({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "transkod 0.1.0\n");

  const std::string named = dir / "--help";
  WriteFile(named, "\xE1");
  const std::string dashed = dir / "-x";
  WriteFile(dashed, "\xE1");
  // The working folder is changed so the relative names "--help" and "-x" name the files just
  // written. It is set back to "/" before dir removes the folder.
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  // An unknown option fails with 1 before any path is used, so the file named --help keeps its
  // bytes; "--" then makes that name a path.
  const Result unknown = RunTranskod({"--colour", "--help"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_EQ(unknown.err,
            "Transkod: unknown option --colour (a file of that name is given after --); no file "
            "was touched\n");
  EXPECT_EQ(ReadFile(named), "\xE1");
  EXPECT_EQ(RunTranskod({"--", "--help"}).exitCode, 0);
  EXPECT_EQ(ReadFile(named), "\xC3\xA1\r\n");
  // A single '-' begins a path; what follows the path is ignored.
  const Result single = RunTranskod({"-x", "--help"});
  EXPECT_EQ(single.exitCode, 0) << single.err;
  EXPECT_EQ(single.out, "");
  EXPECT_EQ(ReadFile(dashed), "\xC3\xA1\r\n");
  ASSERT_EQ(::chdir("/"), 0);
}

TEST(Transkod, RefusalsLeaveTheFileAlone) {
  testutil::TempDir dir;
  const Result missing = RunTranskod({(dir / "none.txt").c_str()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("Cannot open file "), std::string::npos) << missing.err;

  const std::string file = dir / "zero.txt";
  // The length 9 is given because the literal holds a 0 byte that would end a C string. That byte
  // follows a, b, CR, LF and one letter, so it sits at offset 5.
  const std::string bytes("ab\r\n\xE1\0tail", 9);
  WriteFile(file, bytes);
  const Result zero = RunTranskod({file.c_str()});
  EXPECT_EQ(zero.exitCode, 1);
  EXPECT_NE(zero.err.find("0 byte at offset 5"), std::string::npos) << zero.err;
  EXPECT_EQ(ReadFile(file), bytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Transkod, FailedWriteKeepsTheOriginal) {
  testutil::TempDir dir;
  const std::string file = dir / "big.txt";
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += "\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\r\n";
  // 20,000 lines of 11 bytes are 220,000 bytes in; the 400 KB out is 20 bytes per line.
  WriteFile(file, bytes);  // about 220 KB in, 400 KB out
  // trap '' XFSZ ignores the file-size signal, so a write past the ulimit fails with an error the
  // program reports instead of ending the program. The error output goes to a file in dir.
  const std::string cmd =
      "ulimit -f 300; trap '' XFSZ; " TRANSKOD_EXE " '" + file + "' 2>" + (dir / "err");
  const int status = std::system(cmd.c_str());
  const std::string err = ReadFile(dir / "err");
  // The error file is removed so the folder count below sees only the converted file.
  std::filesystem::remove(dir / "err");
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  EXPECT_NE(err.find("Cannot write file"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(file), bytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Where the new file cannot take the old one's place as it was (a folder the
// user may not write in, another user's file), the file is rewritten in
// place: converted, its owner kept; a failed write puts the old text back.
TEST(Transkod, RewritesInPlaceWhereTheFileCannotBeReplaced) {
  testutil::TempDir dir;
  const bool root = ::geteuid() == 0;
  // As root, the program runs as nobody, for whom the permissions count.
  const std::string asUser = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  ::chmod(dir.path().c_str(), 0755);
  std::filesystem::create_directories(dir / "ro");
  std::filesystem::create_directories(dir / "rw");
  // The limit prefix comes before the user prefix so the limit covers the whole command. The
  // lambda returns the exit status and the error output.
  const auto run = [&](const std::string& file, const std::string& limit = "") {
    const std::string cmd = limit + asUser + TRANSKOD_EXE " '" + file + "' 2>'" + (dir / "err") + "'";
    const int status = std::system(cmd.c_str());
    return std::make_pair(WEXITSTATUS(status), ReadFile(dir / "err"));
  };
  struct stat before {}, after {};

  const std::string inReadOnly = dir / "ro/f.txt";
  WriteFile(inReadOnly, "\xE1\n");
  ::chmod(inReadOnly.c_str(), 0666);
  ::chmod((dir / "ro").c_str(), 0555);
  ASSERT_EQ(::stat(inReadOnly.c_str(), &before), 0);
  const auto [code, err] = run(inReadOnly);
  EXPECT_EQ(code, 0) << err;
  EXPECT_EQ(ReadFile(inReadOnly), "\xC3\xA1\r\n");
  ASSERT_EQ(::stat(inReadOnly.c_str(), &after), 0);
  // The same inode and owner show the file was rewritten in place rather than replaced by a new
  // file, which the read-only folder would not allow.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);

  // Too big to write whole: refused before a byte changes, even when the
  // size limit would end the program.
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += "\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\r\n";
  ::chmod((dir / "ro").c_str(), 0755);
  WriteFile(inReadOnly, bytes);
  ::chmod((dir / "ro").c_str(), 0555);
  // 220 KB in, 400 KB out; files may grow to 300 KB.
  const auto [bigCode, bigErr] = run(inReadOnly, "prlimit --fsize=300000 ");
  EXPECT_EQ(bigCode, 1);
  EXPECT_NE(bigErr.find("File too large; it was left unchanged"), std::string::npos) << bigErr;
  EXPECT_TRUE(ReadFile(inReadOnly) == bytes);
  ::chmod((dir / "ro").c_str(), 0755);

  // The remaining case needs a file owned by another user than the one running the program, which
  // only root can set up here.
  if (!root) return;
  // Another user's file in a folder anyone may write in: its owner stays.
  ::chmod((dir / "rw").c_str(), 0777);
  const std::string others = dir / "rw/g.txt";
  WriteFile(others, "\xE1\n");
  ::chmod(others.c_str(), 0666);
  const auto [otherCode, otherErr] = run(others);
  EXPECT_EQ(otherCode, 0) << otherErr;
  EXPECT_EQ(ReadFile(others), "\xC3\xA1\r\n");
  ASSERT_EQ(::stat(others.c_str(), &after), 0);
  // Root created the file, so uid 0 after the run shows the owner was kept; the single entry in rw
  // shows no leftover file.
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "rw"), {}), 1);
}

TEST(Transkod, OnlyRegularFilesAreConverted) {
  testutil::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  // As root a device node of our own: the system's /dev/null must not be at stake.
  const std::string device = ::geteuid() == 0 ? dir / "null" : "/dev/null";
  if (::geteuid() == 0) {
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  struct Case {
    std::string path;
    const char* kind;
  } cases[] = {
      {dir / "fifo", "a FIFO"},  // without waiting for a writer
      {device, "a character device"},
      {dir / "folder", "a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    struct stat before {};
    ::stat(c.path.c_str(), &before);
    const Result r = RunTranskod({c.path.c_str()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Transkod: Cannot open file " + c.path + ": " + c.kind +
                         ", not a regular file; only a text file is converted\n");
    struct stat after {};
    ::stat(c.path.c_str(), &after);
    // Comparing mode and inode before and after shows the node was neither replaced nor changed in
    // kind.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
}

TEST(Transkod, TheNameAsGivenIsTheFileConverted) {
  testutil::TempDir dir;
  const std::string one = "\xE6\x9C\xAC.txt", other = "\xE6\x97\xA5.txt";  // 本 and 日
  for (const std::string& name : {std::string("Zprava.txt"), std::string("zprava.txt"), one, other})
    WriteFile(dir / name, "\xE1");
  struct Case {
    std::string arg;
    const char* converted;  // the one name converted; nullptr: refused
  } cases[] = {
      {dir / "zprava.txt", "zprava.txt"},
      {dir / "Zprava.txt", "Zprava.txt"},
      {dir / one, "\xE6\x9C\xAC.txt"},
      {dir / "ZPRAVA.TXT", nullptr},  // two names match without regard to case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    // All four files are written again before each case, so each case starts from unconverted text
    // whatever the previous case converted.
    for (const std::string& name : {std::string("Zprava.txt"), std::string("zprava.txt"), one, other})
      WriteFile(dir / name, "\xE1");
    const Result r = RunTranskod({c.arg.c_str()});
    EXPECT_EQ(r.exitCode, c.converted ? 0 : 1) << r.err;
    for (const std::string& name :
         {std::string("Zprava.txt"), std::string("zprava.txt"), one, other}) {
      SCOPED_TRACE(name);
      // Only the file named exactly by the argument may change; every other name must keep its
      // single byte.
      const bool converted = c.converted && name == c.converted;
      EXPECT_EQ(ReadFile(dir / name), converted ? "\xC3\xA1\r\n" : "\xE1");
    }
    // An argument that matches no name exactly but two names without regard to case is refused,
    // and both names are listed.
    if (!c.converted) {
      EXPECT_NE(r.err.find("matches 2 names: Zprava.txt, zprava.txt"), std::string::npos) << r.err;
    }
  }
  // A missing file is named as the user gave it, not upper-cased.
  const Result missing = RunTranskod({(dir / "nope.txt").c_str()});
  EXPECT_EQ(missing.err, "Transkod: Cannot open file " + (dir / "nope.txt") +
                             ": No such file or directory\n");
}

TEST(Transkod, ASecondRunWhileTheFirstHoldsTheFileIsRefused) {
  testutil::TempDir dir;
  const std::string file = dir / "mzdy.txt";
  // The test holds an flock on its own descriptor during the run. An exclusive lock stands for
  // another conversion and a shared one for a reader, and both must be refused.
  for (int lock : {LOCK_EX, LOCK_SH}) {
    SCOPED_TRACE(lock == LOCK_EX ? "another conversion" : "a reader");
    WriteFile(file, "\xE1\r\n");
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, lock), 0);
    const Result r = RunTranskod({file.c_str()});
    ::close(fd);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Transkod: Cannot open file " + file +
                         ": another program is converting or reading it; it was left unchanged\n");
    EXPECT_EQ(ReadFile(file), "\xE1\r\n");
  }
}

TEST(Transkod, LongNamesAndOtherNamesOfTheFile) {
  testutil::TempDir dir;
  // A 244-character name checks that a long name is converted and read back under the same name.
  const std::string file = dir / std::string(244, 'm');
  WriteFile(file, "\xE1");
  const Result longName = RunTranskod({file.c_str()});
  EXPECT_EQ(longName.exitCode, 0) << longName.err;
  EXPECT_EQ(ReadFile(file), "\xC3\xA1\r\n");

  WriteFile(dir / "a.txt", "\xE1");
  std::filesystem::create_hard_link(dir / "a.txt", dir / "b.txt");
  // a.txt and b.txt share one inode. The run converts under a.txt, exits with 0 and warns, and
  // b.txt keeps the old bytes, so three entries remain together with the long-named file.
  const Result linked = RunTranskod({(dir / "a.txt").c_str()});
  EXPECT_EQ(linked.exitCode, 0);
  EXPECT_EQ(linked.err, "Transkod: The file " + (dir / "a.txt") +
                            " has 2 names: it was converted under this one; the other name keeps "
                            "the old text\n");
  EXPECT_EQ(ReadFile(dir / "a.txt"), "\xC3\xA1\r\n");
  EXPECT_EQ(ReadFile(dir / "b.txt"), "\xE1");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}
