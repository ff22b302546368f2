#include "views/second_opinion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "identify/identification.h"
#include "three_bacteria.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;

Analysis Best(double w, Verdict verdict, bool atypical) {
  Analysis a;
  a.used_tests = 5;
  a.ranked.push_back(Score{0, 1, w, w, 1, 0, 0, 5, 0});
  a.verdict = verdict;
  a.atypical = atypical;
  return a;
}

TEST(SecondOpinionText, BandsSuffixesAndTheCut) {
  const std::string long_name = "Streptococcus dysgalactiae subsp. equisimilis group G";
  struct Case {
    Analysis a;
    std::string name;
    bool first;
    std::string want;
  } cases[] = {
      {Best(0.99789, Verdict::kVeryGood, false), "Escherichia coli", true,
       "Second opinion (F3): Escherichia coli 99.79 % Very good"},
      {Best(0.5, Verdict::kNotIdentified, false), "Escherichia coli", false,
       "Second opinion (F3): Escherichia c 50.00 % Not identified, not first in the list"},
      {Best(0.9999, Verdict::kExcellent, true), "Escherichia coli", true,
       "Second opinion (F3): Escherichia coli 99.99 % Excellent, atypical"},
      // W's band may stand higher: the line gives the verdict, W as it is.
      {Best(0.95, Verdict::kAcceptable, false), "Escherichia coli", true,
       "Second opinion (F3): Escherichia coli 95.00 % Acceptable"},
      // 21 columns of head and 52 of tail: the name keeps 7.
      {Best(0.85, Verdict::kAcceptable, true), long_name, false,
       "Second opinion (F3): Strepto 85.00 % Acceptable, not first in the list, atypical"},
      {Best(0.1, Verdict::kNotIdentified, false), long_name, true,
       "Second opinion (F3): Streptococcus dysgalactiae subsp. eq 10.00 % Not identified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    std::string line = SecondOpinionText(c.a, c.name, c.first);
    EXPECT_EQ(line, c.want);
    EXPECT_LE(line.size(), 80u);
  }
  EXPECT_EQ(SecondOpinionText(Analysis{}, "Escherichia coli", true), "");
}

using test::kMinus;
using test::kPlus;
using test::ThreeBacteriaProfile;

// Each harness has a data folder of its own: the database goes in after it.
class SecondOpinionRowTest : public ::testing::Test {
 protected:
  static void WriteDatabase() { test::WriteThreeBacteria(); }
  static void Run(Harness& h, bool fresh = true) {
    if (fresh) WriteDatabase();
    try {
      RunIdentification(*h.app);
    } catch (const test::ScriptEnded&) {
    }
  }
  static std::vector<Cell> Row24(const Harness& h) {
    const Cell* row = &h.console.screen().at(24, 1);
    return {row, row + Screen::kColumns};
  }
};

// Five + results: Escherichia coli and Shigella sonnei tie by W, the
// earlier in "index" first; the list puts Shigella first (Z before A).
TEST_F(SecondOpinionRowTest, ShownAfterTheRankingGoneWithTheLastResult) {
  Harness before;
  Run(before);
  Harness h;
  for (int t = 1; t <= 5; ++t) h.keys.Type({"+", Ext(keys::kDown)});
  h.keys.Type({"\r"});
  Run(h);
  EXPECT_EQ(h.Row(24), "Second opinion (F3): Escherichia c 50.00 % Not identified, not first in the list");
  EXPECT_EQ(h.Attr(24, 1), 0x70);
  EXPECT_EQ(h.Attr(24, 17), 0x74);  // F3
  EXPECT_EQ(h.Attr(24, 80), 0x70);
  // Beside what the ranking draws (the candidate window with its frame and
  // shadow, the progress box) and the results in the grid, only row 24
  // differs from the screen before.
  auto drawn = [](int r, int c) {
    return (r >= 3 && r <= 23 && c >= 16 && c <= 56) || (r >= 10 && r <= 16 && c >= 2 && c <= 15) ||
           (r >= 4 && r <= 21 && c >= 58 && c <= 77);
  };
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (r != 24 && !drawn(r, c)) {
        EXPECT_EQ(h.console.screen().at(r, c), before.console.screen().at(r, c)) << r << "," << c;
      }
    }
  }

  // Space on four of the five keeps the line; on the fifth it goes, and
  // the cells under it come back.
  Harness cleared;
  for (int t = 1; t <= 5; ++t) cleared.keys.Type({"+", Ext(keys::kDown)});
  cleared.keys.Type({"\r"});
  cleared.keys.Barrier();
  for (int t = 1; t <= 5; ++t) cleared.keys.Type({Ext(keys::kUp), " "});
  std::string after_four;
  cleared.keys.on_wait = [&] {
    if (cleared.keys.taken.size() == 11 + 8) after_four = cleared.Row(24);
  };
  Run(cleared);
  EXPECT_EQ(after_four.substr(0, 20), "Second opinion (F3):");
  EXPECT_EQ(Row24(cleared), Row24(before));
}

TEST_F(SecondOpinionRowTest, NoLineWithoutAResult) {
  Harness before;
  Run(before);
  Harness h;
  h.keys.Type({"*", "\r"});
  Run(h);
  EXPECT_EQ(Row24(h), Row24(before));
}

}  // namespace
}  // namespace vemko
