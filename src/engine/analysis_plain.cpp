// SPDX-License-Identifier: GPL-3.0-or-later
// The reference analysis: the measures as they are defined, each likelihood
// worked out again wherever an answer is added or flipped.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/analysis.h"
#include "engine/measures.h"

namespace vemko {
namespace {

using engine::LogFixed;

// Normalised likelihoods: exp(l - max) / sum, in input order.
std::vector<double> Normalise(const std::vector<LogFixed>& logs) {
  // The largest logarithm is taken off before exp, so the best weight starts at exp(0) = 1 and the
  // sum is at least 1; without that, very small likelihoods could all underflow to 0 and the
  // division give NaN. The list must not be empty, which AnalysePlain ensures by returning early.
  LogFixed top = *std::max_element(logs.begin(), logs.end());
  std::vector<double> w(logs.size());
  double sum = 0;
  for (size_t j = 0; j < logs.size(); ++j) sum += w[j] = std::exp(engine::FromFixed(logs[j] - top));
  for (double& x : w) x /= sum;
  return w;
}

// In bits: two weights of 0.5 give 1, a single weight of 1 gives 0. A weight that underflowed to 0
// is skipped, because 0 * log2(0) would be NaN.
double Entropy(const std::vector<double>& w) {
  double h = 0;
  for (double x : w) {
    if (x > 0) h -= x * std::log2(x);
  }
  return h;
}

// Results stay in input order, so an index here is also the index into bacteria and into the
// weights.
std::vector<LogFixed> Likelihoods(std::span<const BacteriumEntry> bacteria,
                                  const engine::SampleTests& tests) {
  std::vector<LogFixed> logs;
  for (const BacteriumEntry& b : bacteria) logs.push_back(engine::LogLikelihood(b.profile, tests));
  return logs;
}

// q of each used test by its definition: the known bacteria's unclamped
// fractions summed in input order.
std::vector<double> BackgroundRates(std::span<const BacteriumEntry> bacteria,
                                    const engine::SampleTests& tests) {
  std::vector<double> q;
  for (int t : tests.used) {
    double sum = 0, known = 0;
    for (const BacteriumEntry& b : bacteria) {
      const unsigned char code = TestCode(b.profile, t);
      // This asks whether a value exists, not whether it is above zero: a known fraction of 0
      // still counts in the divisor.
      if (!PositiveFraction(code)) continue;
      // Codes carry the percentage plus 100, so 195 adds 0.95.
      sum += (code - 100) / 100.0;
      ++known;
    }
    q.push_back(engine::BackgroundQ(sum, known));
  }
  return q;
}

// Ties go to the lower index, the same rule as the sort in AnalysePlain, so the two agree on who
// is first.
size_t First(const std::vector<LogFixed>& logs) {
  size_t best = 0;
  for (size_t j = 1; j < logs.size(); ++j) {
    if (engine::RanksBefore(logs[j], j, logs[best], best)) best = j;
  }
  return best;
}

// The expected information of test t: the entropy of W less the expected
// entropy after the answer, the posteriors recomputed from the likelihoods.
double Gain(std::span<const BacteriumEntry> bacteria, const engine::SampleTests& tests, int t,
            const std::vector<double>& w) {
  // The chance of a + answer, each bacterium's probability weighted by its W.
  double positive = 0;
  for (size_t j = 0; j < bacteria.size(); ++j) {
    positive += w[j] * engine::Probability(TestCode(bacteria[j].profile, t));
  }
  // Works on a copy; used and answers run in parallel, so both grow by one, and the second case
  // only replaces the last answer.
  engine::SampleTests after = tests;
  after.used.push_back(t);
  after.answers.push_back(Answer::kPositive);
  double h_plus = Entropy(Normalise(Likelihoods(bacteria, after)));
  after.answers.back() = Answer::kNegative;
  double h_minus = Entropy(Normalise(Likelihoods(bacteria, after)));
  return engine::CleanGain(Entropy(w) - positive * h_plus - (1 - positive) * h_minus);
}

}  // namespace

Analysis AnalysePlain(std::span<const BacteriumEntry> bacteria, std::string_view sample,
                      int test_count, size_t top_k) {
  Analysis out;
  const engine::SampleTests tests = engine::ReadSample(sample, test_count);
  out.used_tests = static_cast<int>(tests.used.size());
  // Leaves the verdict at kNoTests, and guards the maximum and order[0] below, which need at least
  // one bacterium.
  if (tests.used.empty() || bacteria.empty()) return out;

  const std::vector<LogFixed> logs = Likelihoods(bacteria, tests);
  const std::vector<double> w = Normalise(logs);
  // Wb: the likelihoods and the background's over one sum, scaled by the largest.
  const double background_log = engine::BackgroundLog(BackgroundRates(bacteria, tests), tests);
  // The background may exceed every bacterium, so it takes part in the maximum. With a single
  // bacterium at -10 and the background at -8, the terms are 0.135 and 1, giving Wb 0.119 and
  // background 0.881.
  const double top = std::max(engine::FromFixed(*std::max_element(logs.begin(), logs.end())), background_log);
  double sum_b = std::exp(background_log - top);
  for (LogFixed l : logs) sum_b += std::exp(engine::FromFixed(l) - top);
  auto wb = [&](size_t j) { return std::exp(engine::FromFixed(logs[j]) - top) / sum_b; };
  out.background = std::exp(background_log - top) / sum_b;
  std::vector<size_t> order(bacteria.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return engine::RanksBefore(logs[a], a, logs[b], b);
  });
  // Taken from the full order rather than from ranked, which is empty when top_k is 0; the verdict
  // and the flips still need it.
  const size_t best = order[0];
  for (size_t k = 0; k < std::min(top_k, order.size()); ++k) {
    size_t j = order[k];
    out.ranked.push_back(engine::Describe(bacteria[j], j, logs[j], w[j], wb(j), tests));
  }
  engine::Conclude(engine::Describe(bacteria[best], best, logs[best], w[best], wb(best), tests), out);

  std::vector<NextTest> gains;
  for (int t : tests.open) {
    // A test no bacterium has a value for is left out before the costly Gain, which recomputes all
    // likelihoods twice.
    bool known = std::any_of(bacteria.begin(), bacteria.end(), [t](const BacteriumEntry& b) {
      return PositiveFraction(TestCode(b.profile, t)).has_value();
    });
    if (known) gains.push_back({t, Gain(bacteria, tests, t, w)});
  }
  out.next_tests = engine::BestThree(std::move(gains));

  for (size_t u = 0; u < tests.used.size(); ++u) {
    // A fresh copy each time, so exactly one answer differs from the sample. A tie after the flip
    // also counts if the other bacterium comes earlier in the input: with best at 3, an equal
    // score at 1 lists the test.
    engine::SampleTests flipped = tests;
    flipped.answers[u] = tests.answers[u] == Answer::kPositive ? Answer::kNegative : Answer::kPositive;
    if (First(Likelihoods(bacteria, flipped)) != best) out.rests_on.push_back(tests.used[u]);
  }
  return out;
}

}  // namespace vemko
