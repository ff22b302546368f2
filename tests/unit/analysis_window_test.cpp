#include "views/analysis_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fake_platform.h"
#include "identify/identification.h"
#include "views/profile_grid.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;

const char kPlus = static_cast<char>(200);
const char kMinus = static_cast<char>(100);

// Tests 1-5 set to `code`, test 6 to `six`, the rest unknown.
std::string Profile(char code, char six = ' ') {
  std::string p(kProfileLength, ' ');
  for (int t = 1; t <= 5; ++t) p[61 - t] = code;
  p[61 - 6] = six;
  return p;
}

class AnalysisWindowTest : public ::testing::Test {
 protected:
  AnalysisWindowTest() { WriteDatabase(); }
  static void WriteDatabase() {
    test::WriteFile("index", " 1 \r\n Escherichia coli\r\n 2 \r\n Salmonella enterica\r\n 5 \r\n Shigella sonnei\r\n");
    test::WriteFile("bak.bak", " 1 \r\n" + Profile(kPlus, static_cast<char>(190)) + "\r\n 2 \r\n" +
                                   Profile(kMinus) + "\r\n 5 \r\n" + Profile(kPlus, static_cast<char>(110)) +
                                   "\r\n");
    std::string ident;
    for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
    test::WriteFile("ident", ident);
  }

  void Responses(int tests) {
    for (int t = 1; t <= tests; ++t) h.keys.Type({"+", Ext(keys::kDown)});
  }
  void Run() {
    try {
      RunIdentification(*h.app);
    } catch (const test::ScriptEnded&) {
    }
  }
  // The window's text row r (1-20), columns 5-74.
  std::string Text(int r) const {
    std::string text = h.RowBytes(2 + r).substr(4, 70);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  Harness h;
};

// F3 in the grid: the ranking by W, ties in the order of "index", the
// verdict, the one test that separates the tied bacteria, and no flip that
// changes the answer.
TEST_F(AnalysisWindowTest, GridShowsTheAnalysis) {
  Responses(5);
  h.keys.Type({Ext(keys::kF3)});
  Run();
  EXPECT_EQ(Text(1).substr(0, 28), "Probabilistic identification");
  EXPECT_EQ(Text(3), " 1. Escherichia coli                     50.00  0.010  -0.22   5");
  EXPECT_EQ(Text(4), " 2. Shigella sonnei                      50.00  0.010  -0.22   5");
  EXPECT_EQ(Text(5).substr(0, 23), " 3. Salmonella enterica");
  EXPECT_EQ(Text(5).substr(38), "    0.00  0.990  22.25   5");
  EXPECT_EQ(Text(11), "Not identified: more tests needed  (5 tests used)");
  EXPECT_EQ(Text(13), "Next tests             gain    1.    2.    3.");
  EXPECT_EQ(Text(14), "Test 6                0.531   90%   10%     -");
  EXPECT_EQ(Text(15), "");
  EXPECT_EQ(Text(18), "Rests on: no single result changes the answer");
  // The window frame and its shadow.
  EXPECT_EQ(h.RowBytes(2)[2], '\xC9');
  EXPECT_EQ(h.RowBytes(23)[4], '\xB0');
  EXPECT_EQ(h.Row(25).substr(0, 12), "  + Positive");
}

// Any key closes the window and puts every cell back.
TEST_F(AnalysisWindowTest, AnyKeyRestoresTheScreen) {
  Harness plain;
  WriteDatabase();
  plain.keys.Type({"+", Ext(keys::kDown), "+", "\r"});
  plain.keys.Barrier();
  plain.keys.Type({"\t", "\t"});
  try {
    RunIdentification(*plain.app);
  } catch (const test::ScriptEnded&) {
  }
  h.keys.Type({"+", Ext(keys::kDown), "+", "\r"});
  h.keys.Barrier();
  // In the grid, then in the candidate list.
  h.keys.Type({Ext(keys::kF3), "x", "\t", Ext(keys::kF3), Ext(keys::kHome), "\t"});
  Run();
  EXPECT_EQ(h.console.screen().Dump(), plain.console.screen().Dump());
}

TEST_F(AnalysisWindowTest, NothingToSayWithoutResults) {
  h.keys.Type({"*", Ext(keys::kF3)});
  Run();
  EXPECT_EQ(Text(3), "No test result to work with.");
}

TEST_F(AnalysisWindowTest, EmptyDatabaseIsSaidSo) {
  std::remove("index");
  h.app->SampleProfile = Profile(kPlus);
  h.app->tests.test_count = 61;
  try {
    ShowAnalysisWindow(*h.app);
  } catch (const test::ScriptEnded&) {
  }
  EXPECT_EQ(Text(3), "The database holds no bacteria: nothing to compare with.");
}

// Where a bacterium's percentages are edited, F3 stays a refused key.
TEST_F(AnalysisWindowTest, RefusedWhileEditingPercentages) {
  h.app->tests.test_count = 61;
  for (int t = 1; t <= 61; ++t) h.app->tests.entries[t] = "Test " + std::to_string(t);
  h.app->SampleProfile = Profile(kPlus);
  h.app->ModeByte() = 1;
  h.keys.Type({Ext(keys::kF3)});
  ListView view{3, 57, 1, 19, 1, 1};
  try {
    EditProfileGrid(*h.app, view);
  } catch (const test::ScriptEnded&) {
  }
  EXPECT_NE(Text(1).substr(0, 13), "Probabilistic");
  bool refused = false;
  for (const ToneEvent& e : h.sink.events) refused = refused || e.frequency == 800;
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace vemko
