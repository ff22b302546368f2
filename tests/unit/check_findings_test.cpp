// SPDX-License-Identifier: GPL-3.0-or-later
// The matrix's self-check on small matrices that hold every finding.
#include "cli/check_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemko::cli {
namespace {

// A database of the given percentages (-1: unknown), test t of a catalogue
// of n tests at place n - t, as the grid writes it.
void Build(Database* db, const std::vector<std::pair<std::string, std::vector<int>>>& rows, int tests) {
  for (int t = 1; t <= tests; ++t) db->entries.push_back("T" + std::to_string(t));
  int record = 0;
  for (const auto& [name, values] : rows) {
    Bacterium b;
    b.record = ++record;
    b.name_line = db->Hold(" " + name);
    b.name = b.name_line.substr(1);
    std::string profile(61, ' ');
    for (size_t t = 0; t < values.size(); ++t)
      if (values[t] >= 0) profile[TestIndex(static_cast<int>(t) + 1, tests)] = static_cast<char>(100 + values[t]);
    b.profile = db->Hold(std::move(profile));
    db->bacteria.push_back(b);
  }
  IndexDatabase(db);
}

std::vector<std::pair<size_t, size_t>> Pairs(const std::vector<PairFinding>& list) {
  std::vector<std::pair<size_t, size_t>> out;
  for (const PairFinding& p : list) out.emplace_back(p.a, p.b);
  return out;
}

TEST(CheckFindingsTest, EveryKindOfFinding) {
  Database db;
  const int u = -1;
  Build(&db,
        {{"Alpha", {95, 5, 95, 5, 95, u, u}},
         {"Beta", {5, 95, 5, 95, 5, u, u}},
         {"Gamma", {50, 50, 50, u, u, u, u}},
         {"Delta", {50, 50, 50, u, u, u, u}},
         {"Epsilon", {95, 5, 80, 20, 60, u, u}},
         {"Zeta", {u, u, u, u, u, 95, u}}},
        7);
  for (int jobs : {1, 4}) {
    CheckFindings f = CheckDatabase(db, jobs);
    EXPECT_EQ(f.identical, (std::vector<std::vector<size_t>>{{2, 3}}));
    // Alpha and Epsilon share five tests and differ by 35 points at most;
    // Gamma's 50s lie within 45 points of everyone.
    EXPECT_EQ(Pairs(f.not_separated),
              (std::vector<std::pair<size_t, size_t>>{{0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {2, 4}, {3, 4}}));
    EXPECT_EQ(f.not_separated[2].shared, 5);
    EXPECT_EQ(f.not_separated[2].widest, 35);
    EXPECT_EQ(Pairs(f.few_shared), (std::vector<std::pair<size_t, size_t>>{
                                       {0, 2}, {0, 3}, {0, 5}, {1, 2}, {1, 3}, {1, 5}, {2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}}));
    EXPECT_EQ(f.few_shared[2].shared, 0);
    EXPECT_EQ(f.not_separated_count, 7u);
    EXPECT_EQ(f.few_shared_count, 11u);
    EXPECT_EQ(f.unknown_tests, std::vector<int>{7});
    EXPECT_EQ(f.single_tests, (std::vector<std::pair<int, size_t>>{{6, 5}}));
    // Delta's median strain is Gamma's: it comes second, as the later one.
    ASSERT_EQ(f.self.size(), 6u);
    EXPECT_EQ(f.self[2].rank, 1);
    EXPECT_EQ(f.self[3].rank, 2);
    EXPECT_EQ(f.self[5].known, 1);
    EXPECT_EQ(f.NotIdentifying(), 6u);
    EXPECT_EQ(f.Count(), 6u + 1 + 7 + 11 + 1 + 1);
  }
}

TEST(CheckFindingsTest, WellSeparatedMatrixHasNoFinding) {
  Database db;
  std::vector<int> high(20, 95), low(20, 5);
  Build(&db, {{"High", high}, {"Low", low}}, 20);
  CheckFindings f = CheckDatabase(db, 2);
  EXPECT_EQ(f.Count(), 0u);
  for (const SelfCheck& s : f.self) {
    EXPECT_EQ(s.rank, 1);
    EXPECT_GE(s.W, 0.999);
    EXPECT_TRUE(s.identifies);
  }
}

TEST(CheckFindingsTest, MedianStrainAndEmptyProfiles) {
  std::string profile(61, ' ');
  profile[60] = static_cast<char>(150);  // test 1 at 50%: +
  profile[59] = static_cast<char>(149);  // test 2 at 49%: -
  profile[58] = static_cast<char>(250);  // damaged: not done
  std::string median = MedianStrain(profile, 61);
  EXPECT_EQ(median[60], static_cast<char>(200));
  EXPECT_EQ(median[59], static_cast<char>(100));
  EXPECT_EQ(median[58], ' ');
  Database db;
  Build(&db, {{"Blank", {-1, -1}}}, 2);
  CheckFindings f = CheckDatabase(db, 1);
  EXPECT_EQ(f.self[0].rank, 0);
  EXPECT_FALSE(f.self[0].identifies);
  EXPECT_EQ(f.unknown_tests, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace vemko::cli
