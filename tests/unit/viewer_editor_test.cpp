// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer and the editor chain, with a fake process runner standing in
// for the programs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/command_parts.h"
#include "app/outside_commands.h"
#include "app/unheld_characters.h"
#include "system/codepage.h"
#include "fake_platform.h"
#include "system/files.h"

namespace vemko::test {
namespace {

// A code page 857 text with Turkish letters, box characters, CR LF lines,
// a stray CR, a tab and the DOS end mark.
const std::string kText =
    "Ba\x9fl\x8dk \x80\x9e\xa6\x98\r\n"
    "\xc9\xcd\xcd\xbb \xb0\xb1\xb2 \xc4\xc4\r\n"
    "a\tb\rc\r\n"
    "son\x1a";

// Sets an environment variable, or unsets it when `value` is null, and puts the earlier state back
// at the end of the scope, so that neither the machine's own settings nor another test's leak in.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change, since setenv and unsetenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // A variable that was set but empty is restored as empty; one that was absent is removed
    // again.
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Held as a pointer, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// A file that cannot be opened reads as an empty string, so a caller that must tell missing from
// empty checks for existence first.
std::string ReadPath(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content and bypasses the program's own write steps, so injected write faults
// neither hit nor count it.
void WritePath(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

struct EditorFixture : ::testing::Test {
  Harness h;
  // Declared after the harness, so the variable is restored before the harness is destroyed.
  ScopedEnv editor{"VEMKO_EDITOR", "myeditor --flag"};
  // What the "editor" saw in its copy.
  std::string seen;

  // The runner plays an editor that turns the copy into edit(copy).
  void EditWith(std::function<std::optional<std::string>(const std::string&)> edit) {
    // The copy's path is the last argument. An edit that returns nullopt plays a user who quits
    // without saving: the copy is not written, yet the status is still 0. The hook holds `this`,
    // so it must not outlive the fixture.
    h.runner.hook = [this, edit](const std::vector<std::string>& argv, std::string*) {
      const std::string& copy = argv.back();
      seen = std::filesystem::exists(copy) ? ReadPath(copy) : std::string("<none>");
      if (auto text = edit(seen)) WritePath(copy, *text);
      return 0;
    };
  }
};

TEST_F(EditorFixture, EditorGetsUtf8CopyAndItsWordsAndTheConsoleComesBack) {
  WriteFile("13.bak", kText);
  EditWith([](const std::string&) { return std::nullopt; });
  RunCommand(*h.app, "editor 13.bak");
  ASSERT_EQ(h.runner.runs.size(), 1u);
  const auto& argv = h.runner.runs[0];
  ASSERT_EQ(argv.size(), 3u);
  EXPECT_EQ(argv[0], "myeditor");
  EXPECT_EQ(argv[1], "--flag");
  EXPECT_EQ(std::filesystem::path(argv[2]).filename(), "13.bak");
  // The copy keeps the file's name but lies in another folder, so the editor works beside the data
  // and not on it.
  EXPECT_NE(std::filesystem::path(argv[2]).parent_path(), std::filesystem::current_path());
  EXPECT_NE(seen.find("Başlık ÇŞĞİ\r\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("╔══╗ ░▒▓ ──"), std::string::npos) << seen;
  // One suspend matched by one resume: the editor has the terminal to itself, and the screen is
  // taken back afterwards.
  EXPECT_EQ(h.display.suspends, 1);
  EXPECT_EQ(h.display.resumes, 1);
  EXPECT_FALSE(std::filesystem::exists(argv[2])) << "the working copy is removed";
}

TEST_F(EditorFixture, FileStaysByteForByteWhenTheTextIsUnchanged) {
  WriteFile("13.bak", kText);
  struct stat before {};
  ::stat("13.bak", &before);
  // Saved without a change: the same UTF-8 text written again.
  EditWith([](const std::string& text) { return text; });
  RunCommand(*h.app, "editor 13.bak");
  EXPECT_EQ(ReadFile("13.bak"), kText);
  struct stat after {};
  ::stat("13.bak", &after);
  // Comparing bytes alone would miss a rewrite with the same content; a file put in the old one's
  // place would normally have another inode number.
  EXPECT_EQ(before.st_ino, after.st_ino) << "an unchanged file is not rewritten";
}

TEST_F(EditorFixture, ChangedTextComesBackInCodePage857AndTheRestStaysAsItWas) {
  WriteFile("13.bak", kText);
  EditWith([](const std::string& text) { return text + "\r\nyeni \xc5\x9fi\xc5\x9f \xc3\xbc\xc3\xa7\r\n"; });
  RunCommand(*h.app, "editor 13.bak");
  // The stray CR, the tab and the end mark inside kText survive the round trip, and the new text
  // follows the end mark. The added letters return as single bytes: U+015F as 9F, U+00FC as 81 and
  // U+00E7 as 87.
  EXPECT_EQ(ReadFile("13.bak"), kText + "\r\nyeni \x9fi\x9f \x81\x87\r\n");
  EXPECT_EQ(h.app->errors.shown_count, 0);
}

TEST_F(EditorFixture, LinesSavedWithLfAloneGetCrLf) {
  WriteFile("13.bak", "eski\r\n");
  // Mixed line ends: the lone LFs gain a CR, the empty last line included, while the CR LF after
  // "iki" is not doubled.
  EditWith([](const std::string&) { return std::string("bir\niki\r\n\n"); });
  RunCommand(*h.app, "editor 13.bak");
  EXPECT_EQ(ReadFile("13.bak"), "bir\r\niki\r\n\r\n");
}

TEST_F(EditorFixture, NewFileIsCreatedOnlyWhenTheEditorSavesIt) {
  EditWith([](const std::string&) { return std::string("\xc4\x9f\r\n"); });
  RunCommand(*h.app, "editor 70.bak");
  // The editor is handed a path where no file exists yet, not an empty file, so quitting without
  // saving can be told from saving nothing.
  EXPECT_EQ(seen, "<none>");
  EXPECT_EQ(ReadFile("70.bak"), "\xa7\r\n");

  EditWith([](const std::string&) { return std::nullopt; });
  RunCommand(*h.app, "editor 71.bak");
  EXPECT_FALSE(FileExists("71.bak"));
}

TEST_F(EditorFixture, FileThatCannotBeReadIsNeverReplaced) {
  // A folder under the file's name makes the read fail even for root, whom file permissions would
  // not stop.
  std::filesystem::create_directory("13.bak");
  EditWith([](const std::string&) { return std::string("lost\r\n"); });
  h.keys.Type({" "});
  RunCommand(*h.app, "editor 13.bak");
  // The failure is caught before the editor starts, so the user cannot type a text that has
  // nowhere to go.
  EXPECT_TRUE(h.runner.runs.empty());
  EXPECT_GT(h.app->errors.shown_count, 0);
  EXPECT_TRUE(std::filesystem::is_directory("13.bak"));
}

// An edit whose write-back fails is not lost: its copy stays, and the
// screen says where it is.
TEST_F(EditorFixture, AnEditThatCannotBeWrittenBackIsKeptInItsCopy) {
  WriteFile("7.bak", "old\r\n");
  EditWith([](const std::string& text) { return text + "new line\n"; });
  std::string copy;
  // The capture copies the hook set by EditWith before this assignment replaces it, so the new
  // hook can still call the old one. Faults are armed after that call; armed earlier, they could
  // hit the making of the copy instead of the write-back.
  h.runner.hook = [&, hook = h.runner.hook](const std::vector<std::string>& argv, std::string* m) {
    copy = argv.back();
    int status = hook(argv, m);
    // The first write after the editor, the text's, fails.
    SetWriteFaults({.fail_at = 1, .fail_errno = ENOSPC});
    return status;
  };
  h.keys.Barrier();  // typed after the editor
  h.keys.Type({"x", "x"});
  RunEditor(*h.app, "7.bak");
  // The fault setting is global and would otherwise reach later writes, those of other tests
  // included.
  SetWriteFaults({});
  EXPECT_EQ(ReadFile("7.bak"), "old\r\n");
  ASSERT_FALSE(copy.empty());
  // The kept copy is the editor's text as saved, in UTF-8 and with its lone LF, not the converted
  // form meant for the file.
  EXPECT_EQ(ReadPath(copy), "old\r\nnew line\n");
  std::string screen;
  for (int r = 1; r <= 25; ++r) screen += h.Row(r) + "\n";
  EXPECT_NE(screen.find(" Error Number 61\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" The edited text is kept in " + copy), std::string::npos) << screen;
  // The program left the copy's folder in place on purpose, so the test has to clear it away.
  std::filesystem::remove_all(std::filesystem::path(copy).parent_path());
}

TEST(EditorCommand, FirstVariableSetChoosesTheEditor) {
  struct Case {
    const char *vemko, *visual, *editor;
    std::vector<std::string> argv;
  };
  // An empty variable counts as unset, so the third case falls through to EDITOR. A program that
  // does not exist is still chosen, with no fallback to the next variable. Quotes and backslashes
  // group words as in a shell, but nothing is expanded: "$(rm x)" merely splits at its blank into
  // two words.
  const std::vector<Case> cases = {
      {"ed1 -x", "ed2", "ed3", {"ed1", "-x"}},
      {nullptr, "ed2", "ed3", {"ed2"}},
      {"", nullptr, "ed3 a  b", {"ed3", "a", "b"}},
      {"no-such-editor-here", "ed2", nullptr, {"no-such-editor-here"}},
      {"'/opt/My Editor/ed' -n \"a b\" c\\ d", nullptr, nullptr, {"/opt/My Editor/ed", "-n", "a b", "c d"}},
      {"\"say \\\"hi\\\"\" '' x", nullptr, nullptr, {"say \"hi\"", "", "x"}},
      {"ed $(rm x) `y`;z $HOME", nullptr, nullptr, {"ed", "$(rm", "x)", "`y`;z", "$HOME"}},
  };
  for (const auto& c : cases) {
    // All three are set or unset in each case, so an editor configured on the machine cannot
    // decide the result.
    ScopedEnv a("VEMKO_EDITOR", c.vemko), b("VISUAL", c.visual), e("EDITOR", c.editor);
    EXPECT_EQ(EditorCommand(), c.argv);
  }
}

TEST(ViewerCommand, ViewerGetsTheFileAsOneArgumentWithoutAShell) {
  Harness h;
  ScopedEnv viewer("VEMKO_VIEWER", "less -R");
  WriteFile("SIL.SIL", "x\r\n");
  // The typed name differs in case from the file on disk and still finds it. The next two names
  // match no file and are passed on as typed, apart from the "./" put before a leading dash.
  RunCommand(*h.app, "okuma sil.sil");
  RunCommand(*h.app, "okuma a;rm -f x $(y)");
  RunCommand(*h.app, "okuma -rf");
  ASSERT_EQ(h.runner.runs.size(), 3u);
  ASSERT_EQ(h.runner.runs[0].size(), 3u);
  EXPECT_EQ(h.runner.runs[0][0], "less");
  EXPECT_EQ(h.runner.runs[0][1], "-R");
  EXPECT_EQ(std::filesystem::path(h.runner.runs[0][2]).filename(), "SIL.SIL") << "a copy, by the file's name";
  EXPECT_EQ(h.runner.runs[1], (std::vector<std::string>{"less", "-R", "a;rm -f x $(y)"}));
  EXPECT_EQ(h.runner.runs[2], (std::vector<std::string>{"less", "-R", "./-rf"})) << "never an option";
  EXPECT_EQ(ReadFile("SIL.SIL"), "x\r\n");
}

TEST(ViewerCommand, ProgramThatCannotStartIsReportedOnTheScreen) {
  Harness h;
  ScopedEnv viewer("VEMKO_VIEWER", "okuma");
  h.runner.hook = [](const std::vector<std::string>&, std::string* message) {
    *message = "okuma: command not found";
    return -1;
  };
  // The cursor is put on row 3 so that the message has a known row to appear on.
  h.console.Locate(3, 1);
  RunCommand(*h.app, "okuma sil.sil");
  EXPECT_EQ(h.Row(3), "okuma: command not found");
  // The display comes back even though no program ran.
  EXPECT_EQ(h.display.resumes, 1);
}

// okuma reads code page 857 itself; any other viewer gets what okuma would
// show, in UTF-8 with LF line ends, under the file's own name.
TEST(ViewerCommand, OtherViewersGetAUtf8CopyAndOkumaTheFileItself) {
  struct Case {
    const char* viewer;
    bool copy;
  };
  // The choice goes by the last part of the program's path, so neither a folder before it nor an
  // option after it changes the result.
  for (Case c : {Case{"less", true}, Case{"/opt/view/okuma", false}, Case{"okuma -x", false}}) {
    SCOPED_TRACE(c.viewer);
    Harness h;
    ScopedEnv viewer("VEMKO_VIEWER", c.viewer);
    WriteFile("13.bak", kText);
    std::string seen;
    h.runner.hook = [&](const std::vector<std::string>& argv, std::string*) {
      // The text is read while the viewer "runs", because the copy is gone once the command
      // returns.
      seen = ReadPath(argv.back());
      return 0;
    };
    RunCommand(*h.app, "okuma 13.BAK");
    ASSERT_EQ(h.runner.runs.size(), 1u);
    const std::string given = h.runner.runs[0].back();
    EXPECT_EQ(std::filesystem::path(given).filename(), "13.bak");
    if (c.copy) {
      // CR LF becomes LF, the stray CR between b and c vanishes, the tab stays, and the end mark
      // is dropped.
      EXPECT_EQ(seen, "Başlık ÇŞĞİ\n╔══╗ ░▒▓ ──\na\tbc\nson");
      EXPECT_FALSE(std::filesystem::exists(given)) << "the copy is removed";
    } else {
      // The name is passed in the spelling it has on disk, although the command was typed with
      // "BAK".
      EXPECT_EQ(given, "13.bak");
      EXPECT_EQ(seen, kText);
    }
    EXPECT_EQ(ReadFile("13.bak"), kText);
  }
}

TEST(UnheldCharacters, DistinctInOrderWithTheirLines) {
  bool more = false;
  auto found = FindUnheldCharacters("ok \xc5\x9f\xc3\xa7\r\nfiyat \xe2\x82\xac\n\xe2\x9c\x93 \xe2\x82\xac \xe9\n", 5, &more);
  EXPECT_EQ(found, (std::vector<UnheldCharacter>{{0x20AC, false, 0, 2}, {0x2713, false, 0, 3}, {0, true, 0xE9, 3}}));
  EXPECT_FALSE(more);
  EXPECT_EQ(DescribeUnheld(found[0]), "line 2: U+20AC");
  EXPECT_EQ(DescribeUnheld(found[2]), "line 3: byte E9");

  // Three different characters against a limit of 2: the list stops at two and `more` tells that
  // there were others.
  found = FindUnheldCharacters("\xe2\x82\xac\xe2\x9c\x93\xf0\x9f\x98\x80", 2, &more);
  EXPECT_EQ(found.size(), 2u);
  EXPECT_TRUE(more);
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  EXPECT_TRUE(FindUnheldCharacters(TextToUtf8(every_byte), 5, &more).empty()) << "every byte's glyph is held";
}

// The editor gave back characters that code page 857 cannot hold: the
// user is told which, and the old file stays until the text can be kept.
struct LossyEditFixture : EditorFixture {
  const std::string kEuro = "\xe2\x82\xac";
  // Puts a known text on the screen and keeps a copy of the screen, so that the tests can check
  // that the window restores what it covered.
  void SetUp() override {
    WriteFile("13.bak", kText);
    h.console.Locate(2, 1);
    h.console.PrintText("the screen before");
    before = h.console.screen();
  }
  Screen before;
};

TEST_F(LossyEditFixture, WindowNamesTheCharactersAndTheFileStays) {
  EditWith([&](const std::string& text) { return text + "\r\nfiyat 5 " + kEuro + "\r\n"; });
  // No key is scripted, so the window's wait for an answer ends the script with this exception and
  // leaves the window on the screen to be read.
  EXPECT_THROW(RunCommand(*h.app, "editor 13.bak"), test::ScriptEnded);
  std::string window;
  for (int r = 9; r <= 15; ++r) window += h.Row(r) + "\n";
  EXPECT_NE(window.find("code page 857"), std::string::npos) << window;
  EXPECT_NE(window.find("line 5: U+20AC"), std::string::npos) << window;
  EXPECT_NE(window.find("E edit again"), std::string::npos) << window;
  EXPECT_NE(window.find("K keep the old text"), std::string::npos) << window;
  EXPECT_EQ(ReadFile("13.bak"), kText);
}

TEST_F(LossyEditFixture, KeepingTheOldTextLeavesTheFileUntouched) {
  for (const char* key : {"K", "k", "\x1b"}) {
    SCOPED_TRACE(key);
    // Cleared for each key, so that the count of one below shows that this key did not start the
    // editor again.
    h.runner.runs.clear();
    EditWith([&](const std::string& text) { return text + kEuro; });
    h.keys.Barrier();  // typed after the editor ended
    // The x is not among the choices the window names; the key under test follows it.
    h.keys.Type({"x", key});
    RunCommand(*h.app, "editor 13.bak");
    EXPECT_EQ(h.runner.runs.size(), 1u);
    EXPECT_EQ(ReadFile("13.bak"), kText);
    EXPECT_TRUE(h.console.screen() == before) << "the window is gone";
  }
  EXPECT_EQ(h.app->errors.shown_count, 0);
}

TEST_F(LossyEditFixture, EditingAgainStartsFromTheUsersText) {
  std::vector<std::string> seen_by_run;
  h.runner.hook = [&](const std::vector<std::string>& argv, std::string*) {
    std::string text = ReadPath(argv.back());
    seen_by_run.push_back(text);
    // First the euro sign goes in, then the user writes TL in its place.
    size_t euro = text.find(kEuro);
    // The first run finds no euro sign and adds one, which brings up the window; the second finds
    // it and writes "TL", which the code page can hold. One scripted E is therefore enough.
    if (euro == std::string::npos) {
      text += "\r\nfiyat 5 " + kEuro + "\r\n";
    } else {
      text.replace(euro, kEuro.size(), "TL");
    }
    WritePath(argv.back(), text);
    return 0;
  };
  h.keys.Barrier();
  h.keys.Type({"E"});
  RunCommand(*h.app, "editor 13.bak");
  ASSERT_EQ(seen_by_run.size(), 2u);
  // The second run is given the rejected text, not a new copy of the old file.
  EXPECT_NE(seen_by_run[1].find("fiyat 5 " + kEuro), std::string::npos) << "nothing typed is lost";
  EXPECT_EQ(ReadFile("13.bak"), kText + "\r\nfiyat 5 TL\r\n");
  EXPECT_TRUE(h.console.screen() == before);
}

}  // namespace
}  // namespace vemko::test
