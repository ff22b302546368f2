// SPDX-License-Identifier: GPL-3.0-or-later
// A whole identification as the user sees it, at 450 and 10,000 bacteria:
// from the Enter in the grid until the candidates are drawn and written to
// the terminal and the grid waits for the next key; work files, sort and
// all (sound off). BM_Identification/N reports "x_files", its time over
// BM_IdentificationFiles/N: the work files alone (reading "index", writing
// and reading back "sil" and "sil1" with the same candidate lines, removing
// both), the floor that any way of doing it must pay.
// BM_IdentificationAtSize/N: at 10,000 and 100,000 bacteria, with the N
// encyclopedia files in the data directory and without them.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "bench_machine.h"
#include "identify/identification.h"
#include "system/files.h"

namespace vemko::bench {
namespace {

struct Identified {
  double seconds = 0, cpu_seconds = 0;
  std::vector<std::string> candidates;
};

// One identification in the data directory; the time of the Enter alone.
Identified IdentifyOnce(bool keep_candidates) {
  BenchMachine m;
  m.keys.keys = SampleKeys(kProfileLength);
  m.keys.keys.push_back("\r");
  const int enter = static_cast<int>(m.keys.keys.size()) - 1;
  Clock::time_point start, drawn;
  double cpu_start = 0, cpu_drawn = 0;
  m.keys.on_wait = [&](int taken) {
    if (taken == enter) {
      start = Clock::now();
      cpu_start = ThreadCpuSeconds();
    }
    if (taken == enter + 1) {
      drawn = Clock::now();
      cpu_drawn = ThreadCpuSeconds();
    }
  };
  Identified result;
  App app(m.machine);
  try {
    RunIdentification(app);
  } catch (const RunEnded&) {
  } catch (const RestartRequest&) {
  }
  result.seconds = Seconds(start, drawn);
  result.cpu_seconds = cpu_drawn - cpu_start;
  if (keep_candidates)
    for (size_t k = 1; app.table.names.get(k).find('%') != std::string::npos; ++k)
      result.candidates.push_back(app.table.names.get(k));
  return result;
}

std::map<int, double>& FloorSeconds() {
  static std::map<int, double> seconds;
  return seconds;
}

void BM_IdentificationFiles(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TempDir dir;
  WriteDatabase(n);
  std::vector<std::string> candidates = IdentifyOnce(true).candidates;
  std::string lines;
  for (const auto& c : candidates) lines += c + "\r\n";
  double total = 0, cpu = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    double cpu_start = ThreadCpuSeconds();
    std::string index, sil, sil1;
    ReadWholeFile("index", &index);
    WriteFileAtomic("sil", lines);
    ReadWholeFile("sil", &sil);
    WriteFileAtomic("sil1", sil);
    ReadWholeFile("sil1", &sil1);
    RemoveDataFile("sil");
    RemoveDataFile("sil1");
    benchmark::DoNotOptimize(sil1.data());
    double s = Seconds(start, Clock::now());
    cpu += ThreadCpuSeconds() - cpu_start;
    state.SetIterationTime(s);
    total += s;
  }
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations()) * 1e3;
  FloorSeconds()[n] = total / static_cast<double>(state.iterations());
  state.counters["candidates"] = static_cast<double>(candidates.size());
}

void BM_Identification(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TempDir dir;
  WriteDatabase(n);
  size_t candidates = IdentifyOnce(true).candidates.size();
  double total = 0, cpu = 0;
  for (auto _ : state) {
    Identified once = IdentifyOnce(false);
    state.SetIterationTime(once.seconds);
    total += once.seconds;
    cpu += once.cpu_seconds;
  }
  double mean = total / static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations()) * 1e3;
  state.counters["candidates"] = static_cast<double>(candidates);
  state.counters["ms"] = mean * 1e3;
  if (auto it = FloorSeconds().find(n); it != FloorSeconds().end() && it->second > 0)
    state.counters["x_files"] = mean / it->second;
}

// The same identification at N bacteria in a data directory with the N
// encyclopedia files ("ms"), in turns with one without them ("ms_no_texts");
// "x_texts" is their ratio, the cost of a big directory.
void BM_IdentificationAtSize(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::filesystem::path& plain = SharedDatabase(n, false);
  const std::filesystem::path& texts = SharedDatabase(n, true);
  size_t candidates = 0;
  {
    InDir in(texts);
    candidates = IdentifyOnce(true).candidates.size();
  }
  Paired times, cpu_times;
  double cpu = 0, dir_reads = 0, spellings = 0;
  for (auto _ : state) {
    {
      InDir in(plain);
      Identified once = IdentifyOnce(false);
      times.base.push_back(once.seconds);
      cpu_times.base.push_back(once.cpu_seconds);
    }
    InDir in(texts);
    DataPathCounts start = DataPathCountsSoFar();
    Identified once = IdentifyOnce(false);
    DataPathCounts end = DataPathCountsSoFar();
    dir_reads += end.listings_read - start.listings_read;
    spellings += end.spellings_tried - start.spellings_tried;
    state.SetIterationTime(once.seconds);
    times.measured.push_back(once.seconds);
    cpu_times.measured.push_back(once.cpu_seconds);
    cpu += once.cpu_seconds;
  }
  const double runs = static_cast<double>(state.iterations());
  times.Counters(state, "ms_no_texts", "x_texts");
  // The same without the waits for the disk, which other processes share.
  state.counters["x_texts_cpu"] = Median(cpu_times.measured) / std::max(Median(cpu_times.base), 1e-9);
  state.counters["cpu_ms"] = cpu / runs * 1e3;
  // Per identification with the texts, whole program run included.
  state.counters["dir_reads"] = dir_reads / runs;
  state.counters["spellings"] = spellings / runs;
  state.counters["candidates"] = static_cast<double>(candidates);
}

BENCHMARK(BM_IdentificationFiles)->Arg(450)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Identification)->Arg(450)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdentificationAtSize)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vemko::bench
