// SPDX-License-Identifier: GPL-3.0-or-later
// The ranking's similarity pass over N bacteria of 61 tests: the fast form
// (BM_Similarity/N) against the one-character loop (BM_SimilarityPlain/N),
// run in the same process. BM_Similarity reports the ratio as "x_plain".
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <random>
#include <vector>

#include "identify/rank.h"

namespace vemko {
namespace {

// A profile as a database holds them: about a third of the tests without a
// value, the rest percentages, mostly near the ends of the range.
std::string RandomProfile(std::mt19937& rng) {
  static const int kCommon[] = {5, 10, 18, 50, 82, 90, 95};
  std::uniform_int_distribution<int> pick(0, 9), percent(0, 100), common(0, 6);
  std::string p(kProfileLength, ' ');
  for (char& c : p) {
    int r = pick(rng);
    if (r < 3) continue;
    int value = r < 8 ? kCommon[common(rng)] : percent(rng);
    c = static_cast<char>(100 + value);
  }
  return p;
}

struct Database {
  SlotList profiles;
  std::string sample;
};

const Database& DatabaseOf(int n) {
  static std::map<int, Database> made;
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  Database& db = made[n];
  std::mt19937 rng(1234 + n);
  for (int i = 1; i <= n; ++i) db.profiles[static_cast<size_t>(i)] = RandomProfile(rng);
  // A sample with twenty tests done: +, - and variable.
  db.sample.assign(kProfileLength, ' ');
  const char responses[] = {static_cast<char>(200), static_cast<char>(100), static_cast<char>(150)};
  for (int t = 0; t < 20; ++t) db.sample[static_cast<size_t>(t * 3)] = responses[t % 3];
  return db;
}

// Seconds per pass of the plain loop, by N, for the ratio.
std::map<int, double>& PlainSeconds() {
  static std::map<int, double> seconds;
  return seconds;
}

using Pass = void (*)(std::string_view, const SlotList&, int, int*);

double Run(benchmark::State& state, Pass pass) {
  const int n = static_cast<int>(state.range(0));
  const Database& db = DatabaseOf(n);
  std::vector<int> out(static_cast<size_t>(n) + 1);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    pass(db.sample, db.profiles, n, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetItemsProcessed(state.iterations() * n);
  return seconds / static_cast<double>(state.iterations());
}

void BM_SimilarityPlain(benchmark::State& state) {
  PlainSeconds()[static_cast<int>(state.range(0))] = Run(state, SimilarityPassPlain);
}

void BM_Similarity(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double fast = Run(state, SimilarityPass);
  auto plain = PlainSeconds().find(n);
  if (plain != PlainSeconds().end() && fast > 0) {
    state.counters["x_plain"] = plain->second / fast;
  }
}

// The plain loop first, so that its figure is there for the ratio.
BENCHMARK(BM_SimilarityPlain)->Arg(450)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Similarity)->Arg(450)->Arg(10000)->Arg(100000);

}  // namespace
}  // namespace vemko
