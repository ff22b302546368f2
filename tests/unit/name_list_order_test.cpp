// SPDX-License-Identifier: GPL-3.0-or-later
// The alphabetical list's byte-by-byte sort gives NameOrder's order on
// lists long enough to take every way through it: many names that begin
// alike, names that begin others, equal names, small letters and capitals,
// bytes of the upper half.
#include "upkeep/name_list_order.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "system/codepage.h"

namespace vemko {
namespace {

std::vector<std::string> Names(unsigned seed, size_t count, const std::string& letters, size_t longest) {
  std::mt19937 rng(seed);
  std::vector<std::string> names;
  for (size_t k = 0; k < count; ++k) {
    std::string name;
    const int kind = static_cast<int>(rng() % 4);
    if (kind == 0 && !names.empty()) name = names[rng() % names.size()];  // equal, or begun alike
    if (kind == 1 && !names.empty()) name = names[rng() % names.size()].substr(0, rng() % 12);
    const size_t more = rng() % (longest + 1);
    for (size_t i = 0; i < more && name.size() < longest; ++i) name += letters[rng() % letters.size()];
    names.push_back(name);
  }
  return names;
}

TEST(ListNameOrder, SameAsNameOrder) {
  const std::string upper_half = [] {
    std::string s = "aAbB ";
    for (int c = 128; c < 256; c += 9) s += static_cast<char>(c);
    return s;
  }();
  struct Case {
    const char* what;
    std::vector<std::string> names;
  } cases[] = {
      {"empty", {}},
      {"one", {"Vibrio"}},
      {"few letters, many alike", Names(1, 20000, "aAbB", 6)},
      {"a long common start", [] {
         std::vector<std::string> n = Names(2, 5000, "abcXYZ 0123", 30);
         for (std::string& s : n) s = " Bacterium strain " + s;
         return n;
       }()},
      {"the upper half", Names(3, 5000, upper_half, 10)},
      {"list width", [] {
         std::vector<std::string> n = Names(4, 3000, "abc", 40);
         for (std::string& s : n) s.resize(37, ' ');
         return n;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ListNameOrder(c.names, Capitals()), NameOrder(c.names, Capitals()));
  }
}

}  // namespace
}  // namespace vemko
