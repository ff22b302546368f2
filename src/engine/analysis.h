// Probabilistic identification of a sample against a set of bacteria:
// likelihoods, Willcox scores, taxonomic distance, the verdict, the tests
// worth doing next and the results the answer rests on. Pure: numbers in,
// numbers out.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/bacteria.h"

namespace vemko {

enum class Verdict { kExcellent, kVeryGood, kGood, kAcceptable, kNotIdentified, kNoTests };

// "Excellent identification", ..., "Not identified: more tests needed",
// "No test result to work with".
std::string_view VerdictText(Verdict v);

// The band of a best Willcox score: 0.999, 0.99, 0.90, 0.80.
Verdict VerdictFor(double best_w);

// Excellent to acceptable.
bool IsAccepted(Verdict v);

// The warning "atypical strain" for an accepted verdict: modal fraction
// below 0.01 or standard score above 3 (an undefined z never warns).
bool IsAtypical(double modal, double z);

inline constexpr std::string_view kAtypicalText = "atypical strain";

struct Score {
  size_t index;           // into the input span
  int record;             // the bacterium's record number
  double W;               // Willcox score: L / sum of L over the input
  double modal;           // L / product of max(p, 1 - p) over the used tests
  double d;               // taxonomic distance; NaN where n == 0 (shown "-")
  double z;               // standard score of d; NaN where n == 0 (shown "-")
  int n;                  // used tests where the bacterium has a value
  double log_likelihood;  // natural logarithm of L
};

struct NextTest {
  int test;     // catalogue order, 1..test_count
  double gain;  // expected information, bits
};

struct Analysis {
  int used_tests = 0;                // sample tests answered + or -
  std::vector<Score> ranked;         // the best top_k by W, best first
  Verdict verdict = Verdict::kNoTests;
  bool atypical = false;
  std::vector<NextTest> next_tests;  // at most 3, largest gain first
  std::vector<int> rests_on;         // used tests whose flip puts another first; catalogue order
};

// Tests 1..test_count (at most kEngineTests) of the sample take part. Of
// equal scores the one earlier in the input ranks first. With no used test
// or no bacteria: kNoTests and nothing else computed. Any bytes, any
// lengths: never NaN in W, modal or gains.
Analysis Analyse(std::span<const BacteriumEntry> bacteria, std::string_view sample, int test_count,
                 size_t top_k);

// The plain reference: every likelihood recomputed for every candidate test
// and every flipped answer. Same results as Analyse within rounding.
Analysis AnalysePlain(std::span<const BacteriumEntry> bacteria, std::string_view sample,
                      int test_count, size_t top_k);

}  // namespace vemko
