// The template reader over the report definitions of the corpus, held in
// memory: the object tree alone, and tree plus report model as a run loads
// it. Target: at least 50 MB/s of template text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/model/template_reader.h"

namespace {

const std::vector<std::string>& CorpusTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> files, out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(TEMPLATE_CORPUS_DIR, ec))
      if (e.path().extension() == ".txt") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
      std::ifstream in(f, std::ios::binary);
      out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
  }();
  return texts;
}

template <typename Read>
void ReadCorpus(benchmark::State& state, Read read) {
  const auto& texts = CorpusTexts();
  if (texts.empty()) {
    state.SkipWithError("no corpus at " TEMPLATE_CORPUS_DIR);
    return;
  }
  int64_t bytes = 0;
  for (const std::string& t : texts) bytes += static_cast<int64_t>(t.size());
  for (auto _ : state)
    for (const std::string& t : texts) read(t);
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ParseObjectText(benchmark::State& state) {
  ReadCorpus(state, [](const std::string& t) {
    benchmark::DoNotOptimize(engine::ParseObjectText(t, "corpus"));
  });
}
BENCHMARK(BM_ParseObjectText)->Unit(benchmark::kMillisecond);

void BM_LoadTemplateText(benchmark::State& state) {
  ReadCorpus(state, [](const std::string& t) {
    benchmark::DoNotOptimize(engine::LoadTemplateText(t, "corpus"));
  });
}
BENCHMARK(BM_LoadTemplateText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
