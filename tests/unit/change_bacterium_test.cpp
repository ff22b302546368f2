// SPDX-License-Identifier: GPL-3.0-or-later
#include "upkeep/change_bacterium.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "console/tune.h"
#include "fake_platform.h"
#include "system/files.h"

namespace vemko {
namespace {

using test::Ext;
using test::FileExists;
using test::Harness;
using test::ReadFile;
using test::WriteFile;

const std::string kName37 = "Acinetobacter " + std::string(22, 'x') + "Z";
const std::string kIndex = " 1 \r\n Vibrio cholerae\r\n 2 \r\n Bacillus cereus\r\n 3 \r\n " + kName37;
const std::string kProfile1(61, 'd'), kProfile2(61, 'e'), kProfile3(61, 'f');
// Number lines in another form than the program writes.
const std::string kBak = "1\r\n" + kProfile1 + "\r\n 2 \r\n" + kProfile2 + "\r\n  3\r\n" + kProfile3 + "\r\n";
const std::string kBakNormal =
    " 1 \r\n" + kProfile1 + "\r\n 2 \r\n" + kProfile2 + "\r\n 3 \r\n" + kProfile3 + "\r\n";

// The profile with test t set to a code.
std::string With(std::string profile, int t, char code) {
  profile.replace(static_cast<size_t>(61 - t), 1, 1, code);
  return profile;
}

class ChangeBacteriumTest : public ::testing::Test {
 protected:
  ChangeBacteriumTest() {
    WriteFile("index", kIndex);
    WriteFile("bak.bak", kBak);
    std::string ident;
    for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
    WriteFile("ident", ident);
  }

  // Sorted list: Acinetobacter (3), Bacillus (2), Vibrio (1).
  void Choose(int row) {
    for (int r = 1; r < row; ++r) h.keys.Type({Ext(keys::kDown)});
    h.keys.Type({"\r"});
  }
  // A percentage for the test under the grid's cursor.
  void Percentage(const std::string& value) {
    h.keys.Type({"\r"});
    h.keys.Barrier();
    h.keys.TypeText(value);
    h.keys.Type({"\r"});
  }

  // Runs the screen to its restart; false when the keys ran out first.
  bool Run() {
    try {
      ChangeBacterium(*h.app);
    } catch (const RestartRequest&) {
      return true;
    } catch (const test::ScriptEnded&) {
    }
    return false;
  }

  Harness h;
};

TEST_F(ChangeBacteriumTest, WriteStoresThePercentagesOfTheChosenBacterium) {
  Choose(2);
  Percentage("50");
  h.keys.Type({Ext(keys::kDown), "-", "\x1b", "w"});
  EXPECT_TRUE(Run());
  std::string expected = With(With(kProfile2, 1, static_cast<char>(150)), 2, 'd');
  EXPECT_EQ(ReadFile("bak.bak"),
            " 1 \r\n" + kProfile1 + "\r\n 2 \r\n" + expected + "\r\n 3 \r\n" + kProfile3 + "\r\n");
  // Title: INT((80 - 15) / 2) - 3 = 29, blinking black on light cyan.
  EXPECT_EQ(h.Row(24).substr(28), "Bacillus cereus (2)");
  EXPECT_EQ(h.Attr(24, 29), 0xB0);
  EXPECT_EQ(ReadFile("index"), kIndex);
  for (const char* work : {"sil", "temp", "scr.scr"}) EXPECT_FALSE(FileExists(work)) << work;
  // The closing tune, at the settings it leaves.
  TuneSettings settings = h.app->con.tune_settings();
  auto tune = ParseTune("abc", settings);
  ASSERT_GE(h.sink.events.size(), tune.size());
  EXPECT_TRUE(std::equal(tune.begin(), tune.end(), h.sink.events.end() - tune.size()));
}

TEST_F(ChangeBacteriumTest, MenuChoices) {
  struct Case {
    const char* what;
    std::vector<std::string> after_first_edit;  // keys after the grid's Esc
    std::string profile;                        // bak.bak's record 2 afterwards
  } cases[] = {
      {"Quit", {"q"}, "unchanged"},
      {"Esc and arrows show the menu again", {"\x1b", Ext(keys::kLeft), Ext(keys::kRight), "q"}, "unchanged"},
      {"Continue keeps the edits", {"c", Ext(keys::kDown), "+", "\x1b", "w"},
       With(With(kProfile2, 1, static_cast<char>(150)), 2, static_cast<char>(200))},
      {"Restore drops them", {"r", "\x1b", "w"}, kProfile2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.Fresh();
    WriteFile("bak.bak", kBak);
    Choose(2);
    Percentage("50");
    h.keys.Type({"\x1b"});
    for (const auto& k : c.after_first_edit) h.keys.Type({k});
    EXPECT_TRUE(Run());
    if (c.profile == "unchanged") {
      EXPECT_EQ(ReadFile("bak.bak"), kBak);
    } else {
      EXPECT_EQ(ReadFile("bak.bak"), " 1 \r\n" + kProfile1 + "\r\n 2 \r\n" + c.profile + "\r\n 3 \r\n" +
                                         kProfile3 + "\r\n");
    }
  }
}

TEST_F(ChangeBacteriumTest, CutNameIsFoundAndTitledWhole) {
  Choose(1);
  h.keys.Type({"\x1b", "w"});
  EXPECT_TRUE(Run());
  EXPECT_EQ(ReadFile("bak.bak"), kBakNormal);
  EXPECT_NE(h.Row(24).find(kName37 + " (3)"), std::string::npos) << h.Row(24);
  EXPECT_EQ(h.Row(24).find("Uncorrected file"), std::string::npos);
}

TEST_F(ChangeBacteriumTest, EscInTheListRestartsAndKeepsSil) {
  h.keys.Type({"\x1b"});
  EXPECT_TRUE(Run());
  EXPECT_EQ(ReadFile("bak.bak"), kBak);
  EXPECT_EQ(ReadFile("sil"), " Vibrio cholerae\r\n Bacillus cereus\r\n " + kName37 + "\r\n");
  EXPECT_FALSE(FileExists("temp"));
  EXPECT_TRUE(FileExists("scr.scr"));
}

// A record that reached "index" but not "bak.bak" gets one on Write, and
// one cut short is written whole.
TEST_F(ChangeBacteriumTest, BacteriumMissingFromBakBakIsWrittenInNumberOrder) {
  const std::string blank(61, ' ');
  const std::string record2 = " 2 \r\n" + With(blank, 1, 'd') + "\r\n";
  struct Case {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"between", " 1 \r\n" + kProfile1 + "\r\n 3 \r\n" + kProfile3 + "\r\n",
       " 1 \r\n" + kProfile1 + "\r\n" + record2 + " 3 \r\n" + kProfile3 + "\r\n"},
      {"at the end", " 1 \r\n" + kProfile1 + "\r\n", " 1 \r\n" + kProfile1 + "\r\n" + record2},
      // The text ends at the DOS end-of-file mark; the rewrite has none.
      {"before the DOS end mark", " 1 \r\n" + kProfile1 + "\r\n\x1A", " 1 \r\n" + kProfile1 + "\r\n" + record2},
      {"empty file", "", record2},
      // A profile cut short counts as blanks beyond its end; the edit is kept.
      {"short profile", " 1 \r\n" + kProfile1 + "\r\n 2 \r\ndd\r\n",
       " 1 \r\n" + kProfile1 + "\r\n 2 \r\ndd" + std::string(58, ' ') + "d\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.Fresh();
    WriteFile("bak.bak", c.before);
    // Keys for the load's messages; a spare one only sounds in the list.
    if (c.before.empty()) h.keys.Type({"x", "x"});
    Choose(2);
    Percentage("0");
    h.keys.Type({"\x1b", "w", "x", "x"});
    EXPECT_TRUE(Run());
    EXPECT_EQ(ReadFile("bak.bak"), c.after);
    EXPECT_NE(h.Row(24).find("Bacillus cereus (2)"), std::string::npos);
    // Only the load reports the empty file, not the Write.
    EXPECT_EQ(h.app->errors.shown_count > 0, c.before.empty());
  }
}

TEST_F(ChangeBacteriumTest, FailedWriteLeavesTheOldFileAndIsReported) {
  std::filesystem::create_directory(UnfinishedWriteName("bak.bak"));
  Choose(2);
  Percentage("50");
  h.keys.Type({"\x1b", "w", "x"});
  EXPECT_TRUE(Run());
  EXPECT_EQ(ReadFile("bak.bak"), kBak);
  EXPECT_EQ(h.app->errors.shown_count, 1);
}

// Records after a mark in the middle of "bak.bak" were never read: Write
// refuses to rewrite the file without them, and says where the mark is.
TEST_F(ChangeBacteriumTest, WriteNeverDropsTheBytesAfterAMark) {
  const std::string bak = " 1 \r\n" + kProfile1 + "\r\n\x1A 2 \r\n" + kProfile2 + "\r\n";
  WriteFile("bak.bak", bak);
  Choose(2);
  Percentage("0");
  h.keys.Type({"\x1b", "w", "x", "x"});
  bool told = false;
  h.keys.on_wait = [&] {
    std::string screen;
    for (int r = 1; r <= 25; ++r) screen += h.RowBytes(r);
    told = told || screen.find(" bak.bak has bytes after its end-of-file mark at byte 69: not changed") !=
                       std::string::npos;
  };
  EXPECT_TRUE(Run());
  EXPECT_TRUE(told);
  EXPECT_EQ(ReadFile("bak.bak"), bak);
}

// The chosen bacterium is its record number, whatever its place in
// "index": with records 1, 2 and 5, the third name is bacterium 5, as in
// identification and the encyclopedia.
TEST_F(ChangeBacteriumTest, TheChosenBacteriumIsItsRecordNotItsPlace) {
  struct Case {
    const char* what;
    std::string index, bak;
    int row;          // in the sorted list
    std::string title;  // on row 24
    std::string after;
  } cases[] = {
      {"numbered with a gap", " 1 \r\n Vibrio cholerae\r\n 2 \r\n Bacillus cereus\r\n 5 \r\n Aeromonas",
       " 1 \r\n" + kProfile1 + "\r\n 2 \r\n" + kProfile2 + "\r\n 3 \r\n" + kProfile3 + "\r\n 5 \r\n" +
           kProfile2 + "\r\n",
       1, "Aeromonas (5)",
       " 1 \r\n" + kProfile1 + "\r\n 2 \r\n" + kProfile2 + "\r\n 3 \r\n" + kProfile3 + "\r\n 5 \r\n" +
           With(kProfile2, 1, 'd') + "\r\n"},
      {"out of order", " 2 \r\n Vibrio cholerae\r\n 1 \r\n Bacillus cereus",
       " 1 \r\n" + kProfile1 + "\r\n 2 \r\n" + kProfile2 + "\r\n", 2, "Vibrio cholerae (2)",
       " 1 \r\n" + kProfile1 + "\r\n 2 \r\n" + With(kProfile2, 1, 'd') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.Fresh();
    WriteFile("index", c.index);
    WriteFile("bak.bak", c.bak);
    Choose(c.row);
    Percentage("0");
    h.keys.Type({"\x1b", "w"});
    EXPECT_TRUE(Run());
    EXPECT_NE(h.Row(24).find(c.title), std::string::npos) << h.Row(24);
    EXPECT_EQ(ReadFile("bak.bak"), c.after);
  }
}

}  // namespace
}  // namespace vemko
