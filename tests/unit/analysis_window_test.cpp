#include "views/analysis_window.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "identify/identification.h"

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
  AnalysisWindowTest() {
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
    std::string row = h.Row(2 + r);
    return row.size() > 4 ? row.substr(4) : "";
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
  EXPECT_EQ(Text(3), " 1. Escherichia coli                     50.00  0.010  -0.10   5");
  EXPECT_EQ(Text(4), " 2. Shigella sonnei                      50.00  0.010  -0.10   5");
  EXPECT_EQ(Text(5).substr(0, 23), " 3. Salmonella enterica");
  EXPECT_EQ(Text(5).substr(38), "   0.00  0.990  99.00   5");
  EXPECT_EQ(Text(12), "Not identified: more tests needed  (5 tests used)");
  EXPECT_EQ(Text(15).substr(0, 33), "Test 6                1.000");
  EXPECT_EQ(Text(15).substr(27), "   90%   10%    -");
  EXPECT_EQ(Text(19), "Rests on: no single result changes the answer");
  // The window frame and its shadow.
  EXPECT_EQ(h.RowBytes(2)[2], '\xC9');
  EXPECT_EQ(h.RowBytes(24)[4], '\xB0');
}

// Any key closes the window and puts every cell back.
TEST_F(AnalysisWindowTest, AnyKeyRestoresTheScreen) {
  Harness plain;
  plain.keys.Type({"+", Ext(keys::kDown), "+", "\r"});
  plain.keys.Barrier();
  try {
    RunIdentification(*plain.app);
  } catch (const test::ScriptEnded&) {
  }
  h.keys.Type({"+", Ext(keys::kDown), "+", "\r"});
  h.keys.Barrier();
  // In the candidate list, then in the grid.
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
  test::WriteFile("index", "");
  test::WriteFile("bak.bak", "");
  h.keys.Type({"+", Ext(keys::kF3)});
  Run();
  EXPECT_EQ(Text(3), "The database holds no bacteria: nothing to compare with.");
}

}  // namespace
}  // namespace vemko
