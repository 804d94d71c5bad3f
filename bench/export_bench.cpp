// Every file device on the form-like document of paint_bench, beside the PDF
// device: 2,000 pages each (the DOS worksheets as many as their 8,192 rows
// take; the pictures 200, which cost the same per page), each run a fresh
// process: pages per second (of wall and of the job's own CPU time) and the
// process's peak memory.
//
// `export_bench --child=DEVICE OUT PAGES` runs one job on its own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/paint/export_devices.h"
#include "engine/paint/gui_session.h"
#include "output_job.h"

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
  benchjob::RunOutputJob(state, "export_bench", device, (kFolder / ("out." + device)).string(),
                         pages);
  std::filesystem::remove_all(kFolder);
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> code = benchjob::RunChildIfAsked(argc, argv, Child)) return *code;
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
