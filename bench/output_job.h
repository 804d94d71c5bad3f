// The job the output benchmarks share: a form-like document (per page 80
// Czech texts in regular and bold, 6 rectangles, 14 lines; the page number
// and the amounts change from page to page) written by a device in a child
// process of the benchmark itself (`PROGRAM --child=MODE OUT PAGES`), and its
// figures: pages per second of wall and of the job's own CPU time, and the
// peak memory.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "child_job.h"
#include "engine/model/page.h"

namespace benchform {

inline const char* const kLabels[] = {"Příjmení",
                               "Jméno",
                               "Osobní číslo",
                               "Rodné číslo",
                               "Středisko",
                               "Pracovní zařazení",
                               "Tarifní třída",
                               "Odpracované dny",
                               "Odpracované hodiny",
                               "Základní mzda",
                               "Příplatek za noc",
                               "Příplatek za sobotu",
                               "Přesčasy",
                               "Prémie",
                               "Náhrada mzdy",
                               "Hrubá mzda",
                               "Sociální pojištění",
                               "Zdravotní pojištění",
                               "Záloha na daň",
                               "Sleva na poplatníka",
                               "Daňové zvýhodnění",
                               "Čistá mzda",
                               "Srážky celkem",
                               "Stravenky",
                               "K výplatě",
                               "Číslo účtu",
                               "Kód banky",
                               "Variabilní symbol",
                               "Dovolená zůstatek",
                               "Nemocenská",
                               "Úrazové pojištění",
                               "Penzijní připojištění",
                               "Životní pojištění",
                               "Exekuce",
                               "Odbory",
                               "Půjčka",
                               "Zálohy",
                               "Doplatek",
                               "Přeplatek",
                               "Vyúčtování"};
static_assert(std::size(kLabels) == 40);

inline std::string Amount(long hundredths) {
  std::string digits = std::to_string(hundredths / 100);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  char cents[16];
  std::snprintf(cents, sizeof cents, ",%02ld Kč", hundredths % 100);
  return grouped + cents;
}

inline engine::Document FormDocument(int pages) {
  engine::Document doc;
  doc.title = "Výplatní lístky";
  engine::FontSpec label, value, heading, small;
  label.pointSize = 8;
  value.pointSize = 9;
  value.bold = true;
  heading.pointSize = 14;
  heading.bold = true;
  small.pointSize = 7;
  const int fLabel = doc.FontIndex(label), fValue = doc.FontIndex(value),
            fHeading = doc.FontIndex(heading), fSmall = doc.FontIndex(small);
  doc.pages.reserve(static_cast<size_t>(pages));
  for (int p = 0; p < pages; ++p) {
    engine::Page page;
    page.width = 210000;
    page.height = 297000;
    page.pageNo = p + 1;
    page.items.reserve(100);
    auto text = [&](int32_t x, int32_t y, std::string s, int font) {
      engine::TextRun run;
      run.x = x;
      run.baseline = y;
      run.text = std::move(s);
      run.font = font;
      page.items.emplace_back(std::move(run));
    };
    auto box = [&](int32_t x, int32_t y, int32_t w, int32_t h, bool filled) {
      engine::ShapeItem shape;
      shape.box = {x, y, w, h};
      shape.filled = filled;
      shape.fill = 0xE0E0E0;
      shape.outlineWidth = 200;
      page.items.emplace_back(shape);
    };
    box(15000, 15000, 180000, 20000, true);
    box(15000, 40000, 88000, 205000, false);
    box(107000, 40000, 88000, 205000, false);
    box(15000, 250000, 180000, 15000, false);
    box(15000, 270000, 85000, 12000, false);
    box(110000, 270000, 85000, 12000, false);
    text(20000, 28000, "Výplatní lístek za měsíc listopad 2026", fHeading);
    text(150000, 28000, "Strana " + std::to_string(p + 1) + " z " + std::to_string(pages), fLabel);
    for (int i = 0; i < 38; ++i) {
      const int32_t column = i < 19 ? 18000 : 110000;
      const int32_t y = 50000 + (i % 19) * 10000;
      text(column, y, kLabels[i], fLabel);
      const long amount = 100000L + p * 1733L + i * 98765L;
      text(column + 50000, y, Amount(amount), fValue);
      // A number, as a data text of the layout carries it.
      std::get<engine::TextRun>(page.items.back()).value = {engine::RunValue::Kind::kNumber, -1,
                                                            amount / 100.0};
    }
    text(18000, 260000, kLabels[38], fLabel);
    text(60000, 260000, Amount(2300000L + p * 17L), fValue);
    text(18000, 278000, kLabels[39], fSmall);
    engine::FontSpec underlined = small;
    underlined.underline = true;
    text(60000, 278000, "podtrženo", doc.FontIndex(underlined));
    text(113000, 278000, "Žluťoučký kůň úpěl ďábelské ódy", fSmall);
    for (int i = 0; i < 14; ++i) {  // rules under the first rows, left and right
      const int32_t y = 52500 + (i / 2) * 10000, x = i % 2 ? 110000 : 18000;
      page.items.emplace_back(engine::LineItem{x, y, x + 82000, y, engine::kBlack, i < 2 ? 300 : 0,
                                               engine::PenStyle::kSolid});
    }
    doc.pages.push_back(std::move(page));
  }
  return doc;
}

}  // namespace benchform

namespace benchjob {

// What a child runs: `mode` writing `pages` pages to `out`; its exit code.
using OutputJob = std::function<int(const std::string& mode, const std::string& out, int pages)>;

// The exit code of the job when the command line is a child's, else none:
// `main` goes on to the benchmarks.
inline std::optional<int> RunChildIfAsked(int argc, char** argv, const OutputJob& job) {
  if (argc != 4 || std::strncmp(argv[1], "--child=", 8) != 0) return std::nullopt;
  try {
    return job(argv[1] + 8, argv[2], std::atoi(argv[3]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

// Each iteration runs `program --child=MODE OUT PAGES` as a fresh process.
// The machines are shared: pages per second of the job's own CPU time show
// what a quiet machine would do.
inline void RunOutputJob(benchmark::State& state, const char* program, const std::string& mode,
                         const std::string& out, int pages) {
  const JobFigures figures = RunChildJobs(state, [&] {
    const std::string child = "--child=" + mode;
    const std::string count = std::to_string(pages);
    ::execl("/proc/self/exe", program, child.c_str(), out.c_str(), count.c_str(),
            static_cast<char*>(nullptr));
  });
  state.counters["pages"] = pages;
  state.counters["pages/cpu_s"] = pages * static_cast<double>(state.iterations()) / figures.cpuSeconds;
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = figures.maxRssKb / 1024.0;
}

}  // namespace benchjob
