// SPDX-License-Identifier: GPL-3.0-or-later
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

LabAnswer Answer(AnswerLevel level, std::vector<std::string> names, double score) {
  LabAnswer a;
  a.level = level;
  a.names = std::move(names);
  a.members.resize(a.names.size());
  a.score = score;
  a.band = level == AnswerLevel::kNone ? Verdict::kNotIdentified : VerdictFor(score);
  return a;
}

// Each kind of answer with its own score and band; the note on the list
// only beside a list that another heads; shortened to 80 columns in turn
// by the genus's initial, the short note, then the names.
TEST(SecondOpinionText, EachAnswerAndTheShortening) {
  const std::string long_name = "Streptococcus dysgalactiae subsp. equisimilis group G";
  struct Case {
    LabAnswer a;
    bool atypical;
    ListHead head;
    std::string want;
  } cases[] = {
      {Answer(AnswerLevel::kSpecies, {"Escherichia coli"}, 0.99789), false, ListHead::kInAnswer,
       "Second opinion (F3): Escherichia coli 99.78 % Very good"},
      {Answer(AnswerLevel::kSpecies, {"Escherichia coli"}, 0.9999), true, ListHead::kNoList,
       "Second opinion (F3): Escherichia coli 99.99 % Excellent, atypical"},
      // The score is the answer's own, cut (not rounded) to two places:
      // its band always matches the figure.
      {Answer(AnswerLevel::kSpecies, {"Escherichia coli"}, 0.95), false, ListHead::kOther,
       "Second opinion (F3): Escherichia coli 95.00 % Good, not first in the list"},
      {Answer(AnswerLevel::kSpecies, {"Escherichia coli"}, 0.99899), false, ListHead::kNoList,
       "Second opinion (F3): Escherichia coli 99.89 % Very good"},
      {Answer(AnswerLevel::kSpeciesGroup, {"Yersinia enterocolitica"}, 0.9949), false, ListHead::kInAnswer,
       "Second opinion (F3): Yersinia enterocolitica group 99.49 % Very good"},
      {Answer(AnswerLevel::kGenus, {"Kluyvera"}, 0.99764), false, ListHead::kOther,
       "Second opinion (F3): genus Kluyvera 99.76 % Very good, not first in the list"},
      {Answer(AnswerLevel::kEither, {"Escherichia coli", "Enterobacter pulveris"}, 0.9912), false, ListHead::kInAnswer,
       "Second opinion (F3): Escherichia coli or Enterobacter pulveris 99.12 % Very good"},
      {Answer(AnswerLevel::kNone, {"Escherichia coli", "Shigella sonnei"}, NAN), false, ListHead::kNoList,
       "Second opinion (F3): Not identified: Escherichia coli or Shigella sonnei"},
      // 82 columns in full: the genus goes to its initial.
      {Answer(AnswerLevel::kSpecies, {"Citrobacter freundii"}, 0.99), false, ListHead::kOther,
       "Second opinion (F3): C. freundii 99.00 % Very good, not first in the list"},
      // Initials are not enough: the note is shortened; then the longest
      // name is cut.
      {Answer(AnswerLevel::kSpeciesGroup, {"Yersinia enterocolitica"}, 0.85), false, ListHead::kOther,
       "Second opinion (F3): Y. enterocolitica group 85.00 % Acceptable, not 1st in list"},
      {Answer(AnswerLevel::kEither, {"Escherichia coli", "Enterobacter pulveris 601/05T"}, 0.9912), false,
       ListHead::kOther, "Second opinion (F3): E. coli or E. pulveris 6 99.12 % Very good, not 1st in list"},
      {Answer(AnswerLevel::kSpecies, {long_name}, 0.85), true, ListHead::kOther,
       "Second opinion (F3): S. dysgalacti 85.00 % Acceptable, not 1st in list, atypical"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    std::string line = SecondOpinionText(c.a, c.atypical, c.head);
    EXPECT_EQ(line, c.want);
    EXPECT_LE(line.size(), 80u);
  }
  LabAnswer none;
  none.band = Verdict::kNoTests;
  EXPECT_EQ(SecondOpinionText(none, false, ListHead::kNoList), "");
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
  EXPECT_EQ(h.Row(24), "Second opinion (F3): Not identified: Escherichia coli or Shigella sonnei");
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

// No bacterium reaches the threshold: no list is shown, so nothing heads
// it and the line has no note on it.
TEST_F(SecondOpinionRowTest, NoNoteWithoutAList) {
  Harness h;
  WriteDatabase();
  test::WriteFile("sinir", "99.5\r\n");
  for (int t = 1; t <= 5; ++t) h.keys.Type({"+", Ext(keys::kDown)});
  h.keys.Type({"\r"});
  Run(h, false);
  EXPECT_EQ(h.Row(24), "Second opinion (F3): Not identified: Escherichia coli or Shigella sonnei");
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
