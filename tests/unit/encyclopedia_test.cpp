// SPDX-License-Identifier: GPL-3.0-or-later
#include "upkeep/encyclopedia.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

constexpr uint8_t kHighlightAttr = 0x20;  // 0 on 10
constexpr uint8_t kLeftAttr = 0x70;       // 0 on 7

const std::string kName37 = "Acinetobacter " + std::string(22, 'x') + "Z";

// Three bacteria in no alphabetical order; the third has a 37-character
// name, which the list shows without its last character.
const std::string kIndex =
    " 1 \r\n Bacillus cereus\r\n 2 \r\n Aeromonas hydrophila\r\n 3 \r\n " + kName37;

class EncyclopediaTest : public ::testing::Test {
 protected:
  EncyclopediaTest() {
    WriteFile("index", kIndex);
    for (int n = 1; n <= 3; ++n) WriteFile(std::to_string(n) + ".bak", "text " + std::to_string(n) + "\r\n");
    h.runner.hook = [this](const std::vector<std::string>& argv, std::string*) {
      files.push_back(std::filesystem::path(argv.back()).filename().string());
      if (on_run) on_run(argv.back());
      return 0;
    };
  }

  // Runs the screen in a mode; true when it went back to the pull-down.
  bool Run(int mode) {
    h.app->EncyclopediaMode = mode;
    try {
      RunEncyclopedia(*h.app);
      return true;
    } catch (const RestartRequest&) {
      return false;
    }
  }

  // True when the last tones played are the notes, at the settings the
  // console ends with (the tunes set their own tempo and length first).
  bool EndsWithNotes(const std::string& notes) {
    TuneSettings settings = h.app->con.tune_settings();
    auto tail = ParseTune(notes, settings);
    const auto& events = h.sink.events;
    return events.size() >= tail.size() && std::equal(tail.begin(), tail.end(), events.end() - tail.size());
  }

  // Keys after an outside program, which empties the keyboard.
  void After(std::initializer_list<std::string> ks) {
    h.keys.Barrier();
    h.keys.Type(ks);
  }

  Harness h;
  std::vector<std::string> files;  // the file each outside program got
  std::function<void(const std::string&)> on_run;
};

TEST_F(EncyclopediaTest, ReadShowsTextsOneAfterAnotherAndKeepsThePlace) {
  // Sorted: Acinetobacter (3), Aeromonas (2), Bacillus (1).
  h.keys.Type({Ext(keys::kDown), Ext(keys::kDown), "\r"});
  After({Ext(keys::kUp), "\r"});
  After({"\r"});
  After({"\x1b"});
  EXPECT_TRUE(Run(1));
  EXPECT_EQ(files, (std::vector<std::string>{"1.bak", "2.bak", "2.bak"}));
  EXPECT_EQ(h.app->BarPosition, 1);
  // The window is gone, the list rows sorted were on screen until then.
  EXPECT_EQ(h.Attr(4, 17), 0x71);
  for (const char* work : {"temp", "temp1", "scr.scr"}) EXPECT_FALSE(FileExists(work)) << work;
}

TEST_F(EncyclopediaTest, ListIsSortedAndHighlightComesBackAfterTheViewer) {
  h.keys.Type({Ext(keys::kDown), "\r"});
  on_run = [this](const std::string&) {
    // While the viewer runs the screen is saved and the list highlighted.
    EXPECT_TRUE(FileExists("scr.scr"));
    EXPECT_EQ(h.Attr(5, 17), kHighlightAttr);
  };
  After({Ext(keys::kRight)});  // no key of the list: only its tone
  try {
    Run(1);
  } catch (const test::ScriptEnded&) {
  }
  EXPECT_EQ(h.RowBytes(4).substr(16, 37), " " + kName37.substr(0, 36));
  EXPECT_EQ(h.RowBytes(5).substr(16, 21), " Aeromonas hydrophila");
  EXPECT_EQ(h.RowBytes(6).substr(16, 16), " Bacillus cereus");
  EXPECT_EQ(h.Attr(5, 17), kHighlightAttr);
  EXPECT_EQ(h.Attr(4, 17), 0x7A);
  EXPECT_EQ(files, (std::vector<std::string>{"2.bak"}));
}

// The pull-down's items lie in the first slots when the screen opens; a
// list of one bacterium shows blank rows below its name, not them.
TEST_F(EncyclopediaTest, RowsBelowTheLastNameStayBlank) {
  WriteFile("index", " 1 \r\n Bacillus cereus");
  h.app->table.names[1] = " Read     ";
  h.app->table.names[2] = " Edit     ";
  try {
    Run(1);
  } catch (const test::ScriptEnded&) {
  }
  EXPECT_EQ(h.RowBytes(4).substr(16, 37), " Bacillus cereus" + std::string(21, ' '));
  for (int row = 5; row <= 21; ++row) EXPECT_EQ(h.RowBytes(row).substr(16, 37), std::string(37, ' ')) << row;
}

TEST_F(EncyclopediaTest, CutNameFindsItsRecord) {
  h.keys.Type({"\r"});
  After({"\x1b"});
  EXPECT_TRUE(Run(1));
  EXPECT_EQ(files, (std::vector<std::string>{"3.bak"}));
  EXPECT_EQ(h.Attr(4, 17), 0x71);
}

TEST_F(EncyclopediaTest, MissingTextIsReportedAndRestarts) {
  std::filesystem::remove("1.bak");
  h.keys.Type({Ext(keys::kDown), Ext(keys::kDown), "\r", "x"});
  EXPECT_FALSE(Run(1));
  EXPECT_TRUE(files.empty());
  EXPECT_TRUE(EndsWithNotes("ab"));
  EXPECT_EQ(h.app->con.tune_settings().tempo, 180);
  EXPECT_EQ(h.Row(25).substr(4), "File not found : Bacillus cereus, (1.BAK)");
  EXPECT_EQ(h.Attr(25, 5), 0x74);
  EXPECT_EQ(h.Attr(25, 22), 0x70);
  EXPECT_EQ(h.app->errors.shown_count, 0);
  EXPECT_TRUE(FileExists("scr.scr"));
}

TEST_F(EncyclopediaTest, EditRunsTheEditorOnTheTextAndRestarts) {
  struct Case {
    const char* what;
    bool present;
  } cases[] = {{"present", true}, {"missing", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.Fresh();
    files.clear();
    if (!c.present) std::filesystem::remove("2.bak");
    on_run = [this](const std::string& copy) {
      EXPECT_EQ(ReadFile("file.tmp"), "2.BAK\r\n");
      std::string text = ReadFile(copy);
      WriteFile(copy, text + "added\n");
    };
    h.keys.Type({Ext(keys::kDown), "\r"});
    EXPECT_FALSE(Run(0));
    EXPECT_EQ(files, (std::vector<std::string>{"2.BAK"}));
    EXPECT_TRUE(EndsWithNotes("cdcdcdcd"));
    EXPECT_EQ(h.app->con.tune_settings().length, 20);
    std::string text;
    EXPECT_EQ(ReadWholeFile("2.bak", &text), 0);
    EXPECT_EQ(text, std::string(c.present ? "text 2\r\n" : "") + "added\r\n");
    EXPECT_FALSE(FileExists("file.tmp"));
  }
}

// A viewer or editor that cannot start is reported, and the words stay
// until a key.
TEST_F(EncyclopediaTest, ProgramThatCannotStartIsShownUntilAKey) {
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    h.Fresh();
    h.sink.events.clear();
    h.keys.taken.clear();
    h.runner.hook = [](const std::vector<std::string>&, std::string* message) {
      *message = "cannot start: No such file or directory";
      return -1;
    };
    h.keys.Type({"\r"});
    After({"k", "\x1b"});
    bool back = Run(mode);
    EXPECT_EQ(back, mode == 1);
    EXPECT_NE(std::find(h.keys.taken.begin(), h.keys.taken.end(), "k"), h.keys.taken.end());
    // The key went to the message, not to the list.
    for (const auto& e : h.sink.events) EXPECT_NE(e.frequency, 800);
    EXPECT_FALSE(FileExists("file.tmp"));
  }
}

TEST_F(EncyclopediaTest, EditWithoutFileTmpStillGetsTheChosenFile) {
  std::filesystem::create_directory("file.tmp");
  on_run = [](const std::string& copy) { WriteFile(copy, ReadFile(copy) + "added\n"); };
  h.keys.Type({Ext(keys::kDown), "\r", "x", "x", "x"});
  After({"x", "x"});
  EXPECT_FALSE(Run(0));
  EXPECT_EQ(files, (std::vector<std::string>{"2.BAK"}));
  EXPECT_EQ(ReadFile("2.bak"), "text 2\r\nadded\r\n");
  EXPECT_GT(h.app->errors.shown_count, 0);
  std::filesystem::remove("file.tmp");
}

// A "file.tmp" left by an earlier run (read-only, naming another file or
// one outside the data folder, or a link) never steers the editor: the
// work file is written afresh, and only the chosen text is edited.
TEST_F(EncyclopediaTest, ALeftoverFileTmpNeverSteersTheEditor) {
  struct Case {
    const char* what;
    std::string names;
    bool link;
  } cases[] = {
      {"read-only, naming the manual", "kilavuz.dat\r\n", false},
      {"read-only, naming a file outside", "../outside.txt\r\n", false},
      {"a link to a file naming the manual", "kilavuz.dat\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.Fresh();
    files.clear();
    WriteFile("kilavuz.dat", "MANUAL\r\n");
    WriteFile("../outside.txt", "outside\r\n");
    if (c.link) {
      WriteFile("elsewhere", c.names);
      std::filesystem::create_symlink("elsewhere", "file.tmp");
    } else {
      WriteFile("file.tmp", c.names);
      ::chmod("file.tmp", 0444);
    }
    on_run = [](const std::string& copy) { WriteFile(copy, ReadFile(copy) + "added\n"); };
    h.keys.Type({Ext(keys::kDown), "\r"});
    EXPECT_FALSE(Run(0));
    EXPECT_EQ(files, (std::vector<std::string>{"2.BAK"}));
    EXPECT_EQ(ReadFile("2.bak"), "text 2\r\nadded\r\n");
    EXPECT_EQ(ReadFile("kilavuz.dat"), "MANUAL\r\n");
    EXPECT_EQ(ReadFile("../outside.txt"), "outside\r\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("file.tmp")));
    EXPECT_EQ(h.app->errors.shown_count, 0);
    std::filesystem::remove("../outside.txt");
    std::filesystem::remove("elsewhere");
    WriteFile("2.bak", "text 2\r\n");
  }
}

}  // namespace
}  // namespace vemko
