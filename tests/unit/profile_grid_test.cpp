// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/profile_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "fake_platform.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;

constexpr char kPlusMinus = '\xF1';

std::string TestName(int t) {
  std::string name = "Test " + std::to_string(t);
  name.resize(20, ' ');
  return name;
}

class ProfileGridTest : public ::testing::Test {
 protected:
  ProfileGridTest() {
    for (int t = 1; t <= 61; ++t) app().tests.entries[t] = TestName(t);
    app().tests.test_count = 61;
    app().SampleProfile = std::string(kProfileLength, ' ');
  }
  App& app() { return *h.app; }

  // Keys typed into a field: the field empties the keyboard first.
  void Field(const std::string& text) {
    h.keys.Barrier();
    h.keys.TypeText(text);
    h.keys.Type({"\r"});
  }
  void EscField() {
    h.keys.Barrier();
    h.keys.Type({"\x1b"});
  }

  // Runs the grid until it returns or the keys run out.
  bool Run(ListView& view) {
    try {
      EditProfileGrid(app(), view);
      return true;
    } catch (const test::ScriptEnded&) {
      return false;
    }
  }

  unsigned char Code(int test) const {
    return static_cast<unsigned char>(h.app->SampleProfile[61 - test]);
  }
  unsigned char Cell(int test) const {
    return static_cast<unsigned char>(h.app->tests.entries.get(test)[19]);
  }
  int Tones(double frequency) const {
    return static_cast<int>(std::count_if(h.sink.events.begin(), h.sink.events.end(),
                                          [&](const ToneEvent& e) { return e.frequency == frequency; }));
  }
  // Grid row r (rows 4-21), columns 58-77.
  std::string GridRow(int r) const { return h.RowBytes(3 + r).substr(57, 20); }

  Harness h;
  ListView view{3, 57, 1, 19, 0, 1};
};

TEST_F(ProfileGridTest, ResponseKeysStoreCodeAndSymbol) {
  struct Case {
    std::string key;
    unsigned char code;
    char symbol;
  };
  for (Case c : {Case{"+", 200, '+'}, Case{"-", 100, '-'}, Case{"*", 150, kPlusMinus},
                 Case{" ", ' ', ' '}}) {
    SCOPED_TRACE(c.key);
    app().SampleProfile[61 - 2] = 'x';  // test 2 holds something to clear
    app().tests.entries[2][19] = 'x';
    view = ListView{3, 57, 1, 19, 0, 1};
    h.keys.Type({Ext(keys::kDown), c.key, "\t"});
    ASSERT_TRUE(Run(view));
    EXPECT_EQ(Code(2), c.code);
    EXPECT_EQ(Cell(2), c.code);
    EXPECT_EQ(view.Current, 2);  // the cursor stays on the test
    EXPECT_EQ(app().ModeByte(), 1);
    EXPECT_EQ(GridRow(2), TestName(2).substr(0, 19) + c.symbol);
    app().ModeByte() = 0;
  }
}

TEST_F(ProfileGridTest, SymbolsFollowTheCodeBands) {
  struct Case {
    unsigned char code;
    char symbol;
  };
  for (Case c : {Case{32, ' '}, Case{100, '-'}, Case{110, '-'}, Case{111, kPlusMinus},
                 Case{189, kPlusMinus}, Case{190, '+'}, Case{200, '+'}}) {
    std::string entry = TestName(1);
    entry[19] = static_cast<char>(c.code);
    h.console.Locate(4, 58);
    DrawTestLine(app(), entry);
    EXPECT_EQ(h.RowBytes(4)[76], c.symbol) << int(c.code);
  }
}

// The last view of 61 tests shows 44 to 61; scrolling stops there and
// back at the top.
TEST_F(ProfileGridTest, ScrollsThroughTheCatalogueAndStops) {
  for (int i = 0; i < 70; ++i) h.keys.Type({Ext(keys::kDown)});
  h.keys.Type({"\r"});
  ASSERT_TRUE(Run(view));
  EXPECT_EQ(view, (ListView{3, 57, 44, 62, 61, 18}));
  EXPECT_EQ(GridRow(1), TestName(44).substr(0, 19) + " ");
  EXPECT_EQ(GridRow(18), TestName(61).substr(0, 19) + " ");
  for (int i = 0; i < 70; ++i) h.keys.Type({Ext(keys::kUp)});
  h.keys.Type({"\r"});
  ASSERT_TRUE(Run(view));
  EXPECT_EQ(view, (ListView{3, 57, 1, 19, 1, 1}));
  EXPECT_EQ(GridRow(1), TestName(1).substr(0, 19) + " ");
}

// Esc gives Current 0; the next call comes back on the test that the
// scrolled grid showed, not on the test numbered like its row.
TEST_F(ProfileGridTest, EscAndReturnKeepTheScrolledTest) {
  // 17 steps to the last row, then 12 scrolls: test 30 on row 18.
  for (int i = 0; i < 29; ++i) h.keys.Type({Ext(keys::kDown)});
  h.keys.Type({"\x1b"});
  ASSERT_TRUE(Run(view));
  EXPECT_EQ(view.Current, 0);
  EXPECT_EQ(view.TopIndex, 13);
  EXPECT_EQ(view.CurrentRow, 18);
  h.keys.Type({"+", "\r"});
  ASSERT_TRUE(Run(view));
  EXPECT_EQ(view.Current, 30);
  EXPECT_EQ(Code(30), 200);
  EXPECT_EQ(Code(18), ' ');
}

TEST_F(ProfileGridTest, EnterLeavesWithModeUnchangedAndClearsStatusLine) {
  h.console.Locate(2, 5);
  h.keys.Type({Ext(keys::kDown), "\r"});
  ASSERT_TRUE(Run(view));
  EXPECT_EQ(view.Current, 2);
  EXPECT_EQ(app().ModeByte(), 0);
  EXPECT_EQ(h.Row(25), "");
  EXPECT_EQ(h.console.raw_row(), 2);
  EXPECT_EQ(h.console.CurrentColumn(), 5);
  EXPECT_EQ(h.Attr(5, 58), 0x2B);  // the cursor bar stays: 11 on 10
}

TEST_F(ProfileGridTest, LegendFillsTheStatusLine) {
  ASSERT_FALSE(Run(view));
  EXPECT_EQ(h.Row(25),
            "  + Positive   - Negative   * Variable(±)   Spc Clear    F1 Load   (<Ent>)");
  // Keys light red, labels light cyan, all on blue, piece by piece.
  const int widths[] = {4, 8, 5, 8, 5, 11, 7, 5, 7, 6, 14};
  int column = 1;
  for (int piece = 0; piece < 11; ++piece) {
    for (int i = 0; i < widths[piece]; ++i, ++column)
      EXPECT_EQ(h.Attr(25, column), piece % 2 == 0 ? 0x1C : 0x1B) << column;
  }
  EXPECT_EQ(column, 81);
  EXPECT_EQ(h.Attr(4, 58), 0x2B);  // cursor bar on test 1
  EXPECT_EQ(h.Attr(4, 77), 0x2B);
  EXPECT_EQ(h.Attr(5, 58), 0x70);
  EXPECT_FALSE(h.console.cursor_visible());
}

// Leaving blanks the status line in the colours in force: the cursor bar's
// after Enter and Esc, the normal line's after Tab.
TEST_F(ProfileGridTest, LeavingBlanksStatusLineInColoursInForce) {
  struct Case {
    std::string key;
    uint8_t attr;
  };
  for (Case c : {Case{"\r", 0x2B}, Case{"\x1b", 0x2B}, Case{"\t", 0x70}}) {
    SCOPED_TRACE(static_cast<int>(c.key[0]));
    view = ListView{3, 57, 1, 19, 0, 1};
    app().ModeByte() = 0;
    h.keys.Type({c.key});
    ASSERT_TRUE(Run(view));
    EXPECT_EQ(h.Row(25), "");
    EXPECT_EQ(h.Attr(25, 1), c.attr);
    EXPECT_EQ(h.Attr(25, 80), c.attr);
    EXPECT_EQ(h.Attr(4, 58), c.attr == 0x70 ? 0x70 : 0x2B);
  }
}

TEST_F(ProfileGridTest, OtherKeysTone) {
  // Letters and the paging keys move now; a digit and Right are still no
  // keys of the grid.
  h.keys.Type({"7", Ext(keys::kRight), "\r"});
  ASSERT_TRUE(Run(view));
  EXPECT_EQ(Tones(800), 2);
}

// The reaction percentage: which answers the dialog takes, and the code.
TEST_F(ProfileGridTest, PercentageDialogRefusalsAndRounding) {
  struct Case {
    std::string answer;
    bool accepted;
    int code;
  };
  const Case cases[] = {
      {"0", true, 100},    {"00", false, 0},  {"0.0", false, 0}, {"", false, 0},
      {"100", true, 200},  {"101", false, 0}, {"-5", false, 0},  {"abc", false, 0},
      {"0.4", true, 100},  {"2.5", true, 102}, {"3.5", true, 104}, {"55", true, 155},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    app().ModeByte() = 1;
    app().SampleProfile[61 - 1] = ' ';
    app().tests.entries[1][19] = ' ';
    view = ListView{3, 57, 1, 19, 0, 1};
    h.keys.Type({"\r"});
    Field(c.answer);
    if (!c.accepted) EscField();  // a refused answer is asked again
    h.keys.Type({"\t"});
    ASSERT_TRUE(Run(view));
    EXPECT_EQ(static_cast<int>(Code(1)), c.accepted ? c.code : ' ');
    EXPECT_EQ(static_cast<int>(Cell(1)), c.accepted ? c.code : ' ');
  }
}

// The dialog's window while the answer is typed, and the desktop after it.
TEST_F(ProfileGridTest, PercentageDialogWindow) {
  app().ModeByte() = 1;
  h.keys.Type({"\r"});
  ASSERT_FALSE(Run(view));
  const Screen& s = h.console.screen();
  EXPECT_EQ(s.at(9, 27).ch, 0xC9);
  EXPECT_EQ(h.Attr(9, 27), 0x76);
  EXPECT_EQ(s.at(12, 40).ch, 0xBC);
  EXPECT_EQ(h.RowBytes(10).substr(27, 11), "+ Reaction%");
  EXPECT_EQ(h.Attr(10, 28), 0x70);
  EXPECT_EQ(h.Attr(10, 39), 0x76);
  EXPECT_EQ(h.Attr(13, 41), 0x07);  // shadow
  EXPECT_EQ(h.console.raw_row(), 11);
  EXPECT_EQ(h.console.CurrentColumn(), 28);

  h.keys.Type({"\r"});
  Field("40");
  h.keys.Type({"\t"});
  ASSERT_TRUE(Run(view));
  EXPECT_EQ(Code(1), 140);
  for (int r = 9; r <= 13; ++r)
    for (int c = 27; c <= 41; ++c) EXPECT_EQ(s.at(r, c).ch, 0xB0) << r << "," << c;
}

// An arrow key on an empty field gives a text that sorts after code 200.
TEST_F(ProfileGridTest, PercentageDialogRefusesArrowOnEmptyField) {
  app().ModeByte() = 1;
  h.keys.Type({"\r"});
  h.keys.Barrier();
  h.keys.Type({Ext(keys::kDown)});
  Field("75");
  h.keys.Type({"\t"});
  ASSERT_TRUE(Run(view));
  EXPECT_EQ(Code(1), 175);
}

TEST_F(ProfileGridTest, PercentageModeShowsPercentOnBorder) {
  app().ModeByte() = 1;
  app().tests.entries[1][19] = static_cast<char>(150);
  app().SampleProfile[60] = static_cast<char>(150);
  ASSERT_FALSE(Run(view));
  EXPECT_EQ(h.RowBytes(3).substr(69, 6), " 50   ");
  h.keys.Type({Ext(keys::kDown)});
  ASSERT_FALSE(Run(view));
  EXPECT_EQ(h.RowBytes(3).substr(69, 6), "      ");
  EXPECT_EQ(h.Attr(3, 70), 0x70);
}

// The threshold dialog takes 0 < v < 100 and writes "sinir" and the title.
TEST_F(ProfileGridTest, ThresholdDialog) {
  struct Case {
    std::string answer;
    bool accepted;
    std::string file;
  };
  const Case cases[] = {
      {"0", false, ""},   {"100", false, ""},       {"-5", false, ""},
      {"esc", false, ""}, {"abc", false, ""}, {"99", true, " 99 \r\n"},
      {"0.5", true, " .5 \r\n"}, {"7.5", true, " 7.5 \r\n"},
      {"12.5", true, " 12 \r\n"},  // the field takes three characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    test::WriteFile("sinir", " 80 \r\n");
    h.sink.events.clear();
    h.console.ClearScreen();
    view = ListView{3, 57, 1, 19, 0, 1};
    h.keys.Type({Ext(keys::kF2)});
    if (c.answer == "esc") {
      EscField();
    } else {
      Field(c.answer);
    }
    h.keys.Type({"\r"});
    ASSERT_TRUE(Run(view));
    EXPECT_EQ(test::ReadFile("sinir"), c.accepted ? c.file : " 80 \r\n");
    EXPECT_EQ(Tones(1000), c.accepted ? 0 : 1);
    if (c.accepted) {
      std::string label = " \x9E\x81pheli gurup  >";
      std::string value = c.file.substr(0, c.file.size() - 2);
      EXPECT_EQ(h.RowBytes(3).substr(21, label.size() + value.size() + 2), label + value + "% ");
      EXPECT_EQ(h.Attr(3, 22), 0x4B);
    }
    // The window is erased to the desktop pattern.
    EXPECT_EQ(h.console.screen().at(10, 2).ch, 0xB0);
    EXPECT_EQ(h.console.screen().at(15, 14).ch, 0xB0);
  }
}

// The dialog in the place of the ranking's progress box: labels light blue,
// the field below them.
TEST_F(ProfileGridTest, ThresholdDialogWindow) {
  h.keys.Type({Ext(keys::kF2)});
  ASSERT_FALSE(Run(view));
  const Screen& s = h.console.screen();
  EXPECT_EQ(s.at(10, 2).ch, 0xC9);
  EXPECT_EQ(h.Attr(10, 2), 0x70);
  EXPECT_EQ(s.at(15, 14).ch, 0xBC);
  EXPECT_EQ(h.RowBytes(11).substr(2, 11), "% positive ");
  EXPECT_EQ(h.RowBytes(12).substr(2, 9), "limited :");
  EXPECT_EQ(h.Attr(11, 3), 0x79);
  EXPECT_EQ(h.Attr(12, 11), 0x79);
  EXPECT_EQ(h.console.raw_row(), 13);
  EXPECT_EQ(h.console.CurrentColumn(), 3);
}

// A threshold that cannot be written leaves the title as it was and gives
// the refusal tone after the error message.
TEST_F(ProfileGridTest, ThresholdThatCannotBeWrittenIsNotShown) {
  std::filesystem::create_directory("sinir");
  h.console.Locate(3, 22);
  h.console.PrintText(" Suscepted grp. > 80 % ");
  h.keys.Type({Ext(keys::kF2)});
  Field("75");
  h.keys.Type({"z", "\r"});  // z answers the error message
  ASSERT_TRUE(Run(view));
  EXPECT_EQ(app().errors.shown_count, 1);
  EXPECT_EQ(h.RowBytes(3).substr(21, 23), " Suscepted grp. > 80 % ");
  EXPECT_EQ(Tones(1000), 1);
}

// F1 loads a protocol; a short line is padded, and every test follows it.
TEST_F(ProfileGridTest, ProtocolLoadPadsShortLine) {
  test::WriteFile("12.HST", std::string(10, static_cast<char>(150)) + "\r\n");
  app().SampleProfile[60] = static_cast<char>(200);  // test 1 had +
  app().tests.entries[1][19] = static_cast<char>(200);
  h.keys.Type({Ext(keys::kF1)});
  Field("12");
  h.keys.Type({"-", "\r"});
  ASSERT_TRUE(Run(view));
  EXPECT_EQ(app().SampleProfile,
            std::string(10, static_cast<char>(150)) + std::string(50, ' ') + "d");
  EXPECT_EQ(Cell(61), 150);
  EXPECT_EQ(Cell(52), 150);
  EXPECT_EQ(Cell(51), ' ');
  EXPECT_EQ(Cell(1), 100);
}

// The prompt asks again for value 0, names, refused numbers and numbers
// without a file; a successful load leaves the status line blank, Esc at
// the prompt draws the legend again.
TEST_F(ProfileGridTest, ProtocolPromptAndLegend) {
  test::WriteFile("12.HST", std::string(61, 'x') + "\r\n");
  for (std::string other : {"foo.HST", "1.HST", "1.5.HST", "1000.HST"})
    test::WriteFile(other, std::string(61, 'y') + "\r\n");
  h.keys.Type({Ext(keys::kF1)});
  for (std::string answer : {"0", "@:foo", "1.5", "1e3", "13"}) Field(answer);
  Field("12");
  ASSERT_FALSE(Run(view));
  EXPECT_EQ(app().SampleProfile, std::string(61, 'x'));
  EXPECT_EQ(h.Row(25), "");

  h.keys.Type({Ext(keys::kF1)});
  EscField();
  ASSERT_FALSE(Run(view));
  EXPECT_EQ(h.Row(25).substr(0, 12), "  + Positive");
}

// An error shown on row 25 (an empty protocol file) scrolls the screen
// with its line end; after its key the screen is as it was, frame and all,
// also when the whole screen scrolls (as it does after a report).
TEST_F(ProfileGridTest, AnErrorOnTheStatusLinePutsTheScreenBackAfterItsKey) {
  for (int bottom : {24, 25}) {
    SCOPED_TRACE("scrolling area 1-" + std::to_string(bottom));
    h.Fresh();
    for (int t = 1; t <= 61; ++t) app().tests.entries[t] = TestName(t);
    app().tests.test_count = 61;
    app().SampleProfile = std::string(kProfileLength, ' ');
    test::WriteFile("13.HST", "");
    h.console.SetScrollArea(1, bottom);
    h.console.DrawWindow(3, 57, 18, 18, 12, 1);
    const std::string frame_top = h.RowBytes(3), frame_bottom = h.RowBytes(22);
    bool scrolled = false;
    h.keys.Type({Ext(keys::kF1)});
    Field("13");
    h.keys.Type({"z"});  // answers the error
    h.keys.on_wait = [&] { scrolled = scrolled || h.RowBytes(3) != frame_top; };
    h.keys.Type({"\r"});
    ASSERT_TRUE(Run(view));
    h.keys.on_wait = nullptr;
    EXPECT_EQ(app().errors.shown_count, 1);
    EXPECT_TRUE(scrolled);  // while the message waited
    EXPECT_EQ(h.RowBytes(3), frame_top);
    EXPECT_EQ(h.RowBytes(22), frame_bottom);
  }
}

}  // namespace
}  // namespace vemko
