// A benchmark iteration that runs a whole job in a child process: the
// program's own start-up and its peak memory are part of the figure.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace benchjob {

struct JobFigures {
  long maxRssKb = 0;
  double cpuSeconds = 0;  // user and system time of all iterations
};

// Each iteration forks and calls `exec` in the child (which must not return);
// the iteration's time is the child's wall time.
inline JobFigures RunChildJobs(benchmark::State& state, const std::function<void()>& exec) {
  JobFigures figures;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      try {
        exec();
      } catch (...) {
      }
      ::_exit(127);
    }
    if (pid < 0) {
      state.SkipWithError("fork failed");
      break;
    }
    int status = 0;
    struct rusage ru {};
    ::wait4(pid, &status, 0, &ru);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the job failed");
    figures.maxRssKb = std::max(figures.maxRssKb, ru.ru_maxrss);
    figures.cpuSeconds +=
        ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  }
  return figures;
}

}  // namespace benchjob
