// SPDX-License-Identifier: GPL-3.0-or-later
// The scores of a set of bacteria for the answer a lab can sign. L_i is
// bacterium i's likelihood as the analysis has it (a blank cell 0.5), L_B
// the background class's; L'_i is L_i with the blank cells of row i scored
// as the background's q_t. For a set S:
//   W(S)   = sum_S L / sum_all L
//   Wb(S)  = sum_S L / (sum_all L + L_B)
//   Wv'(S) = sum_S L' / (sum_notS L + sum_S L' + L_B)
//   Wv(S)  = min(Wb(S), Wv'(S)), the set's score.
// Pure: numbers in, numbers out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/bacteria.h"

namespace vemko {

struct SampleLikelihoods {
  int used_tests = 0;
  std::vector<double> L;        // by bacterium
  std::vector<double> L_prime;  // by bacterium
  std::vector<int> blanks;      // the used tests row i has no value for
  double background = 0;        // L_B
  std::vector<size_t> by_w;     // the first two by W (fewer with fewer bacteria)
  // A bacterium's first row of the same profile (itself when none before).
  std::vector<uint32_t> twin_of;
};

// Each bacterium's first row of the same profile, over the engine's tests.
std::vector<uint32_t> TwinsOf(std::span<const BacteriumEntry> bacteria);

// Tests 1..test_count of the sample take part, as in Analyse. With no used
// test or no bacteria the vectors are empty. `twins` is TwinsOf(bacteria),
// worked out once for a database; empty: worked out here.
SampleLikelihoods LikelihoodsOf(std::span<const BacteriumEntry> bacteria, std::string_view sample,
                                int test_count, std::span<const uint32_t> twins = {});

struct SetScores {
  double W = 0, Wb = 0, Wv_prime = 0, Wv = 0;
  // The sums: of L and L' over S, of L over the rest (all with the same
  // counting).
  double in_L = 0, in_L_prime = 0, out_L = 0;
};

// The scores of the set `members`. With `once`, rows of identical profile
// count once in every sum (the genus's sums).
SetScores ScoreSet(const SampleLikelihoods& s, std::span<const size_t> members, bool once);

}  // namespace vemko
