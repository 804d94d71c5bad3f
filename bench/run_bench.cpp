// A whole print job as the payroll system starts it: 100,000 payslips
// (F_VP) loaded and exported as JSON to /dev/null, trace log off; records per
// second end to end, and the program's peak memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "child_job.h"
#include "payslip_job.h"

namespace {

constexpr int kRecords = 100000;
const std::string kDir = std::filesystem::temp_directory_path() / "tiskform-bench";

void MakeJob() {
  static bool done = false;
  if (done) return;
  done = true;
  benchjob::MakePayslipJob(kDir, kRecords);
}

void BM_JsonJob(benchmark::State& state) {
  MakeJob();
  const benchjob::JobFigures figures = benchjob::RunChildJobs(state, [] {
    ::setenv("TISKFORM_HOME", (kDir + "/home").c_str(), 1);
    const std::string data = kDir + "/data";
    ::execl(TISKFORM_EXE, "tiskform", "--device=json", "--output=/dev/null", "C1W", "F",
            data.c_str(), "VP.DAT", "SKSOUBOR", static_cast<char*>(nullptr));
  });
  const long maxRss = figures.maxRssKb;
  state.counters["records/s"] =
      benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = maxRss / 1024.0;
}

BENCHMARK(BM_JsonJob)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
