#include "database/add_bacterium.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/tune.h"
#include "database/recovery.h"
#include "fake_platform.h"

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
  }
}

// Files copied from DOS end with the end-of-file mark (1Ah), maybe with
// garbage after it: the new record goes in its place, and the files read
// back whole.
TEST_F(AddBacteriumTest, FilesEndingInTheDosMarkGetTheRecordInItsPlace) {
  const std::string garbage = "\x1A 7 \r\n Junk\x1A";
  struct Case {
    const char* what;
    std::string index, bak;
  } cases[] = {
      {"mark", kIndex + "\x1A", kBak + "\x1A"},
      {"mark and garbage", kIndex + garbage, kBak + garbage},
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

// A kill between the two appends left "index" with the new record and a
// "bak.bak" that still ends in its mark: the start-up mend appends in its
// place.
TEST_F(AddBacteriumTest, InterruptedAdditionBeforeTheDosMarkIsMended) {
  WriteFile("index", kIndex + "\r\n 3 \r\n Shigella sonnei");
  WriteFile("bak.bak", kBak + "\x1A");
  AdditionMend mend = MendInterruptedAddition();
  EXPECT_TRUE(mend.profile_added);
  EXPECT_EQ(ReadFile("bak.bak"), kBak + " 3 \r\n" + kBlankProfile + "\r\n");
  EXPECT_EQ(ReadFile("3.bak"), EncyclopediaText("Shigella sonnei"));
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

// A kill after "index" got the record of bacterium 451 left the other two
// files unwritten; the start-up mend writes them.
TEST_F(AddBacteriumTest, InterruptedAdditionPast450IsMended) {
  std::string index, bak;
  for (int k = 1; k <= 451; ++k) {
    index += (k > 1 ? "\r\n " : " ") + std::to_string(k) + " \r\n Strain " + std::to_string(k);
    if (k <= 450) bak += " " + std::to_string(k) + " \r\n" + kBlankProfile + "\r\n";
  }
  WriteFile("index", index);
  WriteFile("bak.bak", bak);
  AdditionMend mend = MendInterruptedAddition();
  EXPECT_TRUE(mend.profile_added);
  EXPECT_TRUE(mend.encyclopedia_added);
  EXPECT_EQ(ReadFile("bak.bak"), bak + " 451 \r\n" + kBlankProfile + "\r\n");
  EXPECT_EQ(ReadFile("451.bak"), EncyclopediaText("Strain 451"));
  EXPECT_EQ(ReadFile("index"), index);
}

// Failures leave the database as it was.
TEST_F(AddBacteriumTest, FailuresWriteNoHalfRecord) {
  struct Case {
    const char* what;
    std::string index;
    bool bak_is_folder;
    int code;
  } cases[] = {
      {"empty index", "", false, 62},
      {"record cut short", " 1 \r\n Escherichia coli\r\n 2 \r\n", false, 62},
      {"bak.bak cannot be written", kIndex, true, 75},
      {"last number out of range", " 1 \r\n Escherichia coli\r\n 2000000 \r\n Vibrio cholerae", false, 9},
      // Number 1 again would replace the text file of bacterium 1.
      {"last number line not a number", " 1 \r\n Escherichia coli\r\n x \r\n Vibrio cholerae", false, 9},
      {"last number 0", " 1 \r\n Escherichia coli\r\n 0 \r\n Vibrio cholerae", false, 9},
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
    std::filesystem::remove_all("bak.bak");
  }

  h.Fresh();
  std::filesystem::remove("index");
  TypeName("Shigella sonnei");
  EXPECT_TRUE(Run());
  EXPECT_EQ(h.app->errors.last_code, 53);
  EXPECT_FALSE(FileExists("index"));
  EXPECT_FALSE(FileExists("bak.bak"));
}

// A text file that cannot be written undoes the record: no bacterium
// without its text, and no "Saved Ok!".
TEST_F(AddBacteriumTest, TextFileFailureTakesTheRecordBack) {
  std::filesystem::create_directory("3.bak");
  TypeName("Shigella sonnei");
  EXPECT_TRUE(Run());
  EXPECT_EQ(h.app->errors.last_code, 75);
  EXPECT_EQ(ReadFile("index"), kIndex);
  EXPECT_EQ(ReadFile("bak.bak"), kBak);
  EXPECT_EQ(h.Row(25).find("Saved Ok!"), std::string::npos);
}

}  // namespace
}  // namespace vemko
