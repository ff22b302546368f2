// SPDX-License-Identifier: GPL-3.0-or-later
// The About screen: the 30-row layout, the count with its spinner, the two
// print questions with their answers, and the sort check's texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "shell/about.h"
#include "system/files.h"

namespace vemko {
namespace {

using test::WriteFile;

// Keeps the 30-row screen as last shown, and the spinner cell each time.
class AboutDisplay : public Display {
 public:
  // Frames of any other height are dropped, so `last` still holds the About screen after the
  // console has gone back to 25 rows. The spinner cell is kept once per frame, repeats included.
  void Present(const Screen& s, const CursorInfo&) override {
    if (s.rows() != 30) return;
    last = s;
    spinner.push_back(s.at(15, 16).ch);
  }
  Screen last{30};
  std::vector<uint8_t> spinner;
};

// A printer that becomes ready after a number of refusals.
class CountingPrinter : public Printer {
 public:
  // Counts the call before comparing: with refusals = 2 the first two calls say no and the third
  // says yes, leaving tests at 3.
  bool Ready() override { return ++tests > refusals; }
  // The path is recorded before the outcome is decided, so a print that fails counts in `printed`
  // too. The message is written only on failure.
  bool Print(const std::string& path, std::string* message) override {
    printed.push_back(path);
    if (!print_ok) *message = "lp: Error - The printer or class does not exist.\n";
    return print_ok;
  }
  bool PrintUtf8(const std::string& name, std::string_view, std::string* message) override {
    return Print(name, message);
  }
  int refusals = 0, tests = 0;
  bool print_ok = true;
  std::vector<std::string> printed;
};

class AboutTest : public ::testing::Test {
 protected:
  // The body runs after all members are built, so the files go in once `dir` exists, and the App
  // is made after them. The last number in "index" is 250 though it has three records: the screen
  // shows that number, not how many records there are.
  AboutTest() : console(display, keys, sink), machine{console, runner, printer, persistent} {
    WriteFile("kilavuz.dat", "manual\r\n");
    WriteFile("index", " 5 \r\n Alpha\r\n 9 \r\n Beta\r\n 250 \r\n Gamma\r\n");
    app = std::make_unique<App>(machine);
  }
  // Runs the screen; each key comes after the screen emptied the keyboard,
  // and a last key closes it.
  void Run(std::initializer_list<std::string> answers) {
    for (const auto& a : answers) {
      keys.Barrier();
      keys.Type({a});
    }
    keys.Barrier();
    keys.Type({"x"});
    ShowAbout(*app);
    // No key may be left over: a question that was not asked would leave its answer here. The
    // console must also be back at its usual 25 rows.
    EXPECT_TRUE(keys.keys.empty());
    EXPECT_EQ(console.screen().rows(), 25);
  }
  // Reads the kept frame, not the console, which has changed height by now. Trailing blanks are
  // cut so that the expected rows need no padding.
  std::string Row(int r) const {
    std::string t = display.last.RowText(r);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  uint8_t Attr(int r, int c) const { return display.last.at(r, c).attr; }
  // The directory text as the screen shows it (the NUL as a blank).
  static std::string ShownDirectory() {
    std::string d = SortDirectoryText(std::filesystem::current_path().string());
    for (char& c : d)
      if (c == '\0') c = ' ';
    return d;
  }
  // Frequencies are cut to their whole part, and each is followed by a blank, so every expected
  // text ends in one.
  std::string Tunes() const {
    std::string out;
    for (const auto& e : sink.events) out += std::to_string(int(e.frequency)) + " ";
    return out;
  }

  // Declared first, so it is built before the other members and destroyed after them; `app`,
  // declared last, goes first.
  test::TempDataDir dir;
  AboutDisplay display;
  test::ScriptedKeys keys;
  test::RecordingSink sink;
  test::FakeRunner runner;
  CountingPrinter printer;
  Persistent persistent;
  Console console;
  Machine machine;
  std::unique_ptr<App> app;
};

// Sixteen rows, so the first print question stands on row 17. The "250" in row 15 is the last
// number of the fixture's "index".
const std::vector<std::string> kIntroduction = {
    "",
    "This is DOS version of Vemko.",
    "",
    "When phenotypic profile of an unknown bacterial sample was",
    "input to this program, Vemko;",
    "",
    "  1. prepares a list of bacterial population according",
    "     to their similarity to suscepted specimen,",
    "  2. calculates their taxometric distance between two bacteria,",
    "  3. decides which biochemical test is more specific for absolute",
    "     identification of suscepted bacterial sample,",
    "  4. identifies unknown bacterial sample",
    "",
    "  It is consist of 62 standard physiologic and biochemical test",
    "  responses of  250  bacteria.",
    "",
};
// This question and the next are both 53 characters long, so their answers start in column 54.
const std::string kManual = "       Do you need to print README.TXT file   ?(y/n):";
const std::string kList = "       Do you need a list of bacteria present ?(y/n):";
const std::string kReadme = "        Please read the README.TXT file for further information.";

TEST_F(AboutTest, LayoutWithTwoNoAnswers) {
  // "Q" stands for any key that is not y or Y: it must be written out as "No".
  Run({"n", "Q"});
  std::vector<std::string> want = kIntroduction;
  want.push_back(kManual + "No");
  want.push_back(kList + "No");
  // The 32 characters up to "in " and the 21 of the directory text make 53, so "Yes" falls in
  // columns 54 to 56, in line with the answers above it.
  std::string check = "       Checking the SORT.EXE in " + ShownDirectory() + "Yes";
  while (check.back() == ' ') check.pop_back();
  want.push_back(check);
  want.push_back("");
  want.push_back("");
  want.push_back(kReadme);
  while (want.size() < 30) want.push_back("");
  // `want` was filled up to 30 entries, so the rows below the closing line are checked to be blank
  // as well.
  for (int r = 1; r <= 30; ++r) EXPECT_EQ(Row(r), want[r - 1]) << r;

  // Colours on black: 7 text, 14 the marked words and the count, 15 answers.
  struct Span {
    // Rows and columns count from 1, and both `from` and `to` are included.
    int row, from, to;
    uint8_t attr;
  } spans[] = {{2, 1, 29, 0x07},  {5, 24, 29, 0x0E}, {5, 1, 23, 0x07},  {7, 6, 20, 0x0E},
               {7, 21, 54, 0x07}, {9, 6, 41, 0x0E},  {10, 6, 36, 0x0E}, {12, 6, 40, 0x0E},
               {14, 20, 21, 0x0E}, {14, 22, 63, 0x07}, {15, 16, 20, 0x0E}, {15, 21, 30, 0x07},
               {17, 54, 55, 0x0F}, {18, 54, 55, 0x0F}, {19, 1, 53, 0x07}, {19, 54, 56, 0x0F},
               {22, 9, 64, 0x07}, {30, 1, 80, 0x00}};
  for (const auto& s : spans)
    for (int c = s.from; c <= s.to; ++c) EXPECT_EQ(Attr(s.row, c), s.attr) << s.row << "," << c;
  EXPECT_TRUE(printer.printed.empty());
  // After two No answers the printer is not even asked whether it is ready.
  EXPECT_EQ(printer.tests, 0);
  EXPECT_EQ(Tunes(), "220 247 220 ");  // o1 t120 l28 aba after the count
}

TEST_F(AboutTest, SpinnerTurnsOncePerRecordThenTheCountStands) {
  Run({"n", "n"});
  std::vector<uint8_t> turns;
  // Frames that repeat the last kept shape are dropped, and so are blanks and the digit '2'. What
  // is left is one shape for each of the three records.
  for (uint8_t c : display.spinner)
    if ((turns.empty() || turns.back() != c) && c != ' ' && c != '2') turns.push_back(c);
  EXPECT_EQ(turns, (std::vector<uint8_t>{'\\', 0xC4, '/'}));
  // Offset 15 is column 16, the spinner's own cell: the blank before the number has replaced the
  // last shape.
  EXPECT_EQ(display.last.RowBytes(15).substr(15, 5), " 250 ");
}

// A big "index" is counted in steps: the spinner turns a bounded number
// of times, whatever the count, and the count is still that of the last
// record.
TEST_F(AboutTest, ABigIndexTurnsTheSpinnerInSteps) {
  std::string index;
  // The separator goes before every record but the first, so the file ends right after the last
  // name, with no line break.
  for (int k = 1; k <= 300; ++k) index += (k > 1 ? "\r\n " : " ") + std::to_string(k) + " \r\n Strain";
  WriteFile("index", index);
  app = std::make_unique<App>(machine);
  Run({"n", "n"});
  int turns = 0;
  uint8_t shown = ' ';
  for (uint8_t c : display.spinner) {
    // Here a shape counts whenever it differs from the frame just before it, so one that returns
    // after a blank counts again. 0xB3 is the fourth shape, which the three-record test does not
    // reach.
    if (c != shown && (c == '\\' || c == 0xC4 || c == '/' || c == 0xB3)) ++turns;
    shown = c;
  }
  // At least 4 turns shows that it moves; at most 40 for 300 records shows that it does not turn
  // once per record.
  EXPECT_GE(turns, 4);
  EXPECT_LE(turns, 40);
  EXPECT_EQ(display.last.RowBytes(15).substr(15, 5), " 300 ");
}

// An "index" copied from DOS ends in the end-of-file mark, maybe with
// garbage after it: the count is that of the records before it.
TEST_F(AboutTest, CountStopsAtTheDosEndMark) {
  // The third tail has a well-formed number after the mark: a count that read on would show 900
  // instead of 2.
  for (std::string tail : {"\x1A", "\r\n\x1A", "\x1A 900 \r\n Junk"}) {
    SCOPED_TRACE(tail.size());
    WriteFile("index", " 1 \r\n Alpha\r\n 2 \r\n Beta" + tail);
    app = std::make_unique<App>(machine);
    Run({"n", "n"});
    // The mark is an ordinary end of the file, not an error to report.
    EXPECT_EQ(app->errors.shown_count, 0);
    EXPECT_EQ(display.last.RowBytes(15).substr(15, 13), " 2  bacteria.");
  }
}

TEST_F(AboutTest, Answers) {
  const std::string kPrinting = std::string(19, ' ') + "   Printing.......";
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    int refusals;
    bool print_ok;
    // A Yes takes two rows, the question and one below it for the printer's state, blank after a
    // good print; a No takes one. So the list question stands on row 18 or 19.
    std::vector<std::string> rows;  // rows 17 on
    int printed;
  } cases[] = {
      {"yes to both", {"y", "Y"}, 0, true, {kManual + "Yes", "", kList + "Yes", ""}, 2},
      {"only y and Y say yes", {"j", "\r"}, 0, true, {kManual + "No", kList + "No"}, 0},
      {"closed then esc", {"y", "\x1b", "n"}, 99, true,
       {kManual + "Yes", std::string(19, ' ') + "Printer closed ?", kList + "No"}, 0},
      {"closed, retry, printed", {"y", " ", "n"}, 1, true, {kManual + "Yes", "", kList + "No"}, 1},
      {"print fails in its own words", {"y", "n"}, 0, false,
       {kManual + "Yes", "", "lp: Error - The printer or class does not exist.", kList + "No"}, 1},
  };
  // With one refusal and the keys y, blank, n: the first readiness test fails, the blank tries
  // again, the second succeeds, the manual is printed, and n refuses the list. The "Printer closed
  // ?" row is blank again by then.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Keys that a failed case left behind must not answer the next one's questions.
    keys.keys.clear();
    // Assigned in place, because the machine was built on this very object; this clears the test
    // count and the printed paths.
    printer = CountingPrinter();
    printer.refusals = c.refusals;
    printer.print_ok = c.print_ok;
    for (const auto& k : c.keys) {
      keys.Barrier();
      keys.Type({k});
    }
    keys.Barrier();
    keys.Type({"x"});
    ShowAbout(*app);
    EXPECT_TRUE(keys.keys.empty());
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(Row(17 + int(i)), c.rows[i]) << i;
    // The sort check must follow directly on the listed rows, which shows that the questions wrote
    // no row more.
    EXPECT_EQ(Row(17 + int(c.rows.size())).substr(0, 20), "       Checking the ");
    ASSERT_EQ(printer.printed.size(), size_t(c.printed));
    if (c.printed) {
      // The manual comes first, so a single print is the manual; the list is the "index" file
      // itself.
      EXPECT_EQ(printer.printed[0], DataPath("kilavuz.dat"));
    }
    if (c.printed == 2) {
      EXPECT_EQ(printer.printed[1], DataPath("index"));
    }
  }
}

TEST_F(AboutTest, PrinterClosedPlaysItsTuneAndRetryWritesYesAgain) {
  printer.refusals = 2;
  // y meets the first refusal, a the second, b finds the printer ready at the third test, and n
  // answers the list question.
  Run({"y", "a", "b", "n"});
  EXPECT_EQ(printer.tests, 3);
  EXPECT_EQ(printer.printed.size(), 1u);
  EXPECT_EQ(Row(17), kManual + "Yes");
  // The first three tones follow the count; then the closed printer's three are heard once for
  // each of the two refusals.
  EXPECT_EQ(Tunes(), "220 247 220 440 494 440 440 494 440 ");
}

TEST_F(AboutTest, MissingOrEmptyIndexIsReportedOnceAndTheScreenGoesOn) {
  struct Case {
    const char* what;
    bool present;
    int code;
  } cases[] = {{"missing", false, 53}, {"empty", true, 62}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("index");
    if (c.present) WriteFile("index", "");
    // A new App for each case, so that the error count below covers this case alone.
    app = std::make_unique<App>(machine);
    Run({"k", "n", "n"});  // the first key answers the error message
    EXPECT_EQ(app->errors.shown_count, 1);
    EXPECT_EQ(app->errors.last_code, c.code);
    EXPECT_EQ(display.last.RowBytes(15).substr(15, 13), " 0  bacteria.");
    EXPECT_EQ(Row(19).substr(0, 20), "       Checking the ");
    EXPECT_EQ(Row(22), kReadme);
  }
}

// The text is 20 characters and a colon. A shorter directory gets a NUL and then blanks: "/tmp" is
// 4 + 1 + 15. One of exactly 20 has no NUL, and a longer one keeps its first 20. The expected
// strings give their length because the NUL would otherwise end them.
TEST(AboutTexts, DirectoryTextIsCutTo20) {
  struct Case {
    std::string directory, text;
  } cases[] = {
      {"/tmp", std::string("/tmp\0", 5) + std::string(15, ' ') + ":"},
      {"/home/lab/vemko/data", "/home/lab/vemko/data:"},
      {"/home/lab/vemko/database/sample", "/home/lab/vemko/data:"},
      {"", std::string("\0", 1) + std::string(19, ' ') + ":"},
  };
  for (const auto& c : cases) EXPECT_EQ(SortDirectoryText(c.directory), c.text) << c.directory;
}

TEST(AboutTexts, PathIsTheLastOfTheFirstTenEntriesWithPath) {
  std::vector<std::string> env = {"HOME=/root", "PATH=/usr/bin", "LANG=C", "TEMPPATH=/t"};
  // "PATH" may stand anywhere in an entry, and a later match replaces an earlier one.
  EXPECT_EQ(SearchPathText(env, "dir"), "TEMPPATH=/t");
  // "PATH=/bin" is the ninth entry and "XPATH" the eleventh, so only the first of them is within
  // the ten looked at.
  env = {"A=1", "B=2", "C=3", "D=4", "E=5", "F=6", "G=7", "H=8", "PATH=/bin", "J=10",
         "XPATH=eleventh"};
  EXPECT_EQ(SearchPathText(env, "dir"), "PATH=/bin");
  // Letter case counts: "path" does not match, and the second argument comes back instead.
  EXPECT_EQ(SearchPathText({"HOME=/", "path=/lower"}, "dir"), "dir");
}

TEST(AboutTexts, MissingSortAdviceWrapsALongPathOnce) {
  test::Harness h;
  h.console.SetColor(15, 0);
  h.console.Locate(1, 1);
  // 54 characters: the lead-in takes 43 columns and 26 of the path follow it, up to column 69; the
  // other 28 and the full stop go on the next row.
  std::string path = "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin";
  WriteMissingSortAdvice(*h.app, path);
  EXPECT_EQ(h.Row(1), "No");
  EXPECT_EQ(h.Row(2), "");
  EXPECT_EQ(h.Row(3), "Correct version of SORT.EXE must be copied into the current directory,");
  // Column 20 is the S of SORT.EXE, shown in 14 although the text colour was set to 15.
  EXPECT_EQ(h.Attr(3, 20), 0x0E);
  EXPECT_EQ(h.Row(4), "or it must be present in the current path: " + path.substr(0, 26));
  EXPECT_EQ(h.Row(5), path.substr(26) + ".");
  EXPECT_EQ(h.console.CurrentRow(), 6);
  h.console.Locate(10, 1);
  WriteMissingSortAdvice(*h.app, "PATH=C:\\DOS");
  // The advice starts on row 10 this time, so the path line is row 13; these 11 characters fit,
  // and the full stop stays on the same row.
  EXPECT_EQ(h.Row(13), "or it must be present in the current path: PATH=C:\\DOS.");
}

}  // namespace
}  // namespace vemko
