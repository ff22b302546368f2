// SPDX-License-Identifier: GPL-3.0-or-later
#include "identify/identification.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "fake_platform.h"
#include "fault_helpers.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;

const char kPlus = static_cast<char>(200);
const char kMinus = static_cast<char>(100);

// Tests 1-5 of the profile set to one code, the rest blank.
std::string Profile(char code) {
  std::string p(kProfileLength, ' ');
  for (int t = 1; t <= 5; ++t) p[61 - t] = code;
  return p;
}

const std::string kLongName = "Aname that is longer than thirty-three characters";

class IdentificationTest : public ::testing::Test {
 protected:
  IdentificationTest() {
    test::WriteFile("index", " 1 \r\n Escherichia coli\r\n 2 \r\n Salmonella enterica\r\n 3 \r\n " +
                                 kLongName);
    test::WriteFile("bak.bak", " 1 \r\n" + Profile(kPlus) + "\r\n 2 \r\n" + Profile(kMinus) +
                                   "\r\n 3 \r\n" + Profile(kPlus) + "\r\n");
    std::string ident;
    for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
    test::WriteFile("ident", ident);
  }

  // Responses + on tests 1-5, then Enter to identify (the ranking empties
  // the keyboard when it ends).
  void Identify() {
    for (int t = 1; t <= 5; ++t) h.keys.Type({"+", Ext(keys::kDown)});
    h.keys.Type({"\r"});
    h.keys.Barrier();
  }
  void Field(const std::string& text) {
    h.keys.Barrier();
    h.keys.TypeText(text);
    h.keys.Type({"\r"});
  }

  enum class End { kRestart, kKeysRanOut };
  End Run() {
    try {
      RunIdentification(*h.app);
    } catch (const RestartRequest&) {
      return End::kRestart;
    } catch (const test::ScriptEnded&) {
    }
    return End::kKeysRanOut;
  }

  std::string ListRow(int r) const { return h.RowBytes(3 + r).substr(16, kListWidth); }
  static std::string Candidate(const std::string& text) {
    std::string line = text;
    line.resize(kListWidth, ' ');
    return line;
  }

  Harness h;
};

TEST_F(IdentificationTest, OpeningCreatesThresholdAndWritesTitle) {
  ASSERT_EQ(Run(), End::kKeysRanOut);
  EXPECT_EQ(test::ReadFile("sinir"), " 80 \r\n");
  EXPECT_EQ(h.RowBytes(3).substr(21, 23), " Suscepted grp. > 80 % ");
  EXPECT_EQ(h.Attr(3, 22), 0x4B);
  EXPECT_EQ(h.Attr(3, 16), 0x71);  // candidate window frame
  EXPECT_EQ(h.Attr(3, 57), 0x7C);  // grid window frame
  EXPECT_EQ(h.app->SampleProfile, std::string(kProfileLength, ' '));
  EXPECT_EQ(h.app->tests.test_count, 61);
}

// Only a missing "sinir" is made with 80; one that is there but cannot be
// read shows its error and is kept.
TEST_F(IdentificationTest, AnUnreadableThresholdIsKept) {
  struct Case {
    const char* what;
    std::function<bool()> make;
    int code;
    bool as_nobody;
  } cases[] = {
      {"a folder", [] { std::filesystem::create_directory("sinir"); return true; }, 75, false},
      {"no read permission",
       [] {
         test::WriteFile("sinir", " 65 \r\n");
         ::chmod(".", 0777);
         for (auto& e : std::filesystem::directory_iterator(".")) ::chmod(e.path().c_str(), 0644);
         // The user's own file, which may be written but not read.
         return ::chown("sinir", 65534, 65534) == 0 && ::chmod("sinir", 0200) == 0;
       },
       70, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h2;
    test::WriteFile("index", test::ReadFile(h.dir.path() / "index"));
    test::WriteFile("bak.bak", test::ReadFile(h.dir.path() / "bak.bak"));
    test::WriteFile("ident", test::ReadFile(h.dir.path() / "ident"));
    ASSERT_TRUE(c.make());
    auto run = [&] {
      h2.keys.Type({"x"});
      try {
        RunIdentification(*h2.app);
      } catch (const test::ScriptEnded&) {
      } catch (const RestartRequest&) {
      }
      std::string screen;
      for (int r = 1; r <= 25; ++r) screen += h2.RowBytes(r);
      return screen;
    };
    std::string screen = c.as_nobody ? test::AsNobody(run) : run();
    if (c.as_nobody && screen.empty()) GTEST_SKIP() << "cannot run as the user nobody here";
    EXPECT_NE(screen.find(" Error Number " + std::to_string(c.code) + " "), std::string::npos);
    if (c.as_nobody) {
      EXPECT_EQ(std::filesystem::status("sinir").permissions(), std::filesystem::perms(0200));
      ::chmod("sinir", 0644);
      EXPECT_EQ(test::ReadFile("sinir"), " 65 \r\n");
    } else {
      EXPECT_TRUE(std::filesystem::is_directory("sinir"));
    }
  }
}

// The title shows the first number of the file, read as the ranking reads
// it (up to a blank or comma); the file stays as it was.
TEST_F(IdentificationTest, OpeningReadsExistingThreshold) {
  struct Case {
    std::string file, title;
  };
  for (const Case& c : {Case{" 62.5 \r\n", " 62.5 % "}, Case{"7 5\r\n", " 7 % "},
                        Case{" 90,1\r\n", " 90 % "}, Case{"x\r\n", " 0 % "}}) {
    SCOPED_TRACE(c.file);
    test::WriteFile("sinir", c.file);
    h.Fresh();
    ASSERT_EQ(Run(), End::kKeysRanOut);
    EXPECT_EQ(test::ReadFile("sinir"), c.file);
    EXPECT_EQ(h.RowBytes(3).substr(21, 17 + c.title.size()), " Suscepted grp. >" + c.title);
  }
}

// Enter ranks and shows the candidates; the title in the border is gone.
TEST_F(IdentificationTest, EnterShowsCandidates) {
  Identify();
  ASSERT_EQ(Run(), End::kKeysRanOut);
  EXPECT_EQ(ListRow(1), Candidate("99% Escherichia coli"));
  EXPECT_EQ(ListRow(2), Candidate("99% " + kLongName.substr(0, 33)));
  EXPECT_EQ(ListRow(3), std::string(kListWidth, ' '));
  EXPECT_EQ(h.console.screen().at(3, 22).ch, 0xCD);
  EXPECT_EQ(h.Attr(3, 22), 0x71);
  EXPECT_EQ(h.app->SampleProfile, Profile(kPlus));
  // The ranking's progress box stays beside the candidate window.
  EXPECT_EQ(h.RowBytes(10).substr(1, 13), "\xC9\xCD > 80 % \xCD\xCD\xBB");
  EXPECT_EQ(h.RowBytes(11).substr(2, 9), "Scanning:");
  EXPECT_EQ(h.RowBytes(14).substr(2, 4), " 2  ");
  // The grid's legend is back and its cursor bar on the same test.
  EXPECT_EQ(h.Row(25).substr(0, 12), "  + Positive");
  EXPECT_EQ(h.Attr(9, 58), 0x2B);
}

TEST_F(IdentificationTest, TabBeforeFirstRankingStaysInGrid) {
  h.keys.Type({"\t", "+", "\x1b", "n"});
  ASSERT_EQ(Run(), End::kRestart);
  EXPECT_EQ(h.app->SampleProfile[60], kPlus);
}

// Enter on a candidate opens the encyclopedia file of its own record, also
// for a name cut in the candidate line.
TEST_F(IdentificationTest, EnterOnCandidateOpensItsRecord) {
  Identify();
  h.keys.Type({"\t", Ext(keys::kDown), "\r"});
  h.keys.Barrier();
  h.keys.Type({"\x1b"});  // leaves the browser again
  ASSERT_EQ(Run(), End::kKeysRanOut);
  ASSERT_EQ(h.runner.runs.size(), 1u);
  EXPECT_EQ(h.runner.runs[0].back(), "3.bak");
  EXPECT_FALSE(test::FileExists("scr.scr"));
  EXPECT_EQ(ListRow(1), Candidate("99% Escherichia coli"));
}

TEST_F(IdentificationTest, CandidateWithoutRecordEndsInFileError) {
  test::WriteFile("index", " 1 \r\n Escherichia coli\r\n x \r\n Salmonella enterica\r\n 3 \r\n " +
                               kLongName);
  // Test 1 negative only: Salmonella, whose number line is damaged, is the
  // one candidate.
  h.keys.Type({"-", "\r"});
  h.keys.Barrier();
  h.keys.Type({"\t", "\r", "z"});
  ASSERT_EQ(Run(), End::kRestart);
  EXPECT_EQ(h.Row(24).substr(25), "File Error.: Bad location of EOF.");
  EXPECT_EQ(h.display.bells, 1);
  EXPECT_TRUE(h.runner.runs.empty());
}

// Del drops a candidate until the next ranking rebuilds the list.
TEST_F(IdentificationTest, RemovedCandidateReturnsWithNextRanking) {
  Identify();
  h.keys.Type({"\t", Ext(keys::kDel), "\r"});
  h.keys.Barrier();
  h.keys.Type({"\x1b", "\r"});
  h.keys.Barrier();
  ASSERT_EQ(Run(), End::kKeysRanOut);
  ASSERT_EQ(h.runner.runs.size(), 1u);
  EXPECT_EQ(h.runner.runs[0].back(), "3.bak");
  EXPECT_EQ(ListRow(1), Candidate("99% Escherichia coli"));
  EXPECT_EQ(ListRow(2), Candidate("99% " + kLongName.substr(0, 33)));
}

TEST_F(IdentificationTest, SaveUnderNumber) {
  h.keys.Type({"+", "\x1b", "y"});
  Field("77");
  ASSERT_EQ(Run(), End::kRestart);
  std::string expected(kProfileLength, ' ');
  expected[60] = kPlus;
  EXPECT_EQ(test::ReadFile("77.HST"), expected + "\r\n");
}

// A numbered protocol is never replaced: the prompt asks again.
TEST_F(IdentificationTest, ExistingNumberAsksAgain) {
  test::WriteFile("77.HST", "old\r\n");
  h.keys.Type({"+", "\x1b", "y"});
  Field("77");
  Field("1e3");
  Field("78");
  ASSERT_EQ(Run(), End::kRestart);
  EXPECT_EQ(test::ReadFile("77.HST"), "old\r\n");
  EXPECT_FALSE(test::FileExists("1000.HST"));
  EXPECT_EQ(test::ReadFile("78.HST").substr(60), std::string(1, kPlus) + "\r\n");
}

TEST_F(IdentificationTest, NamedProtocolReplacesItsFile) {
  test::WriteFile("foo.HST", "old\r\n");
  h.keys.Type({"\x1b", "Y"});
  Field("@:../foo");
  Field("@:foo");
  ASSERT_EQ(Run(), End::kRestart);
  EXPECT_EQ(test::ReadFile("foo.HST"), std::string(kProfileLength, ' ') + "\r\n");
}

// Esc at the question, and value 0 at the prompt, go back to the grid with
// the profile kept; any key but y ends without saving.
TEST_F(IdentificationTest, LeavingWithoutSaving) {
  h.keys.Type({"+", "\x1b", "\x1b", Ext(keys::kDown), "+", "\x1b", "y"});
  Field("0");
  h.keys.Type({"\x1b", "\r"});
  ASSERT_EQ(Run(), End::kRestart);
  EXPECT_EQ(h.app->SampleProfile.substr(59), (std::string{kPlus, kPlus}));
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_NE(entry.path().extension(), ".HST") << entry.path();
}

}  // namespace
}  // namespace vemko
