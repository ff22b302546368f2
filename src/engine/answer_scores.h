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

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/bacteria.h"
#include "engine/measures.h"

namespace vemko {

// What the answer takes from a database, whatever the sample: worked out
// once.
struct AnswerTables {
  // A bacterium's first row of the same profile (itself when none before).
  std::vector<uint32_t> twins;
  // By bacterium: 1 where another row has the same profile.
  std::vector<uint8_t> shared;
  // By bacterium: bit t - 1 set where test t has no value.
  std::vector<uint64_t> blank;
  // By test t - 1, over every bacterium with a value there: the sum of the
  // percentages and their number.
  std::array<uint64_t, kEngineTests> percent{}, known{};
};
AnswerTables AnswerTablesOf(std::span<const BacteriumEntry> bacteria);

struct SampleLikelihoods {
  int used_tests = 0;
  std::vector<double> L;                 // by bacterium
  std::vector<engine::LogFixed> logs;    // by bacterium, the log of L in fixed point
  uint64_t used_mask = 0;                // the used tests (bit t - 1)
  std::array<double, kEngineTests> blank_change{};  // by test t - 1: log q (or 1 - q) less log 0.5
  double background = 0;                 // L_B
  std::vector<size_t> by_w;              // the first two by W (fewer with fewer bacteria)
  const AnswerTables* tables = nullptr;  // the twins
  std::shared_ptr<const AnswerTables> own_tables;  // when none were given

  // L_i with the blank cells of row i scored as the background's q_t.
  double LPrime(size_t i) const {
    const uint64_t blank = Blank(i);
    if (!blank) return L[i];
    double change = 0;
    for (uint64_t mask = blank; mask; mask &= mask - 1) change += blank_change[static_cast<size_t>(std::countr_zero(mask))];
    return std::exp(engine::FromFixed(logs[i]) + change);
  }
  // The used tests row i has no value for (bit t - 1).
  uint64_t Blank(size_t i) const { return tables->blank[i] & used_mask; }
  int Blanks(size_t i) const { return std::popcount(Blank(i)); }
  std::span<const uint32_t> twin_of() const { return tables->twins; }
};

// Each bacterium's first row of the same profile, over the engine's tests.
std::vector<uint32_t> TwinsOf(std::span<const BacteriumEntry> bacteria);

// Tests 1..test_count of the sample take part, as in Analyse. With no used
// test or no bacteria the vectors are empty. `tables` is
// AnswerTablesOf(bacteria), worked out once for a database; null: worked
// out here.
SampleLikelihoods LikelihoodsOf(std::span<const BacteriumEntry> bacteria, std::string_view sample,
                                int test_count, const AnswerTables* tables = nullptr);
// The same into `out`, whose vectors are used again. `logs`, when given,
// are the sample's log-likelihoods as AnalyseBlock gives them.
void LikelihoodsInto(std::span<const BacteriumEntry> bacteria, std::string_view sample, int test_count,
                     const AnswerTables* tables, SampleLikelihoods& out, const engine::LogFixed* logs = nullptr);

struct SetScores {
  double W = 0, Wb = 0, Wv_prime = 0, Wv = 0;
  // The sums: of L and L' over S, of L over the rest (all with the same
  // counting).
  double in_L = 0, in_L_prime = 0, out_L = 0;
};

// The scores of the set `members`. With `once`, rows of identical profile
// count once in every sum (the genus's sums).
SetScores ScoreSet(const SampleLikelihoods& s, std::span<const size_t> members, bool once);

struct SetQuery {
  std::span<const size_t> members;
  bool once = false;
};
// The scores of up to kMostSets sets in one pass, each as ScoreSet gives
// it; `all`, when given, gets the sum of L over every row.
inline constexpr size_t kMostSets = 4;
std::vector<SetScores> ScoreSets(const SampleLikelihoods& s, std::span<const SetQuery> sets, double* all = nullptr);

}  // namespace vemko
