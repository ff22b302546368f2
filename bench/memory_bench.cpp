// SPDX-License-Identifier: GPL-3.0-or-later
// The peak memory of the encyclopedia list (Alt+E, Read) at N bacteria:
// the real program in a pty, its peak resident size (VmHWM) set back to
// the present size at the first frame and read when the sorted list is
// drawn. The baseline in the same run is the program's resident size at
// its first frame ("startup_mb").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_machine.h"
#include "pty_program.h"

namespace vemko::bench {
namespace {

void BM_EncyclopediaPeakMemory(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  InDir in(SharedDatabase(n, true));
  double peak_kb = 0, startup_kb = 0, startup_peak_kb = 0;
  for (auto _ : state) {
    PtyProgram program;
    if (!program.Start({VEMKO_BIN})) return state.SkipWithError("vemko did not start");
    auto shows = [](const char* text) {
      return [text](const std::string& out) { return out.find(text) != std::string::npos; };
    };
    if (!program.ReadUntil(shows("it to DOS"))) return state.SkipWithError("no menu bar");
    startup_peak_kb = std::max(startup_peak_kb, static_cast<double>(program.StatusKb("VmHWM")));
    startup_kb = std::max(startup_kb, static_cast<double>(program.StatusKb("VmRSS")));
    if (!program.ResetPeak()) return state.SkipWithError("cannot set the peak back");
    size_t seen = program.output().size();
    program.Send("\x1b" "e");
    program.Send("\r");
    bool drawn = program.ReadUntil([seen](const std::string& out) {
      return out.find("strain", seen) != std::string::npos;
    });
    if (!drawn) return state.SkipWithError("the list was not drawn");
    peak_kb = std::max(peak_kb, static_cast<double>(program.StatusKb("VmHWM")));
    state.SetIterationTime(program.SecondsSoFar());
  }
  state.counters["peak_mb"] = peak_kb / 1024;
  state.counters["startup_mb"] = startup_kb / 1024;
  state.counters["startup_peak_mb"] = startup_peak_kb / 1024;
  if (startup_kb > 0) state.counters["x_startup"] = peak_kb / startup_kb;
}

// The start-up of a database whose "bak.bak" lost its last kilobyte, up to
// the line that counts the bacteria without a profile, which comes after
// the first frame: the peak resident size then ("peak_mb"), and the time to
// the first frame ("ms") and to the line ("ms_line").
void BM_StartupCountPeakMemory(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  static std::map<int, std::unique_ptr<KeptDir>> made;
  auto& dir = made[n];
  if (!dir) {
    dir = std::make_unique<KeptDir>();
    InDir in(dir->path());
    WriteDatabase(n);
    std::filesystem::resize_file("bak.bak", std::filesystem::file_size("bak.bak") - 1000);
  }
  InDir in(dir->path());
  double peak_kb = 0;
  std::vector<double> frame, line;
  for (auto _ : state) {
    PtyProgram program;
    if (!program.Start({VEMKO_BIN})) return state.SkipWithError("vemko did not start");
    if (!program.ReadUntil([](const std::string& out) { return out.find("it to DOS") != std::string::npos; }))
      return state.SkipWithError("no menu bar");
    frame.push_back(program.SecondsSoFar());
    if (!program.ReadUntil([](const std::string& out) { return out.find("no profile for") != std::string::npos; }))
      return state.SkipWithError("no line of the count");
    line.push_back(program.SecondsSoFar());
    peak_kb = std::max(peak_kb, static_cast<double>(program.StatusKb("VmHWM")));
    state.SetIterationTime(line.back());
  }
  state.counters["peak_mb"] = peak_kb / 1024;
  state.counters["ms"] = Median(frame) * 1e3;
  state.counters["ms_line"] = Median(line) * 1e3;
}

BENCHMARK(BM_StartupCountPeakMemory)->Arg(100000)->Arg(1000000)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(BM_EncyclopediaPeakMemory)->Arg(450)->Arg(10000)->Arg(100000)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vemko::bench
