// The main of the window tests: a private X server (Xvfb) of a known size,
// so that the tests see the same screen everywhere and never show windows
// on the user's display, then the application object and the tests.
// The windows keep their settings in a temporary folder. Built with
// TISKFORM_SCALE_FACTOR, the screen has that many device pixels a pixel.
// TISKFORM_TEST_DISPLAY names a server to use instead (scripts/screenshots.sh
// runs one with a window manager, for screenshots with window frames).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

pid_t StartXvfb() {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The server goes when the tests go, however they end, and keeps quiet.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    const std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  // Xvfb writes the display number when it is ready for clients.
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) {
    std::fprintf(stderr, "window tests: Xvfb did not start (apt-get install xvfb)\n");
    std::exit(1);
  }
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  pid_t xvfb = -1;
  if (const char* display = std::getenv("TISKFORM_TEST_DISPLAY"); display && *display)
    ::setenv("DISPLAY", display, 1);
  else
    xvfb = StartXvfb();
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The windows' settings (QSettings) in a folder of the tests' own, never the user's.
  char settings[] = "/tmp/tiskform-window-tests-XXXXXX";
  if (::mkdtemp(settings)) ::setenv("XDG_CONFIG_HOME", settings, 1);
#ifdef TISKFORM_SCALE_FACTOR
  // A screen of high resolution: everything drawn at this many device pixels a pixel.
  ::setenv("QT_SCALE_FACTOR", TISKFORM_SCALE_FACTOR, 1);
#endif
  int result;
  {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    result = RUN_ALL_TESTS();
  }
  std::filesystem::remove_all(settings);
  if (xvfb > 0) {
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);
  }
  return result;
}
