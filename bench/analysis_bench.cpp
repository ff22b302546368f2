// SPDX-License-Identifier: GPL-3.0-or-later
// The identification engine over N bacteria of 61 tests with a sample of
// about 20 answered tests: the whole analysis (BM_Analysis/N) against the
// plain reference (BM_AnalysisPlain/N, counter x_plain on BM_Analysis),
// and the likelihood pass against the ranking's similarity pass on the
// same profiles (BM_LikelihoodPass/N, counter x_similarity: likelihood
// time over similarity time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/analysis.h"
#include "engine/analysis_block.h"
#include "engine/measures.h"
#include "identify/rank.h"

namespace vemko {
namespace {

constexpr int kSpecies = 60;

// Species of a third of the tests without a value and the rest mostly near
// the ends of the range; each bacterium its species' profile with a few
// percent of noise and now and then a value lost or gained.
struct Database {
  SlotList slots;  // profiles by number, for the similarity pass
  std::vector<BacteriumEntry> entries;
  std::string sample;
  std::vector<std::string> block;  // strains of the first kBlockSamples species, made alike
};

const Database& DatabaseOf(int n) {
  static std::map<int, Database> made;
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  Database& db = made[n];
  std::mt19937 rng(4711);
  static const int kCommon[] = {1, 5, 10, 18, 50, 82, 90, 95, 99};
  std::vector<std::string> species;
  for (int s = 0; s < kSpecies; ++s) {
    std::string p(kEngineTests, ' ');
    for (char& c : p) {
      if (rng() % 3 != 0) c = static_cast<char>(100 + kCommon[rng() % 9]);
    }
    species.push_back(p);
  }
  for (int i = 1; i <= n; ++i) {
    std::string p = species[static_cast<size_t>(i) % kSpecies];
    for (char& c : p) {
      if (rng() % 20 == 0) {
        c = rng() % 2 ? ' ' : static_cast<char>(100 + rng() % 101);
      } else if (c != ' ') {
        int v = static_cast<unsigned char>(c) - 100 + static_cast<int>(rng() % 7) - 3;
        c = static_cast<char>(100 + std::clamp(v, 0, 100));
      }
    }
    db.slots[static_cast<size_t>(i)] = p;
  }
  for (int i = 1; i <= n; ++i) {
    db.entries.push_back({i, "name", db.slots.get(static_cast<size_t>(i))});
  }
  // A strain of species 0: the 20 first tests it has a value for, answered
  // by its percentages, one of them against the odds.
  auto strain = [](const std::string& own) {
    std::string sample(kEngineTests, ' ');
    int answered = 0;
    for (int t = 1; t <= kEngineTests && answered < 20; ++t) {
      unsigned char c = static_cast<unsigned char>(own[ProfileIndex(t)]);
      if (c == ' ') continue;
      bool positive = (c >= 150) != (answered == 7);
      sample[ProfileIndex(t)] = static_cast<char>(positive ? 200 : 100);
      ++answered;
    }
    return sample;
  };
  db.sample = strain(species[0]);
  for (size_t s = 0; s < kBlockSamples; ++s) db.block.push_back(strain(species[s]));
  return db;
}

// Seconds per run of a baseline, by N, for the ratios.
std::map<int, double>& PlainSeconds() {
  static std::map<int, double> seconds;
  return seconds;
}
std::map<int, double>& SimilaritySeconds() {
  static std::map<int, double> seconds;
  return seconds;
}

template <typename Body>
double Run(benchmark::State& state, Body body) {
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  return seconds / static_cast<double>(state.iterations());
}

void Ratio(benchmark::State& state, const char* name, std::map<int, double>& base, double own) {
  auto it = base.find(static_cast<int>(state.range(0)));
  if (it != base.end() && own > 0) state.counters[name] = it->second / own;
}

template <auto Analyser>
double RunAnalysis(benchmark::State& state) {
  const Database& db = DatabaseOf(static_cast<int>(state.range(0)));
  Analysis a;
  double seconds = Run(state, [&] {
    a = Analyser(db.entries, db.sample, kEngineTests, 20);
    benchmark::DoNotOptimize(a);
  });
  state.counters["used"] = a.used_tests;
  state.counters["best_W"] = a.ranked.empty() ? 0 : a.ranked[0].W;
  state.counters["rests_on"] = static_cast<double>(a.rests_on.size());
  return seconds;
}

void BM_AnalysisPlain(benchmark::State& state) {
  PlainSeconds()[static_cast<int>(state.range(0))] = RunAnalysis<AnalysePlain>(state);
}

void BM_Analysis(benchmark::State& state) {
  Ratio(state, "x_plain", PlainSeconds(), RunAnalysis<Analyse>(state));
}

// The same analysis of 1 or kBlockSamples samples in one block
// (BM_AnalysisBlock/N/S); the time and items are per sample.
void BM_AnalysisBlock(benchmark::State& state) {
  const Database& db = DatabaseOf(static_cast<int>(state.range(0)));
  const std::vector<std::string_view> block(db.block.begin(),
                                            db.block.begin() + static_cast<std::ptrdiff_t>(state.range(1)));
  std::vector<Analysis> a;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    a = AnalyseBlock(db.entries, block, kEngineTests, 20);
    benchmark::DoNotOptimize(a);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double samples = static_cast<double>(state.iterations()) * static_cast<double>(block.size());
  state.SetItemsProcessed(static_cast<int64_t>(samples) * state.range(0));
  state.counters["us_per_sample"] = seconds / samples * 1e6;
  auto it = PlainSeconds().find(static_cast<int>(state.range(0)));
  if (it != PlainSeconds().end()) state.counters["x_plain"] = it->second / (seconds / samples);
}

void BM_SimilarityPassSameData(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Database& db = DatabaseOf(n);
  std::vector<int> out(static_cast<size_t>(n) + 1);
  SimilaritySeconds()[n] = Run(state, [&] {
    SimilarityPass(db.sample, db.slots, n, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  });
}

void BM_LikelihoodPass(benchmark::State& state) {
  const Database& db = DatabaseOf(static_cast<int>(state.range(0)));
  const engine::SampleTests tests = engine::ReadSample(db.sample, kEngineTests);
  std::vector<engine::LogFixed> out(db.entries.size());
  double seconds = Run(state, [&] {
    benchmark::DoNotOptimize(engine::LikelihoodPass(db.entries, tests, out.data()));
    benchmark::ClobberMemory();
  });
  // Likelihood time over similarity time.
  auto it = SimilaritySeconds().find(static_cast<int>(state.range(0)));
  if (it != SimilaritySeconds().end() && it->second > 0) {
    state.counters["x_similarity"] = seconds / it->second;
  }
}

// The baselines first, so that their figures are there for the ratios.
BENCHMARK(BM_AnalysisPlain)->Arg(450)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis)->Arg(450)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalysisBlock)
    ->ArgsProduct({{450, 10000, 100000}, {1, static_cast<int64_t>(kBlockSamples)}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimilarityPassSameData)->Arg(450)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LikelihoodPass)->Arg(450)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vemko
