// SPDX-License-Identifier: GPL-3.0-or-later
// Probabilistic identification of a sample against a set of bacteria:
// likelihoods, Willcox scores, the same weighed against an average
// bacterium of the set (the background class), taxonomic distance, the
// verdict, the tests worth doing next and the results the answer rests on.
// Pure: numbers in, numbers out.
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

// The band alone: "Excellent", "Very good", "Good", "Acceptable", "Not
// identified"; empty for kNoTests.
std::string_view BandText(Verdict v);

// The band of a best score: 0.999, 0.99, 0.90, 0.80. The verdict of an
// analysis is the band of the best's Wb.
Verdict VerdictFor(double best_w);

// Excellent to acceptable.
bool IsAccepted(Verdict v);

// The warning "atypical strain" for an accepted verdict: modal fraction
// below 0.01 or standard score above 3 (an undefined z never warns).
bool IsAtypical(double modal, double z);

inline constexpr std::string_view kAtypicalText = "atypical strain";

// Said where no test is left to suggest.
inline constexpr std::string_view kNoNextTestText = "none left that would tell the best bacteria apart";

struct Score {
  size_t index;           // into the input span
  int record;             // the bacterium's record number
  double W;               // Willcox score: L / sum of L over the input
  double Wb;              // L / (sum of L over the input + L of the background class)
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

// A test expected to tell less than this, in bits, is not suggested.
inline constexpr double kLeastGain = 0.001;

struct Analysis {
  int used_tests = 0;                // sample tests answered + or -
  std::vector<Score> ranked;         // the best top_k by W, best first
  // The background class: for each used test t, q_t = (sum of p + 0.5) /
  // (k + 1) over the k bacteria that know t (p unclamped), held within
  // 0.01..0.99; its L is the product of q_t (+) and 1 - q_t (-), and
  // `background` that L over the same sum as Wb's.
  double background = 0;
  Verdict verdict = Verdict::kNoTests;          // the band of the best's Wb
  Verdict verdict_by_w = Verdict::kNoTests;     // the band of the best's W
  bool atypical = false;
  std::vector<NextTest> next_tests;  // at most 3 of kLeastGain or more, largest first
  std::vector<int> rests_on;         // used tests whose flip puts another first; catalogue order
};

// Tests 1..test_count (at most kEngineTests) of the sample take part. Of
// equal scores the one earlier in the input ranks first. With no used test
// or no bacteria: kNoTests and nothing else computed. Any bytes, any
// lengths: never NaN in W, Wb, background, modal or gains.
Analysis Analyse(std::span<const BacteriumEntry> bacteria, std::string_view sample, int test_count,
                 size_t top_k);

// The plain reference: every likelihood recomputed for every candidate test
// and every flipped answer. Same results as Analyse within rounding.
Analysis AnalysePlain(std::span<const BacteriumEntry> bacteria, std::string_view sample,
                      int test_count, size_t top_k);

// True when the background class puts the verdict below the band that W
// alone would give.
inline bool LoweredByBackground(const Analysis& a) { return a.verdict != a.verdict_by_w; }

}  // namespace vemko
