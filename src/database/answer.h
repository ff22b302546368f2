// The answer a lab can sign for one sample: a species, a species group, a
// genus, either of two bacteria, or not identified, with its score (the
// smaller of Wb and Wv' over the answer's set of bacteria) and the band of
// that score. Filled in by Identify, so the screens, the record and every
// tool give the same answer.
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis.h"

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
};

// Accepted: an identification a lab may report as final (species, species
// group or genus; "either of two" is not one).
inline bool IsIdentification(const LabAnswer& a) {
  return a.level == AnswerLevel::kSpecies || a.level == AnswerLevel::kSpeciesGroup ||
         a.level == AnswerLevel::kGenus;
}

}  // namespace vemko
