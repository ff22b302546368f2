// SPDX-License-Identifier: GPL-3.0-or-later
// The identification report (F1 in the candidate list) for a chosen
// candidate among 50 candidates: "sil.sil" written whole, sort of the test
// summary and the join included, and the frame of the screen it drew.
// BM_Report reports "x_write", its time over BM_ReportWriteOnly: writing the
// same finished "sil.sil" in one go, the floor of any way of making it.
// BM_ReportAtSize/N: at 10,000 and 100,000 bacteria, with the N
// encyclopedia files in the data directory and without them.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "bench_machine.h"
#include "identify/identification.h"
#include "identify/report.h"
#include "system/files.h"

namespace vemko::bench {
namespace {

constexpr int kCandidates = 50;
constexpr int kChosen = 7;

// A data directory whose identification finds 50 candidates, and the App
// left as the identification leaves it (candidate lines in names).
struct ReportSetUp {
  ReportSetUp() {
    WriteDatabase(kCandidates * kSpecies);
    machine.keys.keys = SampleKeys(40);  // twenty-one tests left undone
    machine.keys.keys.push_back("\r");
    app = std::make_unique<App>(machine.machine);
    try {
      RunIdentification(*app);
    } catch (const RunEnded&) {
    }
    while (app->table.names.get(static_cast<size_t>(count + 1)).find('%') != std::string::npos) ++count;
  }
  TempDir dir;
  BenchMachine machine;
  std::unique_ptr<App> app;
  int count = 0;  // candidates found
};

double& WriteOnlySeconds() {
  static double seconds = 0;
  return seconds;
}

void BM_ReportWriteOnly(benchmark::State& state) {
  ReportSetUp s;
  if (s.count < kChosen) return state.SkipWithError("too few candidates");
  WriteIdentificationReport(*s.app, s.count + 1, kChosen);
  std::string report;
  ReadWholeFile("sil.sil", &report);
  double total = 0, cpu = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    double cpu_start = ThreadCpuSeconds();
    WriteFileAtomic("sil.sil", report);
    double seconds = Seconds(start, Clock::now());
    cpu += ThreadCpuSeconds() - cpu_start;
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations()) * 1e3;
  WriteOnlySeconds() = total / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(report.size());
}

void BM_Report(benchmark::State& state) {
  ReportSetUp s;
  if (s.count < kChosen) return state.SkipWithError("too few candidates");
  double total = 0, cpu = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    double cpu_start = ThreadCpuSeconds();
    WriteIdentificationReport(*s.app, s.count + 1, kChosen);
    s.machine.console.Flush();
    double seconds = Seconds(start, Clock::now());
    cpu += ThreadCpuSeconds() - cpu_start;
    state.SetIterationTime(seconds);
    total += seconds;
  }
  double mean = total / static_cast<double>(state.iterations());
  std::string report;
  ReadWholeFile("sil.sil", &report);
  state.counters["candidates"] = s.count;
  state.counters["bytes"] = static_cast<double>(report.size());
  state.counters["ms"] = mean * 1e3;
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations()) * 1e3;
  if (WriteOnlySeconds() > 0) state.counters["x_write"] = mean / WriteOnlySeconds();
}

// The report for candidate 7 at N bacteria (N / 50 candidates) in a data
// directory with the N encyclopedia files ("ms"), in turns with one without
// them ("ms_no_texts"); "x_texts" is their ratio.
struct SizedReportSetUp {
  SizedReportSetUp(int n, bool texts) : dir(SharedDatabase(n, texts)) {
    InDir in(dir);
    machine.keys.keys = SampleKeys(40);
    machine.keys.keys.push_back("\r");
    app = std::make_unique<App>(machine.machine);
    try {
      RunIdentification(*app);
    } catch (const RunEnded&) {
    }
    while (app->table.names.get(static_cast<size_t>(count + 1)).find('%') != std::string::npos) ++count;
  }
  double ReportSeconds(std::vector<double>* cpu) {
    InDir in(dir);
    auto start = Clock::now();
    double cpu_start = ThreadCpuSeconds();
    WriteIdentificationReport(*app, count + 1, kChosen);
    machine.console.Flush();
    cpu->push_back(ThreadCpuSeconds() - cpu_start);
    return Seconds(start, Clock::now());
  }
  std::filesystem::path dir;
  BenchMachine machine;
  std::unique_ptr<App> app;
  int count = 0;
};

void BM_ReportAtSize(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SizedReportSetUp plain(n, false), texts(n, true);
  if (texts.count < kChosen || plain.count != texts.count) return state.SkipWithError("too few candidates");
  Paired times, cpu_times;
  for (auto _ : state) {
    times.base.push_back(plain.ReportSeconds(&cpu_times.base));
    double seconds = texts.ReportSeconds(&cpu_times.measured);
    state.SetIterationTime(seconds);
    times.measured.push_back(seconds);
  }
  times.Counters(state, "ms_no_texts", "x_texts");
  // The same without the waits for the disk, which other processes share.
  state.counters["x_texts_cpu"] = Median(cpu_times.measured) / std::max(Median(cpu_times.base), 1e-9);
  state.counters["cpu_ms"] = Median(cpu_times.measured) * 1e3;
  state.counters["candidates"] = texts.count;
}

BENCHMARK(BM_ReportWriteOnly)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportAtSize)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vemko::bench
