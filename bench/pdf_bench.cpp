// Our PDF writer in the whole program: tiskform printing payslips (the demo
// template C1W, three a page) to PDF, from the process's start to the
// finished file with its fsync. The 2,000-payslip job beside ReportLab
// drawing exactly its words at the same places (bench/reportlab_peer.py,
// its drawing and saving timed alone), as a ratio taken in one run; the
// 20,000-payslip job for memory against the page count; the one-page job
// for start-up. Pages per second, peak memory, and ReportLab's figure.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "child_job.h"
#include "payslip_job.h"

namespace {

const std::string kDir = std::filesystem::temp_directory_path() / "tiskform-pdf-bench";

std::string JobDir(int payslips) {
  const std::string dir = kDir + "-" + std::to_string(payslips);
  if (!std::filesystem::exists(dir + "/data/VP.DAT")) benchjob::MakePayslipJob(dir, payslips);
  return dir;
}

int Pages(const std::string& pdf) {
  FILE* p = ::popen(("pdfinfo '" + pdf + "' 2>/dev/null | sed -n 's/^Pages: *//p'").c_str(), "r");
  int pages = 0;
  if (p) {
    if (std::fscanf(p, "%d", &pages) != 1) pages = 0;
    ::pclose(p);
  }
  return pages;
}

// ReportLab's pages per second on the words of `pdf`; 0 when it cannot run.
double ReportLab(const std::string& pdf) {
  FILE* p = ::popen(("/usr/bin/python3 '" BENCH_DIR "/reportlab_peer.py' '" + pdf + "' '" + pdf +
                     ".reportlab.pdf' 2>/dev/null")
                        .c_str(),
                    "r");
  double pages = 0, seconds = 0, rate = 0;
  if (p) {
    if (std::fscanf(p, "%lf %lf %lf", &pages, &seconds, &rate) != 3) rate = 0;
    ::pclose(p);
  }
  return rate;
}

void BM_PdfJob(benchmark::State& state) {
  const int payslips = static_cast<int>(state.range(0));
  const std::string dir = JobDir(payslips);
  const std::string out = dir + "/out.pdf";
  const auto start = std::chrono::steady_clock::now();
  const benchjob::JobFigures figures = benchjob::RunChildJobs(state, [&] {
    ::setenv("TISKFORM_HOME", (dir + "/home").c_str(), 1);
    const std::string data = dir + "/data";
    const std::string output = "--output=" + out;
    ::execl(TISKFORM_EXE, "tiskform", "--device=pdf", output.c_str(), "C1W", "F", data.c_str(),
            "VP.DAT", "SKSOUBOR", static_cast<char*>(nullptr));
  });
  const int pages = Pages(out);
  state.counters["pages"] = pages;
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = figures.maxRssKb / 1024.0;
  if (payslips == 2000) {
    // The ratio in one run: ours over the whole process, ReportLab drawing only.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    const double theirs = ReportLab(out);
    state.counters["reportlab_pages/s"] = theirs;
    if (theirs > 0 && seconds > 0) state.counters["ratio"] = pages / seconds / theirs;
  }
}

BENCHMARK(BM_PdfJob)->Arg(1)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
