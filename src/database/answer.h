// SPDX-License-Identifier: GPL-3.0-or-later
// The answer a lab can sign for one sample: a species, a species group, a
// genus, either of two bacteria, or not identified, with its score (the
// smaller of Wb and Wv' over the answer's set of bacteria) and the band of
// that score. Filled in by Identify, so the screens, the record and every
// tool give the same answer.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis.h"
#include "engine/answer_scores.h"
#include "engine/taxon_names.h"

namespace vemko {

enum class AnswerLevel { kSpecies, kSpeciesGroup, kGenus, kEither, kNone };

// "species", "species group", "genus", "either", "none" (the JSON words).
std::string_view AnswerLevelWord(AnswerLevel level);

struct LabAnswer {
  AnswerLevel level = AnswerLevel::kNone;
  // Code page 857 bytes, as the database holds names: the bacterium (species),
  // the species name (species group), the genus (genus), the two bacteria
  // (either), the closest two (none; empty with no + or - result).
  std::vector<std::string> names;
  // The bacteria (into db.bacteria) the answer pools, best by W first; for
  // none the closest two.
  std::vector<size_t> members;
  double score = NAN;                     // NaN for level none
  Verdict band = Verdict::kNotIdentified;  // the band of score; kNoTests with no result

  // How it was reached.
  SetScores scores;                 // of members (for none, of the closest two)
  size_t best = SIZE_MAX;           // the best by W; SIZE_MAX with no result
  SetScores species;                // of the best alone
  bool gave_way = false;            // the species, below .99, gave way to a wider set
  int used_tests = 0;               // + and - results
  int blanks = 0;                   // of those, the tests the best's row has no value for
  double background_share = 0;      // L_B over the sum of all L and L_B
  // The tests not yet done that tell the first two members apart (both
  // percentages known), most different first; for a species group, genus,
  // either or none.
  std::vector<int> separating;
};

// Rows of one set in order of W, the best first, then largest L first,
// equal L in the order given.
std::vector<size_t> InOrderOfW(const SampleLikelihoods& s, std::vector<size_t> rows);

// The answer from the sample's likelihoods. `names` are the bacteria's
// names, `taxa` their species and genera, `bacteria` the engine's rows and
// `sample` as the engine reads it.
LabAnswer DecideAnswer(const SampleLikelihoods& s, std::span<const std::string_view> names, const Taxa& taxa,
                       std::span<const BacteriumEntry> bacteria, std::string_view sample, int test_count);

// "Excellent", "Very good", "Good", "Acceptable" or "Not identified" (also
// with no result): the JSON and CSV word of the band.
std::string_view AnswerBandWord(const LabAnswer& a);

// Said under a verdict that the background class lowered, in true
// proportion: "Lowered: the database's average bacterium takes 0.13 % of
// the sum." (`background` as Analysis::background, its share of Wb's sum).
std::string LoweredByBackgroundText(double background);

// The band a set's score would have without the background and the blank
// cells: the band of its W.
inline Verdict BandWithoutLowering(const LabAnswer& a) { return VerdictFor(a.scores.W); }

// Accepted: an identification a lab may report as final (species, species
// group or genus; "either of two" is not one).
inline bool IsIdentification(const LabAnswer& a) {
  return a.level == AnswerLevel::kSpecies || a.level == AnswerLevel::kSpeciesGroup ||
         a.level == AnswerLevel::kGenus;
}

}  // namespace vemko
