// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of an analysis that the fast and the plain form share: the
// log terms, the reading of the sample, the description of one bacterium
// and the conclusion drawn from the best.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/analysis.h"
#include "engine/bacteria.h"

namespace vemko::engine {

// Log-likelihoods are held in fixed point, natural log times 2^40 rounded:
// sums are then exact, so the same factors in any order give the same
// total, and a flipped answer changes a total by exactly its term.
using LogFixed = int64_t;
inline constexpr double kLogScale = 1099511627776.0;  // 2^40

LogFixed FixedLog(double x);
inline double FromFixed(LogFixed v) { return static_cast<double>(v) / kLogScale; }

// q of a code: its positive fraction, 0.5 without a value.
double Probability(unsigned char code);

// The log of p (+) or 1 - p (-).
LogFixed LogTerm(unsigned char code, Answer answer);

// The log of max(p, 1 - p).
LogFixed ModalLogTerm(unsigned char code);

// The widest change one flipped answer makes to a log-likelihood.
LogFixed WidestFlip();

// The above by code, worked out once.
struct CodeTables {
  LogFixed plus[256], minus[256];         // LogTerm for + and -
  LogFixed to_minus[256], to_plus[256];   // the change when + turns - and back
  LogFixed modal[256];                    // ModalLogTerm
  double q[256], entropy[256];            // Probability, its BinaryEntropy
  bool known[256];                        // a positive fraction
  uint64_t known_percent[256];            // where known: 1 << 32 | code - 100; else 0
};
const CodeTables& Tables();

// Of 256 weights by code: the part that answers +, the weighted entropy
// of the answer and the part where the code is known.
struct BinSums {
  double positive, entropy, known;
};
BinSums SumBins(const double* bins);

// The sample's tests within 1..min(test_count, kEngineTests).
struct SampleTests {
  std::vector<int> used;         // answered + or -, catalogue order
  std::vector<Answer> answers;   // beside used
  std::vector<int> open;         // not answered, catalogue order
};
SampleTests ReadSample(std::string_view sample, int test_count);

// The log-likelihood of a profile over the used tests.
LogFixed LogLikelihood(std::string_view profile, const SampleTests& tests);

// The fast pass: the log-likelihood of every bacterium into out[0..n-1];
// returns the first by W.
size_t LikelihoodPass(std::span<const BacteriumEntry> bacteria, const SampleTests& tests,
                      LogFixed* out);

// First by W: the larger log-likelihood, of equal ones the earlier.
inline bool RanksBefore(LogFixed a, size_t ia, LogFixed b, size_t ib) {
  return a != b ? a > b : ia < ib;
}

// A score with n, d, z and modal worked out from the profile.
Score Describe(const BacteriumEntry& bacterium, size_t index, LogFixed log_likelihood, double w,
               double wb, const SampleTests& tests);

// The background class's q for a test from the sum of the known bacteria's
// unclamped fractions and their number.
double BackgroundQ(double fraction_sum, double known);

// The natural log of the background class's likelihood, from q of each
// used test (beside tests.used).
double BackgroundLog(const std::vector<double>& q, const SampleTests& tests);

// Binary entropy in bits.
double BinaryEntropy(double p);

// Gains below this are noise of the rounding and count as none.
inline constexpr double kNoGain = 1e-12;
double CleanGain(double g);

// The three largest gains of kLeastGain or more, ties in catalogue order.
std::vector<NextTest> BestThree(std::vector<NextTest> gains);

// Verdicts (by Wb and by W) and warning from the best bacterium.
void Conclude(const Score& best, Analysis& out);

}  // namespace vemko::engine
