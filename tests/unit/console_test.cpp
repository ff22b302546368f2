// SPDX-License-Identifier: GPL-3.0-or-later
// The text screen: colours, the cursor past column 80, the scrolling area,
// framed windows, rectangle scrolls and the screen save file.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/console.h"
#include "fake_platform.h"
#include "system/files.h"

namespace vemko {
namespace {

using test::NullDisplay;
using test::ReadFile;
using test::RecordingSink;
using test::ScriptedKeys;
using test::TempDataDir;
using test::WriteFile;

// The same byte fills the desktop and the window shadows, so only the attribute tells them apart:
// 0x71 for desktop, 0x07 for shadow.
constexpr uint8_t kPattern = 0xB0;

// Each test gets a new Console with an empty error list. Error codes are collected in the order
// they are raised, and tests compare the whole list, so an extra, missing or misplaced error fails
// them.
class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() : con(display, keys, sink) {
    con.SetErrorReporter([this](int code) { raised.push_back(code); });
  }
  // Rows 1-24 the desktop pattern, row 25 blank, all blue on light grey.
  void Desktop() {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) con.screen().at(r, c) = Cell{r == 25 ? uint8_t(' ') : kPattern, 0x71};
  }
  // Row r filled with one character so that a scroll shows where it went.
  void Mark(int r, char ch) {
    for (int c = 1; c <= 80; ++c) con.screen().at(r, c) = Cell{uint8_t(ch), 0x07};
  }
  char At(int r, int c) const { return static_cast<char>(con.screen().at(r, c).ch); }

  // The three devices stand before con because members are built in declaration order and con's
  // constructor takes them. The list of errors may follow con, since the reporter that fills it is
  // set in the constructor's body, when every member exists.
  NullDisplay display;
  ScriptedKeys keys;
  RecordingSink sink;
  Console con;
  std::vector<int> raised;
};

TEST_F(ConsoleTest, ColourRulesAndRefusal) {
  // The attribute is the background's low three bits shifted left by four, plus the foreground's
  // low four bits, plus 0x80 when the foreground is 16 or more. So background 10 counts as 2 and
  // gives 0x20, and 17 on 0 gives 0x80 + 1 = 0x81.
  struct Case {
    int fg, bg;
    uint8_t attr;
  } cases[] = {
      {1, 7, 0x71}, {1, 15, 0x71}, {0, 10, 0x20}, {7, 0, 0x07},
      {15, 8, 0x0F}, {17, 0, 0x81}, {31, 15, 0xFF}, {16, 4, 0xC0},
  };
  for (const auto& c : cases) {
    con.SetColor(c.fg, c.bg);
    con.Locate(1, 1);
    con.PrintText("x");
    EXPECT_EQ(con.screen().at(1, 1).attr, c.attr) << c.fg << "," << c.bg;
  }
  EXPECT_TRUE(raised.empty());

  // Foregrounds 0-31 and backgrounds 0-15 are taken; anything else raises 5. A refused pair
  // changes neither colour: {0, 16} has a valid foreground, yet the foreground stays 4.
  con.SetColor(4, 2);
  struct Bad {
    int fg, bg;
  } bad[] = {{32, 0}, {-1, 0}, {0, 16}, {0, -1}};
  for (const auto& b : bad) con.SetColor(b.fg, b.bg);
  EXPECT_EQ(raised, std::vector<int>(4, 5));
  EXPECT_EQ(con.foreground(), 4);
  EXPECT_EQ(con.background(), 2);

  con.SetColor(std::nullopt, 3);  // an omitted colour stays
  EXPECT_EQ(con.foreground(), 4);
  con.SetColor(9);
  EXPECT_EQ(con.background(), 3);
}

TEST_F(ConsoleTest, FullRowOnRow24ScrollsOnlyWithTheNextCharacter) {
  Mark(1, 'a');
  Mark(2, 'b');
  con.Locate(24, 1);
  con.PrintText(std::string(80, 'x'));
  EXPECT_EQ(At(1, 1), 'a');
  EXPECT_EQ(At(24, 80), 'x');
  EXPECT_EQ(con.CurrentColumn(), 1);  // past the end reads 1
  // The move to a new line left pending by the 80th character happens now: rows 1-24 go up one,
  // the x row lands on 23, and row 24 is blanked before the y is written.
  con.PrintText("y");
  EXPECT_EQ(At(1, 1), 'b');
  EXPECT_EQ(At(23, 80), 'x');
  EXPECT_EQ(At(24, 1), 'y');
  EXPECT_EQ(At(24, 2), ' ');
  EXPECT_EQ(con.CurrentRow(), 24);
  EXPECT_EQ(con.CurrentColumn(), 2);
}

TEST_F(ConsoleTest, LineEndAfterFullRowMovesOneRow) {
  con.Locate(3, 1);
  // The line end uses up the pending move instead of adding to it; otherwise the cursor would
  // stand on row 5.
  con.PrintText(std::string(80, 'x'), true);
  EXPECT_EQ(con.CurrentRow(), 4);
  EXPECT_EQ(con.CurrentColumn(), 1);
  // Asking for the row settles the pending move.
  con.Locate(5, 1);
  con.PrintText(std::string(80, 'x'));
  // Reading the row carries out the move from row 5 to 6, and the next character must not move
  // again, so z lands at the start of row 6.
  EXPECT_EQ(con.CurrentRow(), 6);
  con.PrintText("z");
  EXPECT_EQ(At(6, 1), 'z');
}

TEST_F(ConsoleTest, StatusLineNeverScrollsAndLineEndThereScrollsRows1To24) {
  Mark(1, 'a');
  Mark(2, 'b');
  con.Locate(25, 1);
  con.PrintText("status", true);
  EXPECT_EQ(con.screen().RowBytes(25).substr(0, 6), "status");
  EXPECT_EQ(At(1, 1), 'b');
  // Row 25 lies outside the default scrolling area, so a line end there scrolls the rows above it
  // and leaves the cursor on the area's last row.
  EXPECT_EQ(con.CurrentRow(), 24);
}

TEST_F(ConsoleTest, ScrollAreaToRow25ScrollsTheStatusLineToo) {
  con.SetColor(7, 1);
  Mark(1, 'a');
  Mark(2, 'b');
  con.SetScrollArea(1, 25);
  con.Locate(25, 1);
  con.PrintText("last", true);
  EXPECT_EQ(At(1, 1), 'b');
  EXPECT_EQ(con.screen().RowBytes(24).substr(0, 4), "last");
  EXPECT_EQ(con.screen().RowBytes(25), std::string(80, ' '));
  EXPECT_EQ(con.screen().at(25, 1).attr, 0x17);  // the new row in the current colours
  EXPECT_EQ(con.CurrentRow(), 25);
}

TEST_F(ConsoleTest, ClearScreenBlanksRow25AndHomesTheCursor) {
  Desktop();
  con.SetColor(14, 4);
  con.Locate(25, 40);
  con.PrintText("msg");
  con.ClearScreen();
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(con.screen().RowBytes(r), std::string(80, ' ')) << r;
    // 0x4E is background 4 and foreground 14: clearing uses the current colours, on the status
    // line as well.
    EXPECT_EQ(con.screen().at(r, 80).attr, 0x4E) << r;
  }
  EXPECT_EQ(con.CurrentRow(), 1);
  EXPECT_EQ(con.CurrentColumn(), 1);
}

// The window as its result is described: frame, inner area and shadow.
Screen Windowed(Screen s, int row, int column, int width, int height, uint8_t attr) {
  auto put = [&](int r, int c, uint8_t ch, uint8_t a) { s.at(r, c) = Cell{ch, a}; };
  // The frame is four columns wider and two rows higher than the given size: column 6 with width 8
  // ends at column 17.
  const int right = column + width + 3;
  for (int r = row; r <= row + height + 1; ++r) {
    for (int c = column; c <= right; ++c) {
      uint8_t ch = ' ';
      bool top = r == row, bottom = r == row + height + 1;
      bool side = c == column || c == right;
      // The 0 is only a placeholder for corners; the four lines below replace it with the right
      // corner piece.
      if (top || bottom) ch = side ? 0 : 0xCD;
      else if (side) ch = 0xBA;
      if (top && c == column) ch = 0xC9;
      if (top && c == right) ch = 0xBB;
      if (bottom && c == column) ch = 0xC8;
      if (bottom && c == right) ch = 0xBC;
      put(r, c, ch, attr);
    }
  }
  // The shadow is one column wide on the right and one row high below. It starts one row under the
  // top edge and two columns in from the left edge.
  for (int r = row + 1; r <= row + height + 1; ++r) put(r, right + 1, kPattern, 0x07);
  for (int c = column + 2; c <= right + 1; ++c) put(row + height + 2, c, kPattern, 0x07);
  return s;
}

TEST_F(ConsoleTest, DrawWindowShowsFrameShadowAndKeepsTheCursor) {
  struct Case {
    int row, column, width, height, colour;
  } cases[] = {{2, 6, 8, 2, 5}, {2, 41, 8, 1, 9}, {10, 20, 30, 5, 0}};
  for (const auto& w : cases) {
    SCOPED_TRACE(w.column);
    Desktop();
    con.Locate(20, 33);
    Screen before = con.screen();
    con.DrawWindow(w.row, w.column, w.width, w.height, w.colour, 1);
    Screen want = Windowed(before, w.row, w.column, w.width, w.height,
                           static_cast<uint8_t>(0x70 | w.colour));
    // The whole screens are compared, so a stray change outside the frame and its shadow fails
    // too.
    EXPECT_EQ(con.screen().Dump(), want.Dump());
    EXPECT_EQ(con.raw_row(), 20);
    EXPECT_EQ(con.CurrentColumn(), 33);
    // Drawing leaves the window's colour on 7 as the current one, so text printed next matches the
    // frame. Removing it sets 1 on 7, the desktop's colours.
    EXPECT_EQ(con.foreground(), w.colour);
    EXPECT_EQ(con.background(), 7);

    con.DrawWindow(w.row, w.column, w.width, w.height, w.colour, 0);
    EXPECT_EQ(con.screen().Dump(), before.Dump());
    EXPECT_EQ(con.foreground(), 1);
    EXPECT_EQ(con.background(), 7);
    EXPECT_EQ(con.raw_row(), 20);
  }
}

TEST_F(ConsoleTest, SmallWindowCornersAndRemovalOverOtherWindows) {
  Desktop();
  con.DrawWindow(2, 6, 8, 2, 5, 1);
  // Frame rows 2-5, columns 6-17; right shadow column 18 rows 3-5; bottom
  // shadow row 6, columns 8-18; no shadow beside the top row.
  EXPECT_EQ(con.screen().at(2, 6).ch, 0xC9);
  EXPECT_EQ(con.screen().at(2, 17).ch, 0xBB);
  EXPECT_EQ(con.screen().at(5, 17).ch, 0xBC);
  EXPECT_EQ(con.screen().at(2, 18), (Cell{kPattern, 0x71}));
  EXPECT_EQ(con.screen().at(3, 18), (Cell{kPattern, 0x07}));
  EXPECT_EQ(con.screen().at(6, 7), (Cell{kPattern, 0x71}));
  EXPECT_EQ(con.screen().at(6, 8), (Cell{kPattern, 0x07}));
  EXPECT_EQ(con.screen().at(6, 19), (Cell{kPattern, 0x71}));
  // A second window over the first, then the first removed: its whole
  // area is pattern again, the part of the second outside it stays.
  con.DrawWindow(4, 12, 10, 3, 12, 1);
  con.DrawWindow(2, 6, 8, 2, 5, 0);
  for (int r = 2; r <= 6; ++r)
    for (int c = 6; c <= 18; ++c) EXPECT_EQ(con.screen().at(r, c), (Cell{kPattern, 0x71})) << r << "," << c;
  // The second window's frame spans rows 4-8. Row 7 lies below the first window's shadow on row 6,
  // so its left edge survives the removal.
  EXPECT_EQ(con.screen().at(7, 12).ch, 0xBA);
  // Height 1: one inner row, the bottom shadow on row + 3.
  Desktop();
  con.DrawWindow(2, 60, 10, 1, 4, 1);
  EXPECT_EQ(con.screen().at(3, 60).ch, 0xBA);
  EXPECT_EQ(con.screen().at(4, 60).ch, 0xC8);
  EXPECT_EQ(con.screen().at(5, 62), (Cell{kPattern, 0x07}));
  EXPECT_TRUE(raised.empty());
}

TEST_F(ConsoleTest, ScrollRegionMovesOnlyTheRectangle) {
  auto fill = [&] {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        con.screen().at(r, c) = Cell{static_cast<uint8_t>('A' + r), 0x1F};
  };
  struct Case {
    bool up;
  } cases[] = {{true}, {false}};
  for (const auto& k : cases) {
    fill();
    con.SetColor(3, 5);
    con.Locate(10, 10);
    // The rectangle is given as top, left, bottom, right, counted from 0: 3, 16, 20, 52 means rows
    // 4-21 and columns 17-53 as at() counts them.
    if (k.up)
      con.ScrollRegionUp(3, 16, 20, 52);
    else
      con.ScrollRegionDown(3, 16, 20, 52);
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        bool inside = r >= 4 && r <= 21 && c >= 17 && c <= 53;
        Cell want{static_cast<uint8_t>('A' + r), 0x1F};
        // Each row's character encodes its number, so a moved cell tells where it came from:
        // scrolling up, row 4 shows 'A' + 5. The vacated row becomes spaces with attribute 0, not
        // the current 0x53.
        if (inside) {
          int from = k.up ? r + 1 : r - 1;
          if ((k.up && r == 21) || (!k.up && r == 4))
            want = Cell{' ', 0};
          else
            want.ch = static_cast<uint8_t>('A' + from);
        }
        ASSERT_EQ(con.screen().at(r, c), want) << (k.up ? "up " : "down ") << r << "," << c;
      }
    }
    EXPECT_EQ(con.raw_row(), 10);
    EXPECT_EQ(con.CurrentColumn(), 10);
    EXPECT_EQ(con.attribute(), 0x53);
  }
  EXPECT_TRUE(raised.empty());
  // Counted from 0, bottom row 25 would be a 26th row. The next call has its top, 5, below its
  // bottom, 4. Each raises 5.
  con.ScrollRegionUp(3, 57, 25, 76);  // past the last row
  con.ScrollRegionDown(5, 0, 4, 10);
  EXPECT_EQ(raised, (std::vector<int>{5, 5}));
}

TEST_F(ConsoleTest, ScreenFileIs4007BytesAndComesBack) {
  TempDataDir dir;
  // The products wrap at 256. As 7 and 13 are odd, the 2000 cells run through every byte value in
  // both halves, zero and control codes included.
  for (int i = 0; i < 2000; ++i)
    con.screen().cells()[i] = Cell{static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13)};
  con.Locate(7, 9);
  con.SetColor(2, 3);
  Screen saved = con.screen();
  con.SaveScreen();
  std::string file = ReadFile("scr.scr");
  // Seven header bytes and 2000 cells of two bytes each. The header's last two bytes hold the 4000
  // with the low byte first: 0xA0, 0x0F.
  ASSERT_EQ(file.size(), 4007u);
  EXPECT_EQ(file.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));
  EXPECT_EQ(file[7], '\0');               // cell (1,1): character
  EXPECT_EQ(file[8], '\0');               // attribute
  EXPECT_EQ(file[9], '\x07');             // cell (1,2)
  EXPECT_EQ(file[10], '\x0D');

  con.ClearScreen();
  con.RestoreScreen();
  EXPECT_EQ(con.screen(), saved);
  EXPECT_TRUE(test::FileExists("scr.scr"));  // the callers delete it
  EXPECT_TRUE(raised.empty());

  // The byte count comes from the header: 2 bytes restore one cell.
  con.ClearScreen();
  // The explicit length of 11 is needed because the literal holds NUL bytes. The header's count is
  // 2, so Q and its attribute are restored and the two R bytes are ignored.
  WriteFile("scr.scr", std::string("\x00\x00\x00\x00\x00\x02\x00" "Q\x4F" "RR", 11));
  con.RestoreScreen();
  EXPECT_EQ(con.screen().at(1, 1), (Cell{'Q', 0x4F}));
  EXPECT_EQ(con.screen().at(1, 2).ch, ' ');
  EXPECT_TRUE(raised.empty());
}

TEST_F(ConsoleTest, ScreenFileFailures) {
  TempDataDir dir;
  con.RestoreScreen();
  WriteFile("scr.scr", "\xFD\x00");
  con.RestoreScreen();
  // 53 is for the absent file, 54 for the one that ends inside its header.
  EXPECT_EQ(raised, (std::vector<int>{53, 54}));
}

TEST_F(ConsoleTest, LocateOffTheScreenIsRefused) {
  con.Locate(7, 9, CursorState::kBlock);
  struct Case {
    int row, column;
  } cases[] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}};
  // Each refused call also asks for a hidden cursor. The cursor stays visible, so a refusal must
  // come before any part of the request is applied.
  for (const auto& c : cases) con.Locate(c.row, c.column, CursorState::kHidden);
  EXPECT_EQ(raised, std::vector<int>(4, 5));
  EXPECT_EQ(con.raw_row(), 7);
  EXPECT_EQ(con.CurrentColumn(), 9);
  EXPECT_TRUE(con.cursor_visible());
  con.Locate(25, 80, CursorState::kHidden);  // the status line's last cell is fine
  EXPECT_EQ(raised.size(), 4u);
  EXPECT_FALSE(con.cursor_visible());
}

TEST_F(ConsoleTest, ScreenFileOnAFullDiskIs61) {
  TempDataDir dir;
  test::WriteFile("scr.scr", "old");
  SetWriteFaults({.fail_at = 2, .fail_errno = ENOSPC});
  con.SaveScreen();
  // The fault is set through a free function, not on the Console, so it is cleared before the
  // checks. The earlier file must survive the failed save unchanged.
  SetWriteFaults({});
  EXPECT_EQ(raised, std::vector<int>{61});
  EXPECT_EQ(ReadFile("scr.scr"), "old");
}

TEST_F(ConsoleTest, NumbersInThePrintedForm) {
  con.Locate(1, 1);
  con.PrintNumber(80);
  con.PrintNumber(-2);
  con.PrintNumber(0.5, true);
  // A number prints with a space or minus sign in front and a space behind, and without the zero
  // before a decimal point: " 80 ", "-2 " and " .5 ".
  EXPECT_EQ(con.screen().RowBytes(1).substr(0, 11), " 80 -2  .5 ");
  EXPECT_EQ(con.CurrentRow(), 2);
}

TEST_F(ConsoleTest, ErrorSignalIsFiveTicksOf1400Hz) {
  con.ErrorSignal();
  ASSERT_EQ(sink.events.size(), 5u);
  for (const auto& e : sink.events) EXPECT_EQ(e, (ToneEvent{1400, 1 / 18.2, 0}));
  con.Beep();
  // The beep goes to the display's bell, not to the sound sink.
  EXPECT_EQ(display.bells, 1);
}

// With the sound off the cues that mean "refused" or "error" flash the
// screen, once each, instead of sounding; every other cue stays silent, and
// a tune's settings carry on to the next tune all the same.
TEST(ConsoleCues, RefusalsFlashWhenNothingSounds) {
  for (bool audible : {true, false}) {
    SCOPED_TRACE(audible);
    NullDisplay display;
    ScriptedKeys keys;
    RecordingSink sink;
    sink.audible = audible;
    // A new Console, display and sink for each pass, so that counts and tune settings do not carry
    // over from the audible pass to the silent one.
    Console con(display, keys, sink);
    con.PlayRefusal(800, 1);
    con.PlayRefusal(1000, 1);
    con.ErrorSignal();
    con.PlayErrorTune("t180 l20 ab");
    // Its tempo and length stay for the next tune.
    EXPECT_EQ(con.tune_settings().tempo, 180);
    EXPECT_EQ(con.tune_settings().length, 20);
    con.PlayTone(400, 1);  // not a refusal
    con.PlayTune("o0 l28 t180 a o4");
    // Four refusing calls make four flashes: the error signal flashes once although it sounds five
    // tones, and the error tune once for its two notes.
    EXPECT_EQ(display.flashes, audible ? 0 : 4);
    EXPECT_EQ(display.bells, 0);
    if (audible) {
      // In call order: one tone for each refusal, five for the error signal, two notes of the
      // error tune, the plain tone, and the single note of the last tune.
      ASSERT_EQ(sink.events.size(), 1u + 1 + 5 + 2 + 1 + 1);
      EXPECT_EQ(sink.events[0].frequency, 800);
      EXPECT_EQ(sink.events[1].frequency, 1000);
      EXPECT_EQ(sink.events[2].frequency, 1400);
    } else {
      // The sink gets only the cues that are not refusals.
      ASSERT_EQ(sink.events.size(), 2u);
      EXPECT_EQ(sink.events[0].frequency, 400);
    }
  }
}

}  // namespace
}  // namespace vemko
