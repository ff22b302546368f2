// SPDX-License-Identifier: GPL-3.0-or-later
// The screens at N bacteria (100,000 and 1,000,000), each measured in a
// fresh process (a fork) as a user meets it after the start:
// - "grid_ms": from choosing Identification until the test grid waits
//   for its first key (the names, profiles and tests loaded);
// - "rank_ms": from the Enter of a sample of one species until the
//   candidates are drawn and the list waits for a key ("rank_again_ms":
//   the same in the same process once more, the tables held);
// - "list_ms": from choosing Encyclopedia Read until the alphabetical
//   list waits for its first key.
// "*_mb" is the peak resident size of that process then (VmHWM).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "bench_machine.h"
#include "identify/identification.h"
#include "upkeep/encyclopedia.h"

namespace vemko::bench {
namespace {

double PeakMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

struct Figure {
  double seconds = -1, peak_mb = 0;
};

// Runs `screen` with `keys` in a fresh App; the time from the key wait
// numbered `from` (-1: the start) to the wait numbered `to`.
Figure TimeScreen(void (*screen)(App&), std::deque<std::string> keys, int from, int to) {
  BenchMachine m;
  m.keys.keys = std::move(keys);
  Clock::time_point start = Clock::now(), end;
  Figure f;
  m.keys.on_wait = [&](int taken) {
    if (taken == from) start = Clock::now();
    if (taken == to) {
      end = Clock::now();
      f.peak_mb = PeakMb();
      f.seconds = Seconds(start, end);
    }
  };
  App app(m.machine);
  try {
    screen(app);
  } catch (const RunEnded&) {
  } catch (const RestartRequest&) {
  }
  return f;
}

[[noreturn]] void Identification(App& app) { RunIdentification(app); }
void Encyclopedia(App& app) {
  app.EncyclopediaMode = 1;
  RunEncyclopedia(app);
}

// The figures `measure` writes, from a child process.
std::vector<Figure> InChild(const std::function<std::vector<Figure>()>& measure) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::vector<Figure> figures = measure();
    if (::write(fds[1], figures.data(), figures.size() * sizeof(Figure)) < 0) std::_Exit(1);
    std::_Exit(0);
  }
  ::close(fds[1]);
  std::vector<Figure> figures;
  Figure f;
  while (::read(fds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f)) figures.push_back(f);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return figures;
}

void BM_ScreensAtSize(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  InDir in(SharedDatabase(n, false));
  std::deque<std::string> sample = SampleKeys(kProfileLength);
  sample.push_back("\r");
  const int enter = static_cast<int>(sample.size()) - 1;
  std::vector<double> grid, rank, again, list, grid_mb, rank_mb, list_mb;
  for (auto _ : state) {
    std::vector<Figure> g = InChild([] { return std::vector<Figure>{TimeScreen(Identification, {}, -1, 0)}; });
    std::vector<Figure> r = InChild([&] {
      return std::vector<Figure>{TimeScreen(Identification, sample, enter, enter + 1),
                                 TimeScreen(Identification, sample, enter, enter + 1)};
    });
    std::vector<Figure> l = InChild([] { return std::vector<Figure>{TimeScreen(Encyclopedia, {}, -1, 0)}; });
    if (g.size() != 1 || r.size() != 2 || l.size() != 1 || g[0].seconds < 0 || r[0].seconds < 0 ||
        r[1].seconds < 0 || l[0].seconds < 0) {
      state.SkipWithError("a screen did not reach its key wait");
      return;
    }
    grid.push_back(g[0].seconds);
    rank.push_back(r[0].seconds);
    again.push_back(r[1].seconds);
    list.push_back(l[0].seconds);
    grid_mb.push_back(g[0].peak_mb);
    rank_mb.push_back(r[0].peak_mb);
    list_mb.push_back(l[0].peak_mb);
    state.SetIterationTime(g[0].seconds + r[0].seconds + l[0].seconds);
  }
  state.counters["grid_ms"] = Median(grid) * 1e3;
  state.counters["rank_ms"] = Median(rank) * 1e3;
  state.counters["rank_again_ms"] = Median(again) * 1e3;
  state.counters["list_ms"] = Median(list) * 1e3;
  state.counters["grid_mb"] = Median(grid_mb);
  state.counters["rank_mb"] = Median(rank_mb);
  state.counters["list_mb"] = Median(list_mb);
}

BENCHMARK(BM_ScreensAtSize)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vemko::bench
