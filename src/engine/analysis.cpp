// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis in one pass over the bacteria and a short one over those
// near the best. Each profile's bytes go through tables of 256 entries: the
// log terms of the used tests give the likelihood, the bacterium's weight
// is added to one bin per open test, by its code there, and its percentage
// to a sum per used test; the gains follow from the bins, the background
// class from the sums. Four bacteria go together, sharing the loads of
// the tables and positions.
#include "engine/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "engine/measures.h"

namespace vemko {
namespace {

using engine::LogFixed;
constexpr size_t kGroup = 4;

// The first kEngineTests bytes of a group's profiles, blanks past their end.
class Rows {
 public:
  template <size_t K>
  void Read(const BacteriumEntry* b, const unsigned char* (&rows)[K]) {
    for (size_t k = 0; k < K; ++k) rows[k] = Row(b[k].profile, pad_[k]);
  }
  static const unsigned char* Row(std::string_view profile, unsigned char* pad) {
    if (profile.size() >= kEngineTests) return reinterpret_cast<const unsigned char*>(profile.data());
    std::memset(pad, ' ', kEngineTests);
    if (!profile.empty()) std::memcpy(pad, profile.data(), profile.size());
    return pad;
  }

 private:
  unsigned char pad_[kGroup][kEngineTests];
};

// The used tests' positions and their log terms by code (or, for the
// flips, the change of the term).
struct UsedTests {
  std::vector<size_t> at;
  std::vector<const LogFixed*> terms;
  UsedTests(const engine::SampleTests& tests, bool flipped) {
    const engine::CodeTables& t = engine::Tables();
    for (size_t u = 0; u < tests.used.size(); ++u) {
      at.push_back(ProfileIndex(tests.used[u]));
      bool positive = tests.answers[u] == Answer::kPositive;
      terms.push_back(flipped ? (positive ? t.to_minus : t.to_plus) : (positive ? t.plus : t.minus));
    }
  }
};

template <size_t K>
void Likelihoods(const UsedTests& used, const unsigned char* const (&rows)[K], LogFixed (&sums)[K]) {
  for (size_t k = 0; k < K; ++k) sums[k] = 0;
  for (size_t u = 0; u < used.at.size(); ++u) {
    const LogFixed* term = used.terms[u];
    const size_t at = used.at[u];
    for (size_t k = 0; k < K; ++k) sums[k] += term[rows[k][at]];
  }
}

// Every likelihood lies between 0.01^61 (about 1e-122) and 1, so the
// weights are the likelihoods themselves, far from underflow; W is a
// weight over their sum.
static_assert(kEngineTests * 4.61 < 700, "likelihoods would underflow");

// A used test's known percentages and their number, in one integer: the
// count above bit 32, the percentages below. Added up over at most
// kKnownBlock bacteria, then folded into doubles.
constexpr size_t kKnownBlock = size_t{1} << 22;
static_assert(kKnownBlock * 100 < (uint64_t{1} << 32), "percentages would overflow");

struct Weights {
  Weights(size_t open, size_t used) : bins(open * 256, 0.0), known(used, 0), percent(used, 0.0), count(used, 0.0) {}
  std::vector<double> bins;     // weight by open test and code
  std::vector<uint64_t> known;  // per used test, of the current block
  std::vector<double> percent, count;  // per used test, the blocks before
  double sum = 0;
  void Fold() {
    for (size_t u = 0; u < known.size(); ++u) {
      percent[u] += static_cast<double>(known[u] & 0xFFFFFFFFu);
      count[u] += static_cast<double>(known[u] >> 32);
      known[u] = 0;
    }
  }
};

inline double Likelihood(LogFixed log) { return std::exp(engine::FromFixed(log)); }

// The likelihoods of the group of K bacteria from j on.
template <size_t K>
void LikelihoodGroup(std::span<const BacteriumEntry> bacteria, size_t j, const UsedTests& used,
                     Rows& rows_of, LogFixed* logs, size_t& best) {
  const unsigned char* rows[K];
  rows_of.Read(bacteria.data() + j, rows);
  LogFixed sums[K];
  Likelihoods(used, rows, sums);
  for (size_t k = 0; k < K; ++k) {
    logs[j + k] = sums[k];
    if (sums[k] > logs[best]) best = j + k;
  }
}

// The same, and the group's weights added to the sum and the bins.
template <size_t K>
void Pass(std::span<const BacteriumEntry> bacteria, size_t j, const UsedTests& used,
          const std::vector<size_t>& open_at, Rows& rows_of, Weights& weights, LogFixed* logs,
          size_t& best) {
  const unsigned char* rows[K];
  rows_of.Read(bacteria.data() + j, rows);
  // The likelihoods, and the percentages for the background, from the
  // same bytes.
  LogFixed sums[K] = {};
  const uint64_t* packed = engine::Tables().known_percent;
  for (size_t u = 0; u < used.at.size(); ++u) {
    const LogFixed* term = used.terms[u];
    const size_t at = used.at[u];
    uint64_t known = 0;
    for (size_t k = 0; k < K; ++k) {
      const unsigned char code = rows[k][at];
      sums[k] += term[code];
      known += packed[code];
    }
    weights.known[u] += known;
  }
  double w[K];
  for (size_t k = 0; k < K; ++k) {
    logs[j + k] = sums[k];
    if (sums[k] > logs[best]) best = j + k;
    w[k] = Likelihood(sums[k]);
    weights.sum += w[k];
  }
  double* bin = weights.bins.data();
  for (size_t at : open_at) {
    for (size_t k = 0; k < K; ++k) bin[rows[k][at]] += w[k];
    bin += 256;
  }
}

// q of each used test from its sums.
std::vector<double> BackgroundRates(Weights& weights) {
  weights.Fold();
  std::vector<double> q;
  for (size_t u = 0; u < weights.known.size(); ++u) {
    q.push_back(engine::BackgroundQ(weights.percent[u] / 100, weights.count[u]));
  }
  return q;
}

}  // namespace

namespace engine {

size_t LikelihoodPass(std::span<const BacteriumEntry> bacteria, const SampleTests& tests,
                      LogFixed* out) {
  const UsedTests used(tests, false);
  Rows rows_of;
  size_t best = 0, j = 0;
  for (; j + kGroup <= bacteria.size(); j += kGroup) {
    LikelihoodGroup<kGroup>(bacteria, j, used, rows_of, out, best);
  }
  for (; j < bacteria.size(); ++j) LikelihoodGroup<1>(bacteria, j, used, rows_of, out, best);
  return best;
}

}  // namespace engine

Analysis Analyse(std::span<const BacteriumEntry> bacteria, std::string_view sample, int test_count,
                 size_t top_k) {
  Analysis out;
  const engine::SampleTests tests = engine::ReadSample(sample, test_count);
  out.used_tests = static_cast<int>(tests.used.size());
  if (tests.used.empty() || bacteria.empty()) return out;
  const size_t n = bacteria.size();

  // Likelihoods, weights and bins.
  const UsedTests used(tests, false);
  std::vector<size_t> open_at;
  for (int t : tests.open) open_at.push_back(ProfileIndex(t));
  Weights weights(open_at.size(), used.at.size());
  std::vector<LogFixed> logs(n);
  Rows rows_of;
  size_t best = 0, j = 0;
  for (; j + kGroup <= n; j += kGroup) {
    Pass<kGroup>(bacteria, j, used, open_at, rows_of, weights, logs.data(), best);
    if ((j + kGroup) % kKnownBlock == 0) weights.Fold();
  }
  for (; j < n; ++j) Pass<1>(bacteria, j, used, open_at, rows_of, weights, logs.data(), best);
  auto weight = [&](size_t i) { return Likelihood(logs[i]) / weights.sum; };
  const double background = std::exp(engine::BackgroundLog(BackgroundRates(weights), tests));
  const double with_background = weights.sum + background;
  auto weight_b = [&](size_t i) { return Likelihood(logs[i]) / with_background; };
  out.background = background / with_background;

  // The ranking.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  const size_t shown = std::min(top_k, n);
  auto before = [&](size_t a, size_t b) { return engine::RanksBefore(logs[a], a, logs[b], b); };
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                    before);
  for (size_t k = 0; k < shown; ++k) {
    const size_t i = order[k];
    out.ranked.push_back(engine::Describe(bacteria[i], i, logs[i], weight(i), weight_b(i), tests));
  }
  engine::Conclude(engine::Describe(bacteria[best], best, logs[best], weight(best), weight_b(best), tests),
                   out);

  // Gains: h(P) less the weighted entropies of the answers, which is
  // H(W) - P H(W+) - (1 - P) H(W-) with the weights summing to one.
  std::vector<NextTest> gains;
  for (size_t o = 0; o < open_at.size(); ++o) {
    const engine::BinSums b = engine::SumBins(weights.bins.data() + o * 256);
    // Every weight is above zero, so a test that some bacterium knows has
    // a known bin above zero.
    if (b.known > 0) {
      double g = engine::BinaryEntropy(b.positive / weights.sum) - b.entropy / weights.sum;
      gains.push_back({tests.open[o], engine::CleanGain(g)});
    }
  }
  out.next_tests = engine::BestThree(std::move(gains));

  // Flipped answers. A flip moves a likelihood by at most the widest flip,
  // so only the bacteria within two of them of the best can come first.
  const UsedTests flips(tests, true);
  const LogFixed reach = logs[best] - 2 * engine::WidestFlip();
  std::vector<LogFixed> first_log(used.at.size());
  std::vector<size_t> first(used.at.size(), n);
  for (size_t i = 0; i < n; ++i) {
    if (logs[i] < reach) continue;
    unsigned char pad[kEngineTests];
    const unsigned char* row = Rows::Row(bacteria[i].profile, pad);
    for (size_t u = 0; u < flips.at.size(); ++u) {
      LogFixed v = logs[i] + flips.terms[u][row[flips.at[u]]];
      if (first[u] == n || v > first_log[u]) {
        first_log[u] = v;
        first[u] = i;
      }
    }
  }
  for (size_t u = 0; u < first.size(); ++u) {
    if (first[u] != best) out.rests_on.push_back(tests.used[u]);
  }
  return out;
}

}  // namespace vemko
