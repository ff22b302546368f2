// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/bacteria.h"

namespace vemko {

// Rearranges a profile laid out for test_count tests into the kEngineTests layout, test by test;
// surplus tests are dropped, lacking ones stay blank.
std::string EngineProfile(std::string_view profile, int test_count) {
  if (test_count == kEngineTests) return std::string(profile);
  std::string out(kEngineTests, ' ');
  for (int t = 1; t <= std::min(test_count, kEngineTests); ++t) {
    size_t from = TestIndex(t, test_count);
    // A short profile leaves its missing tests blank, meaning no value.
    if (from < profile.size()) out[ProfileIndex(t)] = profile[from];
  }
  return out;
}

}  // namespace vemko
