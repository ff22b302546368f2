// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/candidate_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/outside_commands.h"
#include "system/codepage.h"

namespace vemko {
namespace {

// The order as the DOS program reached it: the candidate lines
// (similarity, "%", 34 characters of the name) through "sort/R", then by
// the number.
std::vector<uint32_t> ScreenOrder(const std::vector<std::string>& names, const std::vector<int>& similarity,
                                  float threshold) {
  // One candidate: its place in the names, its similarity as a number, and the text the sort
  // compares, such as "90%Alpha".
  struct Line {
    uint32_t b;
    int similarity;
    std::string text;
  };
  std::vector<Line> lines;
  for (uint32_t b = 0; b < names.size(); ++b)
    if (similarity[b] >= threshold)
      lines.push_back({b, similarity[b], std::to_string(similarity[b]) + "%" + names[b].substr(0, 34)});
  // The arguments are swapped, so the texts come out descending. Texts that compare equal keep
  // table order, because the sort is stable.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) { return SortLess(y.text, x.text); });
  // As text "9%" sorts above "10%", so the number has to decide last. A stable sort is needed
  // here: it keeps the name order from the first pass within one similarity.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) { return x.similarity > y.similarity; });
  std::vector<uint32_t> out;
  for (const Line& l : lines) out.push_back(l.b);
  return out;
}

// Adapts Rank to a plain return value: the best places come back, the keys are dropped, and the
// number of candidates Rank reports goes to found when the caller asks for it.
std::vector<uint32_t> Ranked(const CandidateOrder& order, const std::vector<int>& similarity, float threshold,
                             size_t wanted, size_t* found = nullptr) {
  std::vector<uint32_t> best;
  std::vector<uint64_t> keys;
  size_t n = order.Rank(similarity, threshold, wanted, &best, &keys);
  if (found) *found = n;
  return best;
}

// Each hand-written order is checked against both CandidateOrder and ScreenOrder, so the model
// that the random tests below rely on is itself proved here.
TEST(CandidateOrder, NamesAsTheSortOfTheLinesOrdersThem) {
  const struct {
    const char* what;
    std::vector<std::string> names;
    std::vector<int> similarity;
    // Indexes into names, best candidate first.
    std::vector<uint32_t> order;
  } cases[] = {
      {"higher similarity first", {"Alpha", "Beta"}, {90, 95}, {1, 0}},
      {"equal: names descending", {"Alpha", "Beta", "Gamma"}, {90, 90, 90}, {2, 1, 0}},
      {"small letters sort as capitals", {"alpha", "Beta"}, {90, 90}, {1, 0}},
      {"Turkish small letters as their capitals", {"\x80z", "\x87" "a"}, {90, 90}, {0, 1}},
      {"a longer name after its start", {"Ab", "Abc"}, {90, 90}, {1, 0}},
      {"equal first 34: table order",
       {std::string(34, 'X') + "b", std::string(34, 'X') + "c", std::string(34, 'x') + "a"}, {90, 90, 90}, {0, 1, 2}},
      {"below the threshold left out", {"Alpha", "Beta"}, {79, 80}, {1}},
      {"negative and one-digit ones by number", {"Alpha", "Beta", "Gamma"}, {-5, 9, 10}, {2, 1, 0}},
  };
  for (const auto& c : cases) {
    CandidateOrder order(c.names, Capitals());
    // The threshold is 80, and a candidate exactly at it stays in. A case that starts with a
    // negative similarity gets 80 - 200 = -120 instead, so that -5, 9 and 10 all pass.
    EXPECT_EQ(Ranked(order, c.similarity, 80 - (c.similarity[0] < 0 ? 200 : 0), SIZE_MAX), c.order) << c.what;
    EXPECT_EQ(ScreenOrder(c.names, c.similarity, 80 - (c.similarity[0] < 0 ? 200 : 0)), c.order) << c.what;
  }
}

// Random names from a few letters (so that many share their start, in both
// cases and beyond 34 characters) and similarities with many ties: the
// whole order is the screen's, and the first K are its first K.
TEST(CandidateOrder, SameAsTheScreenAndOnlyTheFirstKWhenKAreWanted) {
  // A fixed seed, with plain remainders instead of library distributions, gives the same names on
  // every run and platform.
  std::mt19937 rng(2212);
  // Seven letters and the closing NUL; the remainder by 7 below never picks the NUL.
  const char letters[] = "aAbB\x81\x9A ";
  for (int round = 0; round < 40; ++round) {
    const size_t n = 1 + rng() % 300;
    std::vector<std::string> names(n);
    std::vector<int> similarity(n);
    for (size_t b = 0; b < n; ++b) {
      // About a third of the names get 30 to 37 letters, on both sides of the cut at 34; the
      // others get 1 to 5, so many are equal or start alike.
      size_t length = rng() % 3 == 0 ? 30 + rng() % 8 : 1 + rng() % 5;
      for (size_t i = 0; i < length; ++i) names[b] += letters[rng() % 7];
      names[b].resize(37, ' ');
      // Twelve values from -10 to 89 in steps of 9: negative, one-digit and two-digit ones, with
      // ties as soon as there are more than twelve names.
      similarity[b] = static_cast<int>(rng() % 12) * 9 - 10;
    }
    // Even rounds let every name in; odd rounds keep only 53, 62, 71, 80 and 89.
    const float threshold = round % 2 ? 50.0f : -100.0f;
    CandidateOrder order(names, Capitals());
    const std::vector<uint32_t> screen = ScreenOrder(names, similarity, threshold);
    size_t found = 0;
    ASSERT_EQ(Ranked(order, similarity, threshold, SIZE_MAX, &found), screen) << "round " << round;
    EXPECT_EQ(found, screen.size());
    // No candidates, one, a few, half, and more than there are. The count found must stay the full
    // one whatever K is, even for K = 0.
    for (size_t k : {size_t{0}, size_t{1}, size_t{5}, screen.size() / 2, screen.size() + 3}) {
      std::vector<uint32_t> first(screen.begin(), screen.begin() + static_cast<std::ptrdiff_t>(std::min(k, screen.size())));
      ASSERT_EQ(Ranked(order, similarity, threshold, k, &found), first) << "round " << round << ", K " << k;
      EXPECT_EQ(found, screen.size());
    }
    // At and PlaceOf must undo each other at each place, which also shows that no name holds two
    // places.
    for (uint32_t p = 0; p < n; ++p) ASSERT_EQ(order.PlaceOf(order.At(p)), p);
  }
}

// A database large enough to be sorted in pieces, from both forms of the
// names, with most names alike in their first 16 characters: the places
// are the screen's order at one similarity.
TEST(CandidateOrder, LargeDatabaseInTheScreensOrder) {
  std::mt19937 rng(4105);
  const char letters[] = "aAbB\x81\x9A ";
  const size_t n = 60000;
  std::vector<std::string> names(n);
  for (size_t b = 0; b < n; ++b) {
    // Three names in four share these 16 characters, so only what follows can order them. With up
    // to 24 letters added, some pass 34 characters, and some of the others stay empty.
    names[b] = rng() % 4 ? "Bacterium 12 str" : "";
    const size_t length = rng() % 25;
    for (size_t i = 0; i < length; ++i) names[b] += letters[rng() % 7];
  }
  std::vector<std::string> lines(names);
  // Cuts or pads each name to exactly 34 characters, the width ScreenOrder compares.
  for (std::string& l : lines) l.resize(34, ' ');
  // The views point into lines, which must not be changed or destroyed while they are in use.
  std::vector<std::string_view> line_views(lines.begin(), lines.end());
  // One similarity for all, above the threshold: nothing drops out and the names alone decide.
  const std::vector<int> similarity(n, 90);
  EXPECT_EQ(Ranked(CandidateOrder(names, Capitals()), similarity, 80, SIZE_MAX), ScreenOrder(names, similarity, 80));
  // The model gets the padded lines too, since the trailing blanks are part of the text it
  // compares.
  EXPECT_EQ(Ranked(CandidateOrder(line_views, Capitals()), similarity, 80, SIZE_MAX), ScreenOrder(lines, similarity, 80));
}

}  // namespace
}  // namespace vemko
