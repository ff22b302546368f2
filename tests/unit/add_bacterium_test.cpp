// SPDX-License-Identifier: GPL-3.0-or-later
#include "upkeep/add_bacterium.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "console/tune.h"
#include "database/recovery.h"
#include "fake_platform.h"
#include "fault_helpers.h"

namespace vemko {
namespace {

using test::Ext;
using test::FileExists;
using test::Harness;
using test::ReadFile;
using test::WriteFile;

const std::string kIndex = " 1 \r\n Escherichia coli\r\n 2 \r\n Vibrio cholerae";
const std::string kBak = " 1 \r\n" + std::string(61, 'd') + "\r\n 2 \r\n" + std::string(61, 'e') + "\r\n";
const std::string kBlankProfile(61, ' ');

class AddBacteriumTest : public ::testing::Test {
 protected:
  AddBacteriumTest() {
    WriteFile("index", kIndex);
    WriteFile("bak.bak", kBak);
  }

  // Types the name into the field (which empties the keyboard first), then
  // spare keys for any message that waits for one.
  void TypeName(const std::string& text, const std::string& last = "\r") {
    h.keys.Barrier();
    h.keys.TypeText(text);
    h.keys.Type({last, "x", "x", "x"});
  }

  // The tones of the tunes, played from the console's present settings.
  std::vector<ToneEvent> Tones(const std::string& tunes) {
    TuneSettings settings = h.app->con.tune_settings();
    return ParseTune(tunes, settings);
  }

  // Runs the screen; true when it went back to the pull-down.
  bool Run() {
    try {
      AddBacterium(*h.app);
      return true;
    } catch (const RestartRequest&) {
      return false;
    }
  }

  Harness h;
};

TEST_F(AddBacteriumTest, RefusedNamesWriteNothingAndGoBack) {
  struct Case {
    const char* what;
    std::string text, last;
  } cases[] = {
      {"empty", "", "\r"},
      {"Esc", "Shigella", "\x1b"},
      {"leading 2", "2 Shigella", "\r"},
      {"leading 9", "9x", "\r"},
      {"Down arrow", "Shigella", Ext(keys::kDown)},
      {"Up arrow", "Shigella", Ext(keys::kUp)},
      // A last byte above 250 is how the editor marks a way out by arrow.
      {"last byte 251", "Shigella\xFB", "\r"},
      {"last byte 255", "Shigella\xFF", "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.Fresh();
    h.sink.events.clear();
    auto tones = Tones("o4 l29ca");
    TypeName(c.text, c.last);
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.sink.events, tones);
    EXPECT_EQ(h.app->BarPosition, 2);
    EXPECT_EQ(ReadFile("index"), kIndex);
    EXPECT_EQ(ReadFile("bak.bak"), kBak);
    EXPECT_FALSE(FileExists("3.bak"));
    EXPECT_EQ(h.Row(25), "");
    EXPECT_EQ(h.app->con.tune_settings().octave, 4);
  }
  // Up to 250 the last byte is a character like any other.
  h.Fresh();
  TypeName("Shigella\xFA");
  EXPECT_TRUE(Run());
  EXPECT_EQ(ReadFile("index"), kIndex + "\r\n 3 \r\n Shigella\xFA");
}

// A part of a name is a duplicate, letter case counting; a name that
// merely contains an existing one is not.
TEST_F(AddBacteriumTest, DuplicateIsAnyPartOfANameLine) {
  struct Case {
    std::string name;
    bool duplicate;
  } cases[] = {
      {"coli", true},         {"V", true},      {"Escherichia coli", true},
      {"COLI", false},        {"Escherichia coli 2", false},
      {"1 Shigella", false},  {"0x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.Fresh();
    h.console.ClearScreen();
    WriteFile("index", kIndex);
    WriteFile("bak.bak", kBak);
    h.sink.events.clear();
    auto tones = Tones(c.duplicate ? "t180 l20 abababa" : "o1 l29ca l29ca");
    TypeName(c.name);
    EXPECT_EQ(Run(), !c.duplicate);
    EXPECT_EQ(h.sink.events, tones);
    EXPECT_EQ(h.Row(25).find("CAUTION: NAME ALREADY EXIST") == 23, c.duplicate) << h.Row(25);
    if (c.duplicate) {
      // The restart leaves the prompt on screen: frame from column 2 to 52,
      // the prompt black, the name light green, the message red.
      EXPECT_EQ(h.RowBytes(13).substr(1, 12 + c.name.size()), "\xBA" "Name      :" + c.name);
      EXPECT_EQ(h.RowBytes(13)[51], '\xBA');
      EXPECT_EQ(h.RowBytes(12).substr(1, 51), "\xC9" + std::string(49, '\xCD') + "\xBB");
      EXPECT_EQ(h.Attr(13, 3) & 0x0F, 0);
      EXPECT_EQ(h.Attr(13, 14) & 0x0F, 10);
      EXPECT_EQ(h.Attr(25, 24) & 0x0F, 4);
    }
    EXPECT_EQ(ReadFile("index") == kIndex, c.duplicate);
    EXPECT_EQ(FileExists("3.bak"), !c.duplicate);
    std::filesystem::remove("3.bak");
  }
}

TEST_F(AddBacteriumTest, AppendsTheThreeFilesInTheirFormats) {
  TypeName("Vibrio parahaemolyticus");
  EXPECT_TRUE(Run());
  EXPECT_EQ(ReadFile("index"), kIndex + "\r\n 3 \r\n Vibrio parahaemolyticus");
  EXPECT_EQ(ReadFile("bak.bak"), kBak + " 3 \r\n" + kBlankProfile + "\r\n");
  EXPECT_EQ(ReadFile("3.bak"),
            "\r\r\r\r\r\r\nVibrio parahaemolyticus\r\n"
            " This is a user file for certain encyclopedic informations of Vibrio parahaemolyticus\r\n"
            "No data has been introduced.\r\n"
            "In this file, all modifications can be made by any ASCII editor program...!\r\n");
  // The message was wiped after its key.
  EXPECT_EQ(h.Row(25), "");
  EXPECT_EQ(h.app->con.tune_settings().octave, 1);
}

// Whatever line end the files were left with, the new records stand on
// lines of their own.
TEST_F(AddBacteriumTest, NewRecordsStartOnALineOfTheirOwn) {
  const std::string bak_open = kBak.substr(0, kBak.size() - 2);
  struct Case {
    const char* what;
    std::string index, bak;
  } cases[] = {
      {"index ending with a line break", kIndex + "\r\n", kBak},
      {"bak.bak without its last line break", kIndex, bak_open},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.Fresh();
    WriteFile("index", c.index);
    WriteFile("bak.bak", c.bak);
    TypeName("Shigella sonnei");
    EXPECT_TRUE(Run());
    EXPECT_EQ(ReadFile("index"), kIndex + "\r\n 3 \r\n Shigella sonnei");
    EXPECT_EQ(ReadFile("bak.bak"), kBak + " 3 \r\n" + kBlankProfile + "\r\n");
    std::filesystem::remove("3.bak");
  }
}

// Files copied from DOS end with the end-of-file mark (1Ah): the new
// record goes in its place, and the files read back whole.
TEST_F(AddBacteriumTest, FilesEndingInTheDosMarkGetTheRecordInItsPlace) {
  struct Case {
    const char* what;
    std::string index, bak;
  } cases[] = {
      {"mark", kIndex + "\x1A", kBak + "\x1A"},
      {"several marks", kIndex + "\x1A\x1A", kBak + "\x1A\x1A\x1A"},
      {"index line closed before the mark", kIndex + "\r\n\x1A", kBak + "\x1A"},
      {"bak.bak line open before the mark", kIndex + "\x1A", kBak.substr(0, kBak.size() - 2) + "\x1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.Fresh();
    WriteFile("index", c.index);
    WriteFile("bak.bak", c.bak);
    TypeName("Shigella sonnei");
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.app->errors.shown_count, 0);
    EXPECT_EQ(ReadFile("index"), kIndex + "\r\n 3 \r\n Shigella sonnei");
    EXPECT_EQ(ReadFile("bak.bak"), kBak + " 3 \r\n" + kBlankProfile + "\r\n");
    EXPECT_EQ(ReadFile("3.bak"), EncyclopediaText("Shigella sonnei"));
    std::filesystem::remove("3.bak");
  }
}

// Records after a mark in the middle of a file are not read, so a rewrite
// from what was read would drop them: the addition is refused, saying
// which file and where its mark stands, and nothing changes.
TEST_F(AddBacteriumTest, BytesAfterAMarkAreNeverDropped) {
  const std::string hidden = "\x1A 7 \r\n Junk";
  struct Case {
    const char* what;
    std::string index, bak, message;
  } cases[] = {
      {"index", kIndex + hidden, kBak,
       " index has bytes after its end-of-file mark at byte " + std::to_string(kIndex.size() + 1) +
           ": not changed"},
      {"bak.bak", kIndex, kBak + hidden,
       " bak.bak has bytes after its end-of-file mark at byte " + std::to_string(kBak.size() + 1) +
           ": not changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.Fresh();
    h.console.ClearScreen();
    WriteFile("index", c.index);
    WriteFile("bak.bak", c.bak);
    TypeName("Shigella sonnei");
    bool shown = false;
    h.keys.on_wait = [&] {
      // Written at the cursor, it may run on into the next row.
      std::string screen;
      for (int r = 1; r <= 25; ++r) screen += h.RowBytes(r);
      shown = shown || screen.find(c.message) != std::string::npos;
    };
    EXPECT_TRUE(Run());
    h.keys.on_wait = nullptr;
    EXPECT_EQ(h.app->errors.shown_count, 1);
    EXPECT_TRUE(shown) << c.message;
    EXPECT_EQ(ReadFile("index"), c.index);
    EXPECT_EQ(ReadFile("bak.bak"), c.bak);
    EXPECT_FALSE(FileExists("3.bak"));
  }
}

TEST_F(AddBacteriumTest, LongNameAndLargeDatabase) {
  // 500 records: more than the old table's 450.
  std::string index, bak;
  for (int k = 1; k <= 500; ++k) {
    index += (k > 1 ? "\r\n " : " ") + std::to_string(k) + " \r\n Strain " + std::to_string(k);
    bak += " " + std::to_string(k) + " \r\n" + kBlankProfile + "\r\n";
  }
  WriteFile("index", index);
  WriteFile("bak.bak", bak);
  std::string name37 = "Enterobacter " + std::string(23, 'x') + "Z";
  ASSERT_EQ(name37.size(), 37u);
  TypeName(name37);
  EXPECT_TRUE(Run());
  EXPECT_EQ(ReadFile("index"), index + "\r\n 501 \r\n " + name37);
  EXPECT_EQ(ReadFile("bak.bak"), bak + " 501 \r\n" + kBlankProfile + "\r\n");
  EXPECT_TRUE(FileExists("501.bak"));
}

// The new number is one above every whole number in use: in "index", in
// "bak.bak" and among the encyclopedia files, so that no text file is
// replaced and no number is given twice.
TEST_F(AddBacteriumTest, TheNewNumberIsAboveEveryNumberInUse) {
  const std::string blank_record = kBlankProfile + "\r\n";
  struct Case {
    const char* what;
    std::string index, bak;
    std::vector<std::string> texts;
    int number;
  } cases[] = {
      {"numbered as usual", kIndex, kBak, {"1.bak", "2.bak"}, 3},
      // The loaders round 2.5; 3 is taken as well, to be sure.
      {"fractional last number", " 1 \r\n A\r\n 2.5 \r\n B", kBak, {}, 4},
      {"last number line not a number", " 1 \r\n A\r\n x \r\n B", kBak, {}, 3},
      {"last number 0", " 1 \r\n A\r\n 0 \r\n B", kBak, {}, 3},
      {"bak.bak ahead of index", kIndex, kBak + " 5 \r\n" + blank_record, {}, 6},
      {"a text file that index does not list", kIndex, kBak, {"7.bak"}, 8},
      {"a text file in capitals", kIndex, kBak, {"12.BAK", "x12.bak", "12.txt"}, 13},
      {"a folder in the place of a text file", kIndex, kBak, {"3.bak/"}, 4},
      // A last record cut short after its number line: its number is taken.
      {"bak.bak's last record cut short", kIndex, kBak + " 9 \r\n", {}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDataDir dir;
    h.Fresh();
    WriteFile("index", c.index);
    WriteFile("bak.bak", c.bak);
    for (const std::string& t : c.texts) {
      if (t.back() == '/') {
        std::filesystem::create_directory(t.substr(0, t.size() - 1));
      } else {
        WriteFile(t, "the user's notes\r\n");
      }
    }
    TypeName("Shigella sonnei");
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.app->errors.shown_count, 0);
    const std::string number = std::to_string(c.number);
    EXPECT_EQ(ReadFile("index"), c.index + "\r\n " + number + " \r\n Shigella sonnei");
    EXPECT_EQ(ReadFile("bak.bak"), c.bak + " " + number + " \r\n" + blank_record);
    EXPECT_EQ(ReadFile(number + ".bak"), EncyclopediaText("Shigella sonnei"));
    for (const std::string& t : c.texts)
      if (t.back() != '/') {
        EXPECT_EQ(ReadFile(t), "the user's notes\r\n") << t;
      }
  }
}

// An empty or missing database takes its first bacterium.
TEST_F(AddBacteriumTest, TheFirstBacteriumOfAnEmptyDatabaseIsNumberOne) {
  struct Case {
    const char* what;
    bool index, bak;
  } cases[] = {{"both empty", true, true}, {"both missing", false, false}, {"bak.bak missing", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDataDir dir;
    h.Fresh();
    if (c.index) WriteFile("index", "");
    if (c.bak) WriteFile("bak.bak", "");
    TypeName("Shigella sonnei");
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.app->errors.shown_count, 0);
    EXPECT_EQ(ReadFile("index"), " 1 \r\n Shigella sonnei");
    EXPECT_EQ(ReadFile("bak.bak"), " 1 \r\n" + kBlankProfile + "\r\n");
    EXPECT_EQ(ReadFile("1.bak"), EncyclopediaText("Shigella sonnei"));
    EXPECT_EQ(h.app->con.tune_settings().octave, 1);
  }
}

// Failures before anything is written leave the database as it was.
TEST_F(AddBacteriumTest, FailuresWriteNoHalfRecord) {
  struct Case {
    const char* what;
    std::string index;
    bool bak_is_folder;
    int code;
  } cases[] = {
      {"record cut short", " 1 \r\n Escherichia coli\r\n 2 \r\n", false, 62},
      {"bak.bak cannot be read", kIndex, true, 75},
      {"last number out of range", " 1 \r\n Escherichia coli\r\n 2000000 \r\n Vibrio cholerae", false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.Fresh();
    WriteFile("index", c.index);
    std::filesystem::remove_all("bak.bak");
    if (c.bak_is_folder) {
      std::filesystem::create_directory("bak.bak");
    } else {
      WriteFile("bak.bak", kBak);
    }
    TypeName("Shigella sonnei");
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.app->errors.shown_count, 1);
    EXPECT_EQ(h.app->errors.last_code, c.code);
    EXPECT_EQ(ReadFile("index"), c.index);
    if (!c.bak_is_folder) {
      EXPECT_EQ(ReadFile("bak.bak"), kBak);
    }
    EXPECT_FALSE(FileExists("3.bak"));
    EXPECT_FALSE(FileExists("1.bak"));
    EXPECT_FALSE(FileExists("add.vemko-intent"));
    std::filesystem::remove_all("bak.bak");
  }
}

// The exact road of an addition: "index" and "bak.bak" read once each, the
// intent made, the three files written in turn, the intent removed.
TEST_F(AddBacteriumTest, ReadsEachFileOnceAndWritesBetweenItsIntent) {
  std::vector<TracedStep> trace;
  TypeName("Shigella sonnei");
  TraceWriteSteps(&trace);
  EXPECT_TRUE(Run());
  TraceWriteSteps(nullptr);
  std::vector<TracedStep> reads, moves;
  for (const TracedStep& t : trace) {
    if (t.step == WriteStep::kRead) reads.push_back(t);
    if (t.step == WriteStep::kRename || t.step == WriteStep::kRemove) moves.push_back(t);
  }
  using S = WriteStep;
  EXPECT_EQ(reads, (std::vector<TracedStep>{{S::kRead, "index"}, {S::kRead, "bak.bak"}}));
  EXPECT_EQ(moves, (std::vector<TracedStep>{{S::kRename, "add.vemko-intent"},
                                            {S::kRename, "index"},
                                            {S::kRename, "bak.bak"},
                                            {S::kRename, "3.bak"},
                                            {S::kRemove, "add.vemko-intent"}}));
}

// A failure at any step of the addition, before its call or after it (an
// fsync reporting EIO once the data went out, a folder flush failing after
// the rename): the addition is taken back whole, or, once all of it is
// written, complete; "Saved Ok!" only then. A second addition then
// numbers on from what is really there.
TEST_F(AddBacteriumTest, AFailureAtAnyStepTakesTheAdditionBackOrLeavesItWhole) {
  TypeName("Shigella sonnei");
  SetWriteFaults({});
  ASSERT_TRUE(Run());
  const int steps = WriteStepCount();
  ASSERT_GE(steps, 20);
  const std::string after_index = ReadFile("index"), after_bak = ReadFile("bak.bak");
  for (bool fail_after : {false, true}) {
    for (int step = 1; step <= steps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step) + (fail_after ? ", after its call" : ""));
      h.Fresh();
      h.console.ClearScreen();
      WriteFile("index", kIndex);
      WriteFile("bak.bak", kBak);
      std::filesystem::remove("3.bak");
      TypeName("Shigella sonnei");
      SetWriteFaults({.fail_at = step, .fail_errno = EIO, .fail_after = fail_after});
      EXPECT_TRUE(Run());
      SetWriteFaults({});
      // "o1" before the closing notes: the message "Saved Ok!" was shown.
      bool saved = h.app->con.tune_settings().octave == 1;
      EXPECT_GE(h.app->errors.shown_count, 1);
      FinishInterruptedAddition();
      EXPECT_FALSE(FileExists("add.vemko-intent"));
      bool before = ReadFile("index") == kIndex && ReadFile("bak.bak") == kBak && !FileExists("3.bak");
      bool whole = ReadFile("index") == after_index && ReadFile("bak.bak") == after_bak &&
                   ReadFile("3.bak") == EncyclopediaText("Shigella sonnei");
      EXPECT_TRUE(before || whole);
      EXPECT_EQ(saved, whole);
      // The next addition pairs up with what is there.
      h.Fresh();
      TypeName("Proteus mirabilis");
      EXPECT_TRUE(Run());
      const std::string next = whole ? "4" : "3";
      EXPECT_EQ(ReadFile("bak.bak"), (whole ? after_bak : kBak) + " " + next + " \r\n" + kBlankProfile + "\r\n");
      EXPECT_EQ(ReadFile(next + ".bak"), EncyclopediaText("Proteus mirabilis"));
      std::filesystem::remove("4.bak");
    }
  }
  std::cout << "table: a failure at each step of an addition, before or after its call (EIO) | " << 2 * steps
            << " | taken back whole, or whole; \"Saved Ok!\" only then\n";
}

// A stop after any step of the addition: the next start finishes it from
// its intent, in files that end in the DOS mark too, and says so in one
// line; before the intent was written, there is nothing to finish.
TEST_F(AddBacteriumTest, AStopAfterAnyStepIsFinishedAtTheNextStart) {
  const std::string index = kIndex + "\x1A", bak = kBak + "\x1A";
  const std::string after_index = kIndex + "\r\n 3 \r\n Shigella sonnei";
  const std::string after_bak = kBak + " 3 \r\n" + kBlankProfile + "\r\n";
  int finished = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("stopped before step " + std::to_string(step));
    ASSERT_LT(step, 100);
    WriteFile("index", index);
    WriteFile("bak.bak", bak);
    std::filesystem::remove("3.bak");
    h.Fresh();
    TypeName("Shigella sonnei");
    bool stopped = test::KilledAtStep(step, [&] { Run(); });
    bool intent = FileExists("add.vemko-intent");
    RemoveUnfinishedWrites();
    // Only the intent's removal left: nothing to tell; else the one line.
    const bool all_written = FileExists("3.bak") && ReadFile("index") == after_index &&
                             ReadFile("bak.bak") == after_bak &&
                             ReadFile("3.bak") == EncyclopediaText("Shigella sonnei");
    std::string notice = FinishInterruptedAddition();
    if (intent) {
      ++finished;
      EXPECT_EQ(notice, all_written ? "" : "Finished adding Shigella sonnei (3), cut short before");
      EXPECT_EQ(ReadFile("index"), after_index);
      EXPECT_EQ(ReadFile("bak.bak"), after_bak);
      EXPECT_EQ(ReadFile("3.bak"), EncyclopediaText("Shigella sonnei"));
    } else {
      EXPECT_EQ(notice, "");
      bool before = ReadFile("index") == index && ReadFile("bak.bak") == bak && !FileExists("3.bak");
      bool whole = ReadFile("index") == after_index && ReadFile("bak.bak") == after_bak;
      // A stop in the journal's line, which comes once the addition is
      // whole and its intent gone, leaves the addition whole.
      EXPECT_TRUE(before || (whole && (!stopped || all_written)));
    }
    EXPECT_FALSE(FileExists("add.vemko-intent"));
    if (!stopped) break;
  }
  EXPECT_GE(finished, 15);
  std::cout << "table: killed before each step of an addition (unit), then the next start | " << finished
            << " with an intent | finished from the intent and told; without one nothing touched\n";
}

// An intent whose files changed since is no proof: nothing is touched.
TEST_F(AddBacteriumTest, AnIntentThatNoLongerFitsTouchesNothing) {
  TypeName("Shigella sonnei");
  test::KilledAtStep(8, [&] { Run(); });  // the intent whole, "index" not yet written
  ASSERT_TRUE(FileExists("add.vemko-intent"));
  ASSERT_EQ(ReadFile("index"), kIndex);
  WriteFile("index", kIndex + "\r\n 3 \r\n Someone else");
  EXPECT_EQ(FinishInterruptedAddition(),
            "Adding Shigella sonnei (3) was cut short; index or bak.bak changed since: nothing done");
  EXPECT_EQ(ReadFile("index"), kIndex + "\r\n 3 \r\n Someone else");
  EXPECT_EQ(ReadFile("bak.bak"), kBak);
  EXPECT_FALSE(FileExists("3.bak"));
  EXPECT_FALSE(FileExists("add.vemko-intent"));
}

// The intent knows its files by their kept bytes too, not their length
// alone, and by the order of the writes: "index" is written before
// "bak.bak", so a "bak.bak" that has its record beside an "index" without
// one is not the addition's doing.
TEST_F(AddBacteriumTest, OnlyTheFilesTheIntentDescribesAreFinished) {
  const std::string edited = " 1 \r\n Escherichia COLI\r\n 2 \r\n Vibrio cholerae";  // same length
  const std::string index_tail = "\r\n 3 \r\n Shigella sonnei";
  const std::string bak_tail = " 3 \r\n" + kBlankProfile + "\r\n";
  struct Case {
    const char* what;
    std::string index, bak;
  };
  const Case cases[] = {
      {"index edited, same length, before its record", edited, kBak},
      {"index edited, same length, with its record", edited + index_tail, kBak},
      {"bak.bak edited, same length", kIndex + index_tail, std::string(kBak).replace(6, 1, "X")},
      {"index before, bak.bak after", kIndex, kBak + bak_tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("index", kIndex);
    WriteFile("bak.bak", kBak);
    std::filesystem::remove("3.bak");
    h.Fresh();
    TypeName("Shigella sonnei");
    test::KilledAtStep(8, [&] { Run(); });  // the intent whole, "index" not yet written
    ASSERT_TRUE(FileExists("add.vemko-intent"));
    ASSERT_EQ(ReadFile("index"), kIndex);
    WriteFile("index", c.index);
    WriteFile("bak.bak", c.bak);
    EXPECT_EQ(FinishInterruptedAddition(),
              "Adding Shigella sonnei (3) was cut short; index or bak.bak changed since: nothing done");
    EXPECT_EQ(ReadFile("index"), c.index);
    EXPECT_EQ(ReadFile("bak.bak"), c.bak);
    EXPECT_FALSE(FileExists("3.bak"));
  }
}

// The intent is checked whole: a name or number that Add would not have
// written (an edited intent) is refused in one line, and every file stays
// as it was, the intent too.
TEST_F(AddBacteriumTest, AnIntentAddWouldNotWriteIsRefusedAndTouchesNothing) {
  auto intent_of = [](int number, const std::string& name) {
    AdditionIntent intent;
    intent.number = number;
    intent.name = name;
    intent.index = {kIndex.size(), KeptHash(kIndex), true};
    intent.profiles = {kBak.size(), KeptHash(kBak), false};
    return FormatIntent(intent);
  };
  const std::string refused = "add.vemko-intent refused, ";
  const struct {
    int number;
    std::string name, notice;
  } cases[] = {
      {3, std::string(300, 'x'), refused + "its name has 300 characters, at most 37: nothing done"},
      {3, std::string(38, 'x'), refused + "its name has 38 characters, at most 37: nothing done"},
      {3, "Evil\nname", refused + "its name holds a control character: nothing done"},
      {3, "Evil\x1b]0;OWN\x07", refused + "its name holds a control character: nothing done"},
      {3, "Evil\x1a", refused + "its name holds a control character: nothing done"},
      {3, " Shigella", refused + "its name has blanks at an end: nothing done"},
      {3, "5 Shigella", refused + "its name begins with a digit 2 to 9: nothing done"},
      {3, "Shigella\xff", refused + "its name ends with a byte above 250: nothing done"},
      {3, "coli", refused + "its name is in index already: nothing done"},
      {2, "Shigella sonnei", refused + "number 2 is in use already: nothing done"},
      {1, "Shigella sonnei", refused + "number 1 is in use already: nothing done"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    WriteFile("index", kIndex);
    WriteFile("bak.bak", kBak);
    const std::string intent = intent_of(c.number, c.name);
    WriteFile("add.vemko-intent", intent);
    const std::string notice = FinishInterruptedAddition();
    EXPECT_EQ(notice, c.notice);
    EXPECT_LE(notice.size(), 80u);
    EXPECT_EQ(ReadFile("index"), kIndex);
    EXPECT_EQ(ReadFile("bak.bak"), kBak);
    EXPECT_EQ(ReadFile("add.vemko-intent"), intent);
    EXPECT_FALSE(FileExists(std::to_string(c.number) + ".bak"));
  }
  // The same intent with a name and number Add gives is finished.
  WriteFile("add.vemko-intent", intent_of(3, "Shigella sonnei"));
  EXPECT_EQ(FinishInterruptedAddition(), "Finished adding Shigella sonnei (3), cut short before");
  EXPECT_EQ(ReadFile("index"), kIndex + "\r\n 3 \r\n Shigella sonnei");
  EXPECT_FALSE(FileExists("add.vemko-intent"));
}

}  // namespace
}  // namespace vemko
