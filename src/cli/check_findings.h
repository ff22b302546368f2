// SPDX-License-Identifier: GPL-3.0-or-later
// The matrix's self-check: how each bacterium's median strain identifies,
// and the bacteria and tests that the identification cannot tell apart.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/database.h"

namespace vemko::cli {

// A result counts as a difference from this many points on.
inline constexpr int kSeparatingPoints = 50;
// Fewer known tests in common than this make a pair compete unfairly.
inline constexpr int kFairSharedTests = 5;
// The Excellent band, which the median strain's answer must reach.
inline constexpr double kSelfScore = 0.999;
inline constexpr size_t kListedPairs = 100'000;

struct SelfCheck {
  size_t bacterium;     // into db.bacteria
  int known = 0;        // tests with a value
  int rank = 0;         // 1 = first by W; 0: no known test, nothing to rank
  double W = 0;
  double Wb = 0;            // W against the bacteria and the background class
  bool identifies = false;  // its answer is the species at Excellent: a score of kSelfScore or more
};

struct PairFinding {
  size_t a, b;      // into db.bacteria, a < b
  int shared = 0;   // tests known for both
  int widest = 0;   // the largest difference over them, in points
};

struct CheckFindings {
  std::vector<SelfCheck> self;                   // every bacterium, in order
  std::vector<std::vector<size_t>> identical;    // groups of equal profiles
  // The pairs of each kind: all counted, the first kListedPairs listed.
  std::vector<PairFinding> not_separated;        // shared tests, none differing by kSeparatingPoints
  std::vector<PairFinding> few_shared;           // fewer than kFairSharedTests shared
  size_t not_separated_count = 0, few_shared_count = 0;
  std::vector<int> unknown_tests;                // no bacterium knows them
  std::vector<std::pair<int, size_t>> single_tests;  // test, the one bacterium that knows it
  std::vector<size_t> without_profile;           // "bak.bak" holds no profile for them
  std::vector<RepeatedRecord> repeated_profiles; // numbers "bak.bak" gives more than once

  size_t NotIdentifying() const;
  size_t Count() const;  // findings of every kind
};

// The median strain of a profile: + where the percentage is 50 or more, -
// below, not done where unknown; a sample as the grid lays it out.
std::string MedianStrain(std::string_view profile, int test_count);

// Pairs of equal profiles are told as identical only, not again as pairs.
CheckFindings CheckDatabase(const Database& db, int jobs);

}  // namespace vemko::cli
