// SPDX-License-Identifier: GPL-3.0-or-later
// Each kind of answer on the identification screen: row 24 after the
// ranking and the analysis window's wording, on the small tables whose
// figures the engine's tests work by hand.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "identify/identification.h"
#include "three_bacteria.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;

// One bacterium of a small test table. WriteTable turns a list of these into the database files,
// Enter types the results and runs the program on them, and the tests then read the finished
// screen out of the Harness. The order of the rows sets the bacteria's numbers, from 1.
struct Row {
  std::string name;
  std::vector<int> percent;  // tests 1..; -1 no value
};

// Twelve tests at one percentage. The length has to match kAllPlus, which answers each of the
// twelve.
std::vector<int> Same(int percent) { return std::vector<int>(12, percent); }
// Differs from Same(99) on test 12 alone, so two bacteria built from these can be told apart by
// that test and no other.
std::vector<int> LastAt(int last) {
  std::vector<int> p = Same(99);
  p.back() = last;
  return p;
}

// Writes index, bak.bak and ident in the current directory, replacing what they held. The tests
// call it after building the Harness and before the program runs.
void WriteTable(const std::vector<Row>& rows) {
  std::string index, bak;
  for (size_t k = 0; k < rows.size(); ++k) {
    // The same number line heads the bacterium's entry in both files, so its name and its profile
    // carry one number.
    const std::string number = " " + std::to_string(k + 1) + " \r\n";
    index += number + " " + rows[k].name + "\r\n";
    std::string p(kProfileLength, ' ');
    for (size_t t = 0; t < rows[k].percent.size(); ++t) {
      // A percentage is stored as the byte 100 + percent: 99 becomes 199 and 1 becomes 101. For
      // -1, and for tests past the end of the vector, the blank from the fill stays, which means
      // no value.
      if (rows[k].percent[t] >= 0) p[ProfileIndex(static_cast<int>(t) + 1)] = static_cast<char>(100 + rows[k].percent[t]);
    }
    bak += number + p + "\r\n";
  }
  test::WriteFile("index", index);
  test::WriteFile("bak.bak", bak);
  std::string ident;
  // All 61 tests get a name, although the tables here give values for the first twelve at most.
  for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
  test::WriteFile("ident", ident);
}

// The results typed in the grid ("+", "-" or " " for tests 1..), then the
// keys given.
void Enter(Harness& h, const std::string& results, std::vector<std::string> then) {
  // Down after each result moves to the next test, so the n-th character answers test n.
  for (char c : results) h.keys.Type({std::string(1, c), Ext(keys::kDown)});
  for (const std::string& key : then) h.keys.Type({key});
  // ScriptEnded is the expected way out and is swallowed, leaving the last screen in h to be read.
  // Any other exception goes on and fails the test.
  try {
    RunIdentification(*h.app);
  } catch (const test::ScriptEnded&) {
  }
}

// One table, the results typed on it, and the text expected in both places. The window list may
// stop early: lines after the last one given are not compared, as in "gives way".
struct Case {
  const char* what;
  std::vector<Row> rows;
  std::string results;
  std::string row24;
  std::vector<std::string> window;  // the answer's lines, from the one after Wb
};

// GoogleTest finds this overload by the type's namespace and prints the short name where it would
// otherwise dump the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class AnswerScreen : public ::testing::TestWithParam<Case> {};

TEST_P(AnswerScreen, Row24AndTheAnalysisWindow) {
  const Case& c = GetParam();
  {
    // Enter in the grid gives the row 24 text. The analysis window is checked in a second run with
    // a new Harness, where F3 is pressed straight from the grid.
    Harness h;
    WriteTable(c.rows);
    Enter(h, c.results, {"\r"});
    EXPECT_EQ(h.Row(24), c.row24);
  }
  Harness h;
  WriteTable(c.rows);
  Enter(h, c.results, {Ext(keys::kF3)});
  int wb = 0;
  // The Wb line sits below the ranking, whose length depends on the table, so it is searched for.
  // rfind with position 0 matches only at the start of a row, and wb stays 0 if no row fits.
  for (int r = 1; r <= 22 && !wb; ++r) {
    if (test::WindowText(h, r).rfind("    Wb,", 0) == 0) wb = r;
  }
  ASSERT_NE(wb, 0);
  for (size_t k = 0; k < c.window.size(); ++k) EXPECT_EQ(test::WindowText(h, wb + 1 + static_cast<int>(k)), c.window[k]) << k;
}

const std::string kAllPlus(12, '+');

// The shares follow from products of the percentages. In "group" the two fit twelve + results at
// .99^12 = .886 and .99^11 x .50 = .448, hence 66.4 % and 33.6 %. With .05 on test 12, as in
// "gives way", it is 95.2 % and 4.8 %. "none" types three results, on which the first two bacteria
// agree, so they tie at 50.0 %. Only test 12 separates them: its gain is the entropy of the mean
// 74.5 %, .819 bits, less the mean entropy of 99 % and 50 %, .540, which gives .279.
INSTANTIATE_TEST_SUITE_P(
    EachKind, AnswerScreen,
    ::testing::Values(
        Case{"species", {{"Alpha major", Same(99)}, {"Beta minor", Same(1)}, {"Gamma minor", Same(1)}}, kAllPlus,
             "Second opinion (F3): Alpha major 99.99 % Excellent",
             {"Excellent identification of Alpha major (99.99 %; 12 tests used).",
              "Answers name the best of the 3 bacteria in this database; a taxon not",
              "in it that gives the same results would get the same answer."}},
        Case{"group",
             {{"Yersinia enterocolitica biogr. 1A", Same(99)},
              {"Yersinia enterocolitica biogr. 2", LastAt(50)},
              {"Zeta rara", Same(1)}},
             kAllPlus, "Second opinion (F3): Yersinia enterocolitica group 99.79 % Very good",
             {"Very good identification to the species Yersinia enterocolitica (2",
              "bacteria, 99.79 %; 12 tests used).",
              "Biogroup not determined; most likely Yersinia enterocolitica biogr. 1A",
              "(66.4 %), then Yersinia enterocolitica biogr. 2 (33.6 %).",
              "Lowered from Excellent: an average bacterium of this database takes",
              "0.20 % of the likelihood.", "No test left to do tells Y. enterocolitica biogr. 1A from Y.",
              "enterocolitica biogr. 2."}},
        Case{"gives way",
             {{"Yersinia enterocolitica biogr. 1A", Same(99)},
              {"Yersinia enterocolitica biogr. 2", LastAt(5)},
              {"Zeta rara", Same(1)}},
             kAllPlus, "Second opinion (F3): Yersinia enterocolitica group 99.77 % Very good",
             {"Very good identification to the species Yersinia enterocolitica (2",
              "bacteria, 99.77 %; 12 tests used).",
              "Biogroup not determined; most likely Yersinia enterocolitica biogr. 1A",
              "(95.2 %), then Yersinia enterocolitica biogr. 2 (4.8 %)."}},
        Case{"genus",
             {{"Kluyvera ascorbata", Same(99)},
              {"Kluyvera cryocrescens", LastAt(50)},
              {"Kluyvera georgiana", LastAt(50)},
              {"Zeta rara", Same(1)}},
             kAllPlus, "Second opinion (F3): genus Kluyvera 99.30 % Very good",
             {"Very good identification to the genus Kluyvera (3 bacteria, 99.30 %;", "12 tests used).",
              "Species not determined; most likely Kluyvera ascorbata (49.7 %), then",
              "Kluyvera cryocrescens (25.1 %).",
              "Lowered from Excellent: an average bacterium of this database takes",
              "0.69 % of the likelihood.", "No test left to do tells K. ascorbata from K. cryocrescens."}},
        Case{"either",
             {{"Escherichia coli", Same(99)}, {"Enterobacter pulveris 601/05T", LastAt(50)}, {"Zeta rara", Same(1)}},
             kAllPlus, "Second opinion (F3): E. coli or E. pulveris 601/05T 99.79 % Very good",
             {"Either Escherichia coli (66.4 %) or Enterobacter pulveris 601/05T",
              "(33.6 %): together 99.79 %, Very good (12 tests used); not an", "identification to report.",
              "Lowered from Excellent: an average bacterium of this database takes",
              "0.20 % of the likelihood.", "No test left to do tells E. coli from E. pulveris 601/05T.",
              "Next tests: none left that would tell the best bacteria apart."}},
        Case{"none",
             {{"Escherichia coli", Same(99)}, {"Enterobacter pulveris", LastAt(50)}, {"Zeta rara", Same(1)}}, "+++",
             "Second opinion (F3): Not identified: Escherichia coli or Enterobacter pulveris",
             {"Not identified: more tests needed; closest Escherichia coli (50.0 %)",
              "and Enterobacter pulveris (50.0 %) (3 tests used).",
              "To tell E. coli from E. pulveris: Test 12 (99 % / 50 %).", "Next tests             gain   parts",
              "Test 12               0.279    1.  99%    2.  50%"}}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // GoogleTest allows no spaces in a test name, so "gives way" becomes "gives_way". The names
      // must also differ from each other.
      std::string name = info.param.what;
      for (char& ch : name) ch = ch == ' ' ? '_' : ch;
      return name;
    });

}  // namespace
}  // namespace vemko

namespace vemko {
namespace {

// Alpha knows test 1 only: at 99 % it is in the list on one of the five
// tests entered, and its line has the mark, which the key hint explains.
TEST(CandidateWindow, MarksALineOnFewerThanHalfTheTests) {
  Harness h;
  test::WriteThreeBacteria();
  // index is written anew with all four bacteria, while bak.bak is only extended below. Number 6
  // has to appear in both for Alpha to have a profile.
  test::WriteFile("index", " 1 \r\n Escherichia coli\r\n 2 \r\n Salmonella enterica\r\n 5 \r\n Shigella sonnei\r\n"
                           " 6 \r\n Alpha\r\n");
  std::string alpha(kProfileLength, ' ');
  // Byte 199 is 99 %. The other places stay blank, so tests 2 to 5 say nothing about Alpha.
  alpha[ProfileIndex(1)] = static_cast<char>(199);
  test::WriteFile("bak.bak", test::ReadFile("bak.bak") + " 6 \r\n" + alpha + "\r\n");
  std::string hint;
  // Row 25 is caught while the program waits for keys, because another text may stand there by the
  // time the run ends.
  h.keys.on_wait = [&] {
    if (h.Row(25).find("F1 report") != std::string::npos) hint = h.Row(25);
  };
  for (int t = 1; t <= 5; ++t) h.keys.Type({"+", Ext(keys::kDown)});
  h.keys.Type({"\r"});
  h.keys.Barrier();  // the ranking drops the keys typed before it ends
  // No results are passed, since they are already queued ahead of the barrier. This call only adds
  // the Tab and runs the script.
  Enter(h, "", {"\t"});
  EXPECT_EQ(h.RowBytes(4).substr(16, 20), "99% Shigella sonnei ");
  EXPECT_EQ(h.RowBytes(5).substr(16, 20), "99% Escherichia coli");
  // The mark takes the place of the blank between percentage and name, so the names stay in line.
  // Alpha has a value for 1 of the 5 tests entered, which is under half.
  EXPECT_EQ(h.RowBytes(6).substr(16, 20), "99%~Alpha           ");
  EXPECT_NE(hint.find("Tab grid, ~ few tests"), std::string::npos) << hint;
}

}  // namespace
}  // namespace vemko
