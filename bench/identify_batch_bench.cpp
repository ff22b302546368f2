// SPDX-License-Identifier: GPL-3.0-or-later
// `vemko identify` on a batch of samples against a database of 10,000
// bacteria of 61 tests, each sample ranked by similarity, analysed and
// written as a JSON line, on J threads (BM_IdentifyBatch/J, J = 1 and the
// number of processors). Counter profiles_per_s; the run on all
// processors carries x_one_job, its speed over the one-job run's. A batch
// is 10,000 samples (VEMKO_BENCH_PROFILES=100000 for the full 100,000: a
// minute or two on one job).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli/identify_batch.h"

namespace vemko::cli {
namespace {

constexpr int kBacteria = 10'000;
size_t SampleCount() {
  const char* n = std::getenv("VEMKO_BENCH_PROFILES");
  long v = n ? std::atol(n) : 0;
  return v > 0 ? static_cast<size_t>(v) : 10'000;
}

// Profiles as a database holds them: about a third of the tests without a
// value, the rest percentages, mostly near the ends of the range.
std::string RandomProfile(std::mt19937& rng) {
  static const int kCommon[] = {5, 10, 18, 50, 82, 90, 95};
  std::uniform_int_distribution<int> pick(0, 9), percent(0, 100), common(0, 6);
  std::string p(61, ' ');
  for (char& c : p) {
    int r = pick(rng);
    if (r < 3) continue;
    c = static_cast<char>(100 + (r < 8 ? kCommon[common(rng)] : percent(rng)));
  }
  return p;
}

struct Batch {
  Database db;
  std::vector<SampleItem> items;
};

const Batch& TheBatch() {
  static Batch* batch = [] {
    auto* b = new Batch;
    std::mt19937 rng(2024);
    for (int t = 1; t <= 61; ++t) b->db.entries.push_back("Test " + std::to_string(t));
    b->db.threshold = 80;
    b->db.hash = "sha256:0000000000000000";
    for (int k = 1; k <= kBacteria; ++k) {
      Bacterium bac;
      bac.record = k;
      bac.name_line = b->db.Hold(" Bacterium " + std::to_string(k));
      bac.name = bac.name_line.substr(1);
      bac.profile = b->db.Hold(RandomProfile(rng));
      b->db.bacteria.push_back(std::move(bac));
    }
    IndexDatabase(&b->db);
    // Each sample a bacterium's median strain on about twenty tests.
    std::uniform_int_distribution<int> which(0, kBacteria - 1), test(0, 60);
    for (size_t i = 0, n = SampleCount(); i < n; ++i) {
      const std::string_view p = b->db.bacteria[static_cast<size_t>(which(rng))].profile;
      SampleItem item;
      item.id = "s" + std::to_string(i);
      item.sample.assign(61, ' ');
      for (int k = 0; k < 20; ++k) {
        int j = test(rng);
        auto code = static_cast<unsigned char>(p[static_cast<size_t>(j)]);
        if (code >= 100) item.sample[static_cast<size_t>(j)] = static_cast<char>(code >= 150 ? 200 : 100);
      }
      b->items.push_back(std::move(item));
    }
    return b;
  }();
  return *batch;
}

double& OneJobRate() {
  static double rate = 0;
  return rate;
}

void BM_IdentifyBatch(benchmark::State& state) {
  const Batch& b = TheBatch();
  const int jobs = static_cast<int>(state.range(0));
  double seconds = 0;
  const ResultWriter writer(Format::kJson, b.db, "/data");
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto out = IdentifyBatch(b.db, writer, b.items, 5, jobs);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(out.data());
  }
  const double rate = static_cast<double>(b.items.size() * state.iterations()) / seconds;
  state.counters["profiles_per_s"] = rate;
  if (jobs == 1) OneJobRate() = rate;
  if (jobs > 1 && OneJobRate() > 0) state.counters["x_one_job"] = rate / OneJobRate();
}

// One job first, so that its rate is there for the ratio.
BENCHMARK(BM_IdentifyBatch)->Arg(1)->Arg(ProcessorCount())->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace vemko::cli
