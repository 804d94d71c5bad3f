// Runs the tiskform program itself, as the payroll system starts it, in a
// folder of its own with a clean environment: no display, C.UTF-8, the
// program folder `home/` (with `home/RB/`) and the data folder `data/`.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_util.h"

class ProgramTest : public ::testing::Test {
 protected:
  struct ProgramRun {
    int code;
    std::string out, err;
  };

  void SetUp() override {
    data_ = dir_ / "data";
    home_ = dir_ / "home";
    std::filesystem::create_directories(home_ + "/RB");
  }

  // `args` as a shell would split them; `env` adds variables (NAME=value ...).
  ProgramRun Tiskform(const std::string& args, const std::string& env = "") {
    // At most two minutes: a run that waits on a special file fails instead of hanging.
    const std::string cmd =
        "cd '" + dir_.path() +
        "' && timeout 120 env -u TISKFORM_DEVICE -u TISKFORM_OUTPUT -u DISPLAY -u WAYLAND_DISPLAY "
        "-u LC_ALL -u LC_NUMERIC -u LC_TIME -u TISKFORM_DECIMAL_SEPARATOR LANG=C.UTF-8 "
        "TISKFORM_HOME='" +
        home_ + "' " + env + " " TISKFORM_EXE " " + args + " >out 2>err";
    const int status = std::system(cmd.c_str());
    return {WEXITSTATUS(status), testutil::ReadFile(dir_ / "out"),
            testutil::ReadFile(dir_ / "err")};
  }

  testutil::TempDir dir_;
  std::string data_, home_;
};
