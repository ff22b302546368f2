// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer okuma, headless: the lines it shows and how its keys move.
#include "okuma/pager.h"

#include <gtest/gtest.h>

#include "app/outside_programs.h"
#include "fake_platform.h"

namespace vemko::test {
namespace {

// Reads a text back through line_count and Line, so a test can compare the whole list at once. A
// text with no lines gives an empty vector.
std::vector<std::string> ViewLines(const std::string& bytes) {
  ViewText text(bytes);
  std::vector<std::string> lines;
  for (size_t i = 0; i < text.line_count(); ++i) lines.push_back(text.Line(i));
  return lines;
}

// The text from lines joined with CR LF.
ViewText Text(const std::vector<std::string>& lines) {
  // The last line gets its CR LF too, and an end after the last line opens no further line, so n
  // strings give n lines. An empty vector gives an empty text.
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  return ViewText(bytes);
}

TEST(ViewText, FileBytesToShownLines) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A tab fills up to the next column that is a multiple of eight: after "a" it gives seven
  // blanks, and after the eight characters of "12345678" it gives a full eight, up to column 16. A
  // CR is dropped wherever it stands, so the LF alone ends a line. The lone CR after the last LF
  // therefore leaves nothing to count.
  const std::vector<Case> cases = {
      {"CR LF lines", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"LF lines", "ab\ncd\n", {"ab", "cd"}},
      {"last line without end", "ab\r\ncd", {"ab", "cd"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"stray CR dropped", "a\rb\r\r\n", {"ab"}},
      {"form feed dropped", "\fpage\r\n", {"page"}},
      {"tabs to columns of eight", "a\tb\r\n12345678\tc\r\n", {"a       b", "12345678        c"}},
      {"nothing after the DOS end mark", "ab\r\n\x1a junk\r\n", {"ab"}},
      {"Turkish and box bytes kept", "\x9f\x8d\xc4\xb0\r\n", {"\x9f\x8d\xc4\xb0"}},
      {"empty file", "", {}},
      {"last line of a lone CR is no line", "ab\r\n\r", {"ab"}},
      {"control and high bytes kept for their glyphs", "\x01\x1b[2J\xff\r\n", {"\x01\x1b[2J\xff"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ViewLines(c.bytes), c.lines) << c.what;
}

// A UTF-8 file (a record) shows its letters; a DOS file its bytes.
TEST(ViewText, Utf8FileShownInTheScreensCodePage) {
  // ShownBytes chooses between the two kinds of file. The UTF-8 pair C3 87 is Ç, byte 80 in code
  // page 857. A byte 80 cannot begin a UTF-8 character, so the second text passes unchanged. In
  // the third, FF is never valid UTF-8 but stands behind the end mark 1A, so it must not count
  // against the text before it. The line holding just a form feed stays as an empty line.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"UTF-8 record", "Central Microbiology Laboratory \xC3\x87ukurova\n\f\nSample: 9\n",
       {"Central Microbiology Laboratory \x80ukurova", "", "Sample: 9"}},
      {"code page 857 file", "\x80ukurova \xC4\xC4\r\n", {"\x80ukurova \xC4\xC4"}},
      {"UTF-8 before the end-of-file mark", "\xC4\xB0zmir\r\n\x1A\xFF", {"\x98zmir"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ViewLines(ShownBytes(c.bytes)), c.lines) << c.what;
}

TEST(ViewText, SlicesAndLinesFarIntoALargeText) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += "n" + std::to_string(i) + "\ta\r\n";
  ViewText text(bytes);
  ASSERT_EQ(text.line_count(), 1000u);
  EXPECT_EQ(text.Line(0), "n0      a");
  EXPECT_EQ(text.Line(64), "n64     a");
  EXPECT_EQ(text.Line(999), "n999    a");
  EXPECT_EQ(text.widest(), 9u);
  struct Case {
    size_t first, width;
    std::string slice;
  };
  for (const auto& c : std::vector<Case>{{0, 3, "n99"}, {2, 4, "9   "}, {7, 5, " a"}, {9, 5, ""}})
    EXPECT_EQ(text.Slice(99, c.first, c.width), c.slice) << c.first << "+" << c.width;
}

std::vector<std::string> Numbered(int n, size_t width = 0) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) {
    std::string l = "line " + std::to_string(i);
    if (l.size() < width) l.append(width - l.size(), '.');
    lines.push_back(l);
  }
  return lines;
}

TEST(Pager, KeysMoveWithinTheText) {
  struct Case {
    const char* what;
    int lines;
    std::vector<std::string> keys;
    int top;
  };
  const std::string up = Ext(keys::kUp), down = Ext(keys::kDown), pgup = Ext(keys::kPgUp),
                    pgdn = Ext(keys::kPgDn), home = Ext(keys::kHome), end = Ext(keys::kEnd);
  // The screen has 25 rows and the status line takes one, so a page is 24 lines and the last full
  // page of 60 lines begins at 60 - 24 = 36. A third page down would reach 72 and is held at 36;
  // page up from there gives 36 - 24 = 12. Ten lines fit on one page, so the top stays 0.
  const std::vector<Case> cases = {
      {"down twice", 60, {down, down}, 2},
      {"up at the top stays", 60, {up}, 0},
      {"page down", 60, {pgdn}, 24},
      {"page down stops at the last page", 60, {pgdn, pgdn, pgdn}, 36},
      {"end shows the last page", 60, {end}, 36},
      {"down at the end stays", 60, {end, down}, 36},
      {"page up from the end", 60, {end, pgup}, 12},
      {"home after moving", 60, {pgdn, down, home}, 0},
      {"short file does not move", 10, {pgdn, end, down}, 0},
      {"empty file", 0, {down, end, pgdn}, 0},
      {"unknown keys do nothing", 60, {"x", Ext(keys::kF1), "\t"}, 0},
  };
  for (const auto& c : cases) {
    Harness h;
    Pager pager(h.console, "f", Text(Numbered(c.lines)));
    // True means the viewer goes on, also for a key that does nothing; false is kept for the keys
    // that leave it.
    for (const auto& k : c.keys) EXPECT_TRUE(pager.HandleKey(k)) << c.what;
    EXPECT_EQ(pager.top(), c.top) << c.what;
  }
}

TEST(Pager, EscAndQLeave) {
  for (std::string k : {"\x1b", "q", "Q", "\x03"}) {
    Harness h;
    Pager pager(h.console, "f", Text(Numbered(3)));
    // The code is printed as a number because Esc and Ctrl+C have no readable character.
    EXPECT_FALSE(pager.HandleKey(k)) << int(k[0]);
  }
}

// P prints, saying so on the status line while it runs and how it went
// until the next key; the page stays where it was.
TEST(Pager, PPrints) {
  Harness h;
  Pager pager(h.console, "sil.sil", Text(Numbered(30)));
  // Moves off the top first, so that the check of top() at the end can tell a page that stayed
  // from one that was reset to 0.
  pager.HandleKey(Ext(keys::kDown));
  int printed = 0;
  std::string while_printing;
  // The callback reads the status line while HandleKey is still running. Nothing here calls Draw
  // before that, so HandleKey itself must put "Printing ..." on the screen before it calls the
  // print function.
  pager.SetPrint([&] {
    ++printed;
    while_printing = h.Row(25);
    return std::string("Printed");
  });
  for (std::string k : {"p", "P"}) EXPECT_TRUE(pager.HandleKey(k));
  EXPECT_EQ(printed, 2);
  EXPECT_NE(while_printing.find("Printing ...   P: print"), std::string::npos) << while_printing;
  pager.Draw();
  EXPECT_NE(h.Row(25).find("Printed   P: print  Esc: quit"), std::string::npos) << h.Row(25);
  EXPECT_EQ(pager.top(), 1);
  pager.HandleKey(Ext(keys::kDown));
  pager.Draw();
  EXPECT_NE(h.Row(25).find("Lines 3-26 of 30"), std::string::npos) << h.Row(25);
}

// What P says takes the status line's right end, beside the keys while
// both fit; the file name beside it stands whole or not at all.
TEST(Pager, PrintMessageLeavesNoPieceOfTheName) {
  const std::string no_printer(kNoPrinterText);
  // A status line of 80 columns: `left` at its start, `right` at its end.
  auto line = [](const std::string& left, const std::string& right) {
    // The sizes are unsigned, so left and right together must not exceed 80, or the count of
    // blanks wraps round to a huge number. Exactly 80 is fine and gives no blanks.
    return left + std::string(80 - left.size() - right.size(), ' ') + right;
  };
  // The second message has 53 characters and the keys with their blanks 23, 76 in all, so four
  // columns are left and the name is dropped whole. The last message is cut from 90 to 78
  // characters, which with a blank on either side fills the 80 columns.
  const struct {
    const char* what;
    std::string title, said, status;
  } cases[] = {
      {"short", "sil.sil", "Printed", line(" sil.sil", "Printed   P: print  Esc: quit ")},
      {"beside the keys, a long name left out", "/home/lab/records/sil.sil", "Not printed: " + std::string(40, 'x'),
       line("", "Not printed: " + std::string(40, 'x') + "   P: print  Esc: quit ")},
      {"too long for the keys: alone", "sil.sil", no_printer, line(" sil.sil", " " + no_printer + " ")},
      {"longer than the line", "sil.sil", std::string(90, 'y'), line("", " " + std::string(78, 'y') + " ")},
  };
  for (const auto& c : cases) {
    Harness h;
    Pager pager(h.console, c.title, Text(Numbered(30)));
    pager.SetPrint([&] { return c.said; });
    pager.HandleKey("p");
    pager.Draw();
    // RowText gives the full row with its trailing blanks, which Harness::Row leaves out, so the
    // comparison covers all 80 columns.
    EXPECT_EQ(h.console.screen().RowText(25), c.status) << c.what;
  }
}

TEST(Pager, PageShowsTheLinesAndTheStatusLine) {
  Harness h;
  auto lines = Numbered(30);
  // Code page 857 bytes for ş, ı and the horizontal box line; Row gives them back as UTF-8. This
  // is the second line, which one Down brings to row 1.
  lines[1] = "Ba\x9fl\x8dk \xc4\xc4";
  Pager pager(h.console, "sil.sil", Text(lines));
  pager.HandleKey(Ext(keys::kDown));
  pager.Draw();
  EXPECT_EQ(h.Row(1), "Başlık ──");
  EXPECT_EQ(h.Row(24), "line 25");
  std::string status = h.Row(25);
  EXPECT_EQ(status.rfind(" sil.sil", 0), 0u) << status;
  // The percentage is the last line shown against all lines, rounded down: 25 of 30 is 83.
  EXPECT_NE(status.find("Lines 2-25 of 30  83%"), std::string::npos) << status;
  EXPECT_NE(status.find("P: print  Esc: quit"), std::string::npos) << status;
  EXPECT_EQ(h.Attr(1, 1), 0x17);
  EXPECT_EQ(h.Attr(25, 1), 0x30);
  EXPECT_GT(h.display.frames, 0);
}

TEST(Pager, WideLinesScrollSidewaysAndNoFurther) {
  Harness h;
  Pager pager(h.console, "f", Text(Numbered(3, 100)));
  // Right moves eight columns at a time, so ten presses would reach 80. The lines are 100 wide and
  // the screen 80, so the move stops at 24, the first multiple of eight from which the end of the
  // line shows. The 76 dots below are columns 24 to 99.
  for (int i = 0; i < 10; ++i) pager.HandleKey(Ext(keys::kRight));
  EXPECT_EQ(pager.left(), 24);
  pager.Draw();
  EXPECT_EQ(h.Row(1), std::string(76, '.'));
  pager.HandleKey(Ext(keys::kLeft));
  EXPECT_EQ(pager.left(), 16);
  Pager narrow(h.console, "f", Text(Numbered(3)));
  narrow.HandleKey(Ext(keys::kRight));
  EXPECT_EQ(narrow.left(), 0);
}

TEST(ViewText, FindIgnoresCaseOfAsciiAndTurkishLetters) {
  // The literals are split because a hex escape takes in all hex digits that follow: "\x80ay"
  // would read the "a" as part of the number.
  ViewText text(std::string("Indole\r\n\x80" "ay \x9F" "i\x9F" "e\r\nG\xA6" "D\r\n") +
                "a\tTab\r\n\x8D\x9Fik \x98stanbul\r\nlast INDOLE\r\n");
  struct Case {
    std::string typed;
    long from;
    bool forward;
    long line;
  };
  const std::vector<Case> cases = {
      {"indole", 0, true, 0},
      {"indole", 1, true, 5},
      {"INDOLE", 4, false, 0},
      {"\x87" "ay", 0, true, 1},          // ç finds Ç
      {"\x9E" "I\x9E" "E", 0, true, 1},  // ŞIŞE finds şişe
      {"g\xa7" "d", 0, true, 2},          // gğd finds GĞD
      {"  tab", 0, true, 3},               // the tab as the blanks it shows as
      {"i\x9Fik istanbul", 0, true, 4},   // ı and İ as i
      {"indole", 6, true, -1},
      {"absent", 0, true, -1},
  };
  // Find takes a pattern already folded, so the caller runs FoldText on what was typed.
  for (const auto& c : cases)
    EXPECT_EQ(text.Find(FoldText(c.typed), c.from, c.forward), c.line) << c.typed << " from " << c.from;
}

// A 60-line text with "needle" on lines 10, 30 and 58 (1-based).
ViewText Needles() {
  auto lines = Numbered(60);
  for (int i : {10, 30, 58}) lines[static_cast<size_t>(i - 1)] += " a Needle and a needle";
  return Text(lines);
}

// Sends the text one key at a time, as the keyboard would, Enter and Backspace included, and
// expects none of them to leave the viewer.
void Type(Pager& pager, const std::string& text) {
  for (char c : text) EXPECT_TRUE(pager.HandleKey(std::string(1, c)));
}

TEST(Pager, SearchPutsTheMatchAtTheTopAndHighlightsIt) {
  Harness h;
  Pager pager(h.console, "f", Needles());
  pager.HandleKey("/");
  EXPECT_TRUE(pager.prompting());
  // The Backspace takes back the "x", leaving "nee"; the rest of the word follows after the prompt
  // has been looked at.
  Type(pager, "neex\b");
  pager.Draw();
  EXPECT_EQ(h.Row(25), "/nee");
  EXPECT_TRUE(h.console.cursor_visible());
  Type(pager, "dle\r");
  EXPECT_FALSE(pager.prompting());
  EXPECT_EQ(pager.top(), 9);
  pager.Draw();
  EXPECT_EQ(h.Row(1), "line 10 a Needle and a needle");
  for (int c : {11, 16, 24, 29}) EXPECT_EQ(h.Attr(1, c), 0x71) << c;
  for (int c : {10, 17, 23}) EXPECT_EQ(h.Attr(1, c), 0x17) << c;
  EXPECT_EQ(h.Attr(21, 11), 0x71) << "line 30 below it too";
  EXPECT_FALSE(h.console.cursor_visible());

  pager.HandleKey("n");
  EXPECT_EQ(pager.top(), 29);
  pager.HandleKey("n");
  EXPECT_EQ(pager.top(), 57) << "at the top, past the last full page";
  pager.HandleKey(Ext(keys::kDown));
  EXPECT_EQ(pager.top(), 57) << "Down stays";
  pager.HandleKey(Ext(keys::kUp));
  EXPECT_EQ(pager.top(), 56);
  pager.HandleKey("n");
  EXPECT_EQ(pager.top(), 57);
  pager.HandleKey("n");
  EXPECT_EQ(pager.top(), 57);
  pager.Draw();
  EXPECT_NE(h.Row(25).find("Pattern not found"), std::string::npos) << h.Row(25);
  pager.HandleKey("N");
  EXPECT_EQ(pager.top(), 29);
  pager.Draw();
  EXPECT_NE(h.Row(25).find("Lines 30-53 of 60  88%"), std::string::npos) << h.Row(25);
  pager.HandleKey("/");
  pager.HandleKey("\r");  // nothing typed: the last search again
  EXPECT_EQ(pager.top(), 29);
  pager.HandleKey("/");
  Type(pager, "nothing here\r");
  EXPECT_EQ(pager.top(), 29);
  pager.Draw();
  EXPECT_NE(h.Row(25).find("Pattern not found"), std::string::npos);
}

// Matches on lines next to each other: n and N each go one line, the
// line just below or just above included.
TEST(Pager, SearchStepsToTheNeighbouringLines) {
  auto lines = Numbered(60);
  for (int i : {20, 21, 22}) lines[static_cast<size_t>(i - 1)] += " needle";
  Harness h;
  Pager pager(h.console, "f", Text(lines));
  pager.HandleKey("/");
  Type(pager, "needle\r");
  EXPECT_EQ(pager.top(), 19);
  const std::pair<const char*, long> steps[] = {{"n", 20}, {"n", 21}, {"n", 21}, {"N", 20}, {"N", 19}, {"N", 19}};
  for (auto [key, top] : steps) {
    pager.HandleKey(key);
    EXPECT_EQ(pager.top(), top) << key;
  }
  const ViewText text = Text(lines);
  EXPECT_EQ(text.Find(FoldText("needle"), 21, false), 21) << "from a matching line, backward: that line";
  EXPECT_EQ(text.Find(FoldText("needle"), 22, false), 21) << "the line just above";
  EXPECT_EQ(text.Find(FoldText("needle"), 18, false), -1);
}

TEST(Pager, PromptKeys) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    bool prompting;
    long top;
  };
  const std::vector<Case> cases = {
      {"Esc closes the prompt and stays", {"/", "n", "\x1b"}, false, 0},
      {"Backspace on nothing closes it", {"/", "\b"}, false, 0},
      {"q is typed, not quitting", {"/", "q"}, true, 0},
      {"extended keys are ignored", {"/", Ext(keys::kDown)}, true, 0},
      {"n without a search", {"n"}, false, 0},
      {"the keys move again after a search", {"/", "n", "e", "e", "d", "\r", Ext(keys::kPgDn)}, false, 33},
  };
  for (const auto& c : cases) {
    Harness h;
    Pager pager(h.console, "f", Needles());
    for (const auto& k : c.keys) EXPECT_TRUE(pager.HandleKey(k)) << c.what;
    EXPECT_EQ(pager.prompting(), c.prompting) << c.what;
    EXPECT_EQ(pager.top(), c.top) << c.what;
  }
  Harness h;
  Pager pager(h.console, "f", Needles());
  pager.HandleKey("n");
  pager.Draw();
  EXPECT_NE(h.Row(25).find("No previous pattern"), std::string::npos);
  EXPECT_FALSE(pager.HandleKey("\x03"));
}

TEST(Pager, MatchFarRightMovesSideways) {
  Harness h;
  auto lines = Numbered(3, 200);
  lines[1] += "FIND";
  Pager pager(h.console, "f", Text(lines));
  pager.HandleKey("/");
  Type(pager, "find\r");
  EXPECT_EQ(pager.top(), 1);
  EXPECT_EQ(pager.left(), 128);
  pager.Draw();
  EXPECT_EQ(h.Row(1).substr(68, 8), "....FIND");
}

// On a terminal of 24 rows the page is 23 lines and the status line row 24.
TEST(Pager, FitsATwentyFourRowTerminal) {
  Harness h;
  int rows = 24;
  Pager pager(h.console, "view.txt", Text(Numbered(60)));
  // The function holds a reference to rows, so the later change to 40 is seen at the next Fit.
  pager.SetTerminalRows([&rows] { return rows; });
  pager.Draw();
  EXPECT_EQ(h.console.screen().rows(), 24);
  EXPECT_EQ(h.Row(23), "line 23");
  EXPECT_NE(h.Row(24).find("Lines 1-23 of 60  38%"), std::string::npos) << h.Row(24);
  pager.HandleKey(Ext(keys::kPgDn));
  EXPECT_EQ(pager.top(), 23);
  pager.HandleKey(Ext(keys::kEnd));
  // A page of 23 lines puts the last full page at 60 - 23 = 37.
  EXPECT_EQ(pager.top(), 37);
  rows = 40;
  // Fit redraws by itself, and the screen grows to no more than 25 rows. The top stays at 37, so
  // 23 lines stand on a page that now has room for 24.
  pager.Fit();
  EXPECT_EQ(h.console.screen().rows(), 25);
  EXPECT_NE(h.Row(25).find("Lines 38-60 of 60  100%"), std::string::npos) << h.Row(25);
}

TEST(Pager, RunEndsOnEsc) {
  Harness h;
  // Run takes keys until HandleKey returns false: Down moves the top to 1, Esc ends it, and no key
  // is left over.
  h.keys.Type({Ext(keys::kDown), "\x1b"});
  Pager pager(h.console, "f", Text(Numbered(40)));
  pager.Run();
  EXPECT_EQ(pager.top(), 1);
  EXPECT_TRUE(h.keys.keys.empty());
}

}  // namespace
}  // namespace vemko::test
