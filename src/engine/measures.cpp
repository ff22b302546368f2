// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/measures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vemko {

// Turns result codes and likelihoods into the figures and words of an identification. ReadSample
// sorts a sample's tests into used and open ones; LogLikelihood and Describe then walk the used
// tests and their answers side by side, and Conclude draws the verdicts from the best score.
// Likelihood logs are summed in fixed point, so the order of adding does not matter and a term can
// be taken off exactly. Tables holds the values of each code, worked out on first use.
std::string_view VerdictText(Verdict v) {
  switch (v) {
    case Verdict::kExcellent: return "Excellent identification";
    case Verdict::kVeryGood: return "Very good identification";
    case Verdict::kGood: return "Good identification";
    case Verdict::kAcceptable: return "Acceptable identification";
    case Verdict::kNotIdentified: return "Not identified: more tests needed";
    case Verdict::kNoTests: break;
  }
  return "No test result to work with";
}

std::string_view BandText(Verdict v) {
  switch (v) {
    case Verdict::kExcellent: return "Excellent";
    case Verdict::kVeryGood: return "Very good";
    case Verdict::kGood: return "Good";
    case Verdict::kAcceptable: return "Acceptable";
    case Verdict::kNotIdentified: return "Not identified";
    case Verdict::kNoTests: break;
  }
  return {};
}

// Each bound belongs to the better band: 0.99 is very good, 0.989 good. A NaN fails every test and
// ends as not identified.
Verdict VerdictFor(double best_w) {
  if (best_w >= 0.999) return Verdict::kExcellent;
  if (best_w >= 0.99) return Verdict::kVeryGood;
  if (best_w >= 0.90) return Verdict::kGood;
  if (best_w >= 0.80) return Verdict::kAcceptable;
  return Verdict::kNotIdentified;
}

bool IsAccepted(Verdict v) {
  return v == Verdict::kExcellent || v == Verdict::kVeryGood || v == Verdict::kGood ||
         v == Verdict::kAcceptable;
}

bool IsAtypical(double modal, double z) { return modal < 0.01 || z > 3; }  // NaN z: false

namespace engine {

LogFixed FixedLog(double x) { return std::llround(std::log(x) * kLogScale); }

double Probability(unsigned char code) { return PositiveFraction(code).value_or(0.5); }

// Any answer but positive is scored as negative, so kNone must be kept out beforehand, as
// ReadSample does.
LogFixed LogTerm(unsigned char code, Answer answer) {
  double p = Probability(code);
  return FixedLog(answer == Answer::kPositive ? p : 1 - p);
}

LogFixed ModalLogTerm(unsigned char code) {
  double p = Probability(code);
  return FixedLog(std::max(p, 1 - p));
}

// The most one changed answer can move a bacterium's log, as p stays within 0.01 to 0.99: log 99,
// about 4.6.
LogFixed WidestFlip() { return FixedLog(0.99) - FixedLog(0.01); }

const CodeTables& Tables() {
  static const CodeTables tables = [] {
    CodeTables t;
    for (int c = 0; c < 256; ++c) {
      auto code = static_cast<unsigned char>(c);
      t.plus[c] = LogTerm(code, Answer::kPositive);
      t.minus[c] = LogTerm(code, Answer::kNegative);
      t.to_minus[c] = t.minus[c] - t.plus[c];
      t.to_plus[c] = -t.to_minus[c];
      t.modal[c] = ModalLogTerm(code);
      t.q[c] = Probability(code);
      t.entropy[c] = BinaryEntropy(t.q[c]);
      t.known[c] = PositiveFraction(code).has_value();
      // Count in the high half, percentage in the low, so one addition sums both: code 150 adds
      // one to the count and 50 to the percentages.
      t.known_percent[c] = t.known[c] ? (uint64_t{1} << 32) | static_cast<uint64_t>(c - 100) : 0;
    }
    return t;
  }();
  return tables;
}

BinSums SumBins(const double* bins) {
  const CodeTables& t = Tables();
  double positive = 0, entropy = 0, known = 0;
  for (int c = 0; c < 256; ++c) {
    positive += bins[c] * t.q[c];
    entropy += bins[c] * t.entropy[c];
    known += t.known[c] ? bins[c] : 0;
  }
  return {positive, entropy, known};
}

SampleTests ReadSample(std::string_view sample, int test_count) {
  SampleTests tests;
  const int last = std::clamp(test_count, 0, kEngineTests);
  for (int t = 1; t <= last; ++t) {
    const unsigned char code = TestCode(sample, t);
    Answer a = SampleAnswer(code);
    if (a == Answer::kNone) {
      // A variable result is a test done: it takes no part, and is not
      // one to do next either.
      if (code != kVariableCode) tests.open.push_back(t);
    } else {
      tests.used.push_back(t);
      tests.answers.push_back(a);
    }
  }
  return tests;
}

LogFixed LogLikelihood(std::string_view profile, const SampleTests& tests) {
  LogFixed sum = 0;
  for (size_t u = 0; u < tests.used.size(); ++u) {
    sum += LogTerm(TestCode(profile, tests.used[u]), tests.answers[u]);
  }
  return sum;
}

Score Describe(const BacteriumEntry& bacterium, size_t index, LogFixed log_likelihood, double w,
               double wb, const SampleTests& tests) {
  Score s{index, bacterium.record, w, wb, 0, 0, 0, 0, FromFixed(log_likelihood)};
  const CodeTables& t = Tables();
  LogFixed modal = log_likelihood;
  double squares = 0, mean = 0, variance = 0;
  for (size_t u = 0; u < tests.used.size(); ++u) {
    unsigned char code = TestCode(bacterium.profile, tests.used[u]);
    // Leaves the log of L over the highest L the profile allows. A blank cell takes off the same
    // log 0.5 it put in, so it may come before the skip below.
    modal -= t.modal[code];
    auto known = PositiveFraction(code);
    if (!known) continue;
    double p = *known, r = tests.answers[u] == Answer::kPositive ? 1 : 0;
    ++s.n;
    squares += (r - p) * (r - p);
    mean += p * (1 - p);
    // For a strain positive with chance p, (r - p) squared has mean p(1 - p) and this variance; p
    // = 0.9 gives 0.09 and 0.0576.
    variance += p * (1 - p) * (1 - 2 * p) * (1 - 2 * p);
  }
  s.modal = std::exp(FromFixed(modal));
  if (s.n == 0) {
    s.d = s.z = std::numeric_limits<double>::quiet_NaN();
  } else {
    double n = s.n, spread = std::sqrt(variance) / n;
    s.d = std::sqrt(squares / n);
    // With every known p at 0.5 the spread is 0 and the squares equal their mean, so z is 0 rather
    // than a division by zero.
    s.z = spread > 0 ? (squares / n - mean / n) / spread : 0;
  }
  return s;
}

// Half a positive in one extra strain keeps q defined without data: 0 of 0 gives 0.5, 0 of 9 gives
// 0.05.
double BackgroundQ(double fraction_sum, double known) {
  return std::clamp((fraction_sum + 0.5) / (known + 1), 0.01, 0.99);
}

// q runs by place in tests.used, not by test number.
double BackgroundLog(const std::vector<double>& q, const SampleTests& tests) {
  double log = 0;
  for (size_t u = 0; u < tests.used.size(); ++u) {
    log += std::log(tests.answers[u] == Answer::kPositive ? q[u] : 1 - q[u]);
  }
  return log;
}

double BinaryEntropy(double p) {
  // At the ends log2(0) would turn the sum into NaN.
  if (p <= 0 || p >= 1) return 0;
  return -(p * std::log2(p) + (1 - p) * std::log2(1 - p));
}

double CleanGain(double g) { return g > kNoGain ? g : 0; }

std::vector<NextTest> BestThree(std::vector<NextTest> gains) {
  // Written as a negation so that a NaN gain is dropped too; left in, it would break the ordering
  // below.
  std::erase_if(gains, [](const NextTest& t) { return !(t.gain >= kLeastGain); });
  auto better = [](const NextTest& a, const NextTest& b) {
    // Equal gains go to the lower test number, so the input's order does not show.
    return a.gain != b.gain ? a.gain > b.gain : a.test < b.test;
  };
  size_t keep = std::min<size_t>(3, gains.size());
  std::partial_sort(gains.begin(), gains.begin() + static_cast<std::ptrdiff_t>(keep), gains.end(),
                    better);
  gains.resize(keep);
  return gains;
}

void Conclude(const Score& best, Analysis& out) {
  out.verdict = VerdictFor(best.Wb);
  out.verdict_by_w = VerdictFor(best.W);
  // Judged on the Wb verdict alone: an answer not accepted there is never marked atypical,
  // whatever W gives.
  out.atypical = IsAccepted(out.verdict) && IsAtypical(best.modal, best.z);
}

}  // namespace engine
}  // namespace vemko
