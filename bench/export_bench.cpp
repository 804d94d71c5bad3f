// Every file device on the form-like document of paint_bench, beside the PDF
// device: 2,000 pages each (the DOS worksheets as many as their 8,192 rows
// take; the pictures 200, which cost the same per page), each run a fresh
// process: pages per second (of wall and of the job's own CPU time) and the
// process's peak memory.
//
// `export_bench --child=DEVICE OUT PAGES` runs one job on its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "child_job.h"
#include "engine/paint/export_devices.h"
#include "engine/paint/gui_session.h"
#include "form_document.h"

namespace {

const std::filesystem::path kFolder =
    std::filesystem::temp_directory_path() / "tiskform-export-bench";

int PagesFor(std::string_view device) {
  if (device == "wk1" || device == "wq1") return 350;  // about 23 rows a page
  if (device == "png" || device == "jpeg" || device == "bmp" || device == "tiff") return 200;
  return 2000;
}

int Child(const std::string& name, const std::string& out, int pages) {
  engine::GuiSession session;
  const engine::ExportDevice* device = engine::FindExportDevice(name);
  if (!device) return 2;
  const engine::Document doc = benchform::FormDocument(pages);
  engine::Export(*device, doc, out);
  return 0;
}

void RunDevice(benchmark::State& state, std::string device) {
  const int pages = PagesFor(device);
  std::filesystem::remove_all(kFolder);
  std::filesystem::create_directories(kFolder);
  const std::string out = (kFolder / ("out." + device)).string();
  const benchjob::JobFigures figures = benchjob::RunChildJobs(state, [&] {
    const std::string child = "--child=" + device;
    const std::string count = std::to_string(pages);
    ::execl("/proc/self/exe", "export_bench", child.c_str(), out.c_str(), count.c_str(),
            static_cast<char*>(nullptr));
  });
  std::filesystem::remove_all(kFolder);
  state.counters["pages"] = pages;
  state.counters["pages/cpu_s"] = pages * static_cast<double>(state.iterations()) / figures.cpuSeconds;
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = figures.maxRssKb / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strncmp(argv[1], "--child=", 8) == 0) {
    try {
      return Child(argv[1] + 8, argv[2], std::atoi(argv[3]));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  for (const engine::ExportDevice& device : engine::ExportDevices()) {
    const std::string name(device.name);
    benchmark::RegisterBenchmark(("BM_Export/" + name).c_str(),
                                 [name](benchmark::State& state) { RunDevice(state, name); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
