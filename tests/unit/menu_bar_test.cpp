// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up and the menu bar: the desktop, the pull-downs, the ring of
// Left and Right, Esc, the hot keys, dispatch, the About tick and the way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "shell/menu_bar.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;
using test::ScriptEnded;

// The numbers are the PC's extended key codes, which for Alt with a letter are the scan code of
// the letter's key. That is why they do not follow the alphabet.
const std::string kAltE = Ext(18), kAltU = Ext(22), kAltI = Ext(23), kAltD = Ext(32);
const std::string kAltH = Ext(35), kAltX = Ext(45);
const std::string kLeft = Ext(75), kRight = Ext(77), kDown = Ext(80);

// Runs the start-up over the keys until they run out.
void RunUntilKeysEnd(Harness& h, std::vector<std::string> keys) {
  // The keys are replaced, not added to, so a test that queued some with Type loses them here.
  // RunStartup does not return by itself: ScriptEnded comes at the wait that finds no key, and the
  // screen then shows the state after the last one. An ExitRequest or RestartRequest instead fails
  // the test.
  h.keys.keys.assign(keys.begin(), keys.end());
  EXPECT_THROW(RunStartup(*h.app), ScriptEnded);
}

// The pull-down on the screen, by the frame corner under its title.
std::string OpenMenu(const Harness& h) {
  struct {
    // The column of the frame's upper left corner in row 2; the byte 0xC9 is the double corner in
    // the PC's character set.
    int column;
    const char* name;
  } menus[] = {{6, "Encyclopedia"}, {27, "Utility"}, {41, "Identification"}, {60, "eXit"}};
  // Names are appended, so two menus left open together give a joined text that matches no
  // expected one.
  std::string open;
  for (const auto& m : menus)
    if (h.console.screen().at(2, m.column).ch == 0xC9) open += m.name;
  // The system item has no frame to look for. It is open when its cell in the bar has its colours
  // swapped, 0x47 instead of the 0x74 it has on the plain desktop.
  if (h.Attr(1, 2) == 0x47) open += "system";
  return open.empty() ? "none" : open;
}

int ErrorSignals(const Harness& h) {
  int n = 0;
  for (const auto& e : h.sink.events) n += e.frequency == 1400;
  // One error signal is five tones of 1400 Hz, so the count of tones is divided by five: ten tones
  // are two signals.
  return n / 5;
}

TEST(MenuBar, Desktop) {
  Harness h;
  RunUntilKeysEnd(h, {});
  EXPECT_EQ(h.Row(1),
            " ≡    Encyclopedia         Utility       Identification     eXit to DOS");
  // Red hot letters and black titles; the other blanks stay blue on grey.
  struct Span {
    int from, to;
    // The background is grey (7) in each span; the low digit is 4 for red, 0 for black and 1 for
    // blue. The spans cover columns 1 to 80 without a gap.
    uint8_t attr;
  } spans[] = {{1, 1, 0x71},   {2, 2, 0x74},   {3, 6, 0x71},   {7, 7, 0x74},   {8, 21, 0x70},
               {22, 27, 0x71}, {28, 28, 0x74}, {29, 34, 0x70}, {35, 41, 0x71}, {42, 42, 0x74},
               {43, 55, 0x70}, {56, 60, 0x71}, {61, 61, 0x70}, {62, 62, 0x74}, {63, 71, 0x70},
               {72, 80, 0x71}};
  for (const auto& sp : spans)
    for (int c = sp.from; c <= sp.to; ++c) EXPECT_EQ(h.Attr(1, c), sp.attr) << c;
  for (int r = 2; r <= 24; ++r) {
    EXPECT_EQ(h.RowBytes(r), std::string(80, '\xB0')) << r;
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(h.Attr(r, c), 0x71) << r << "," << c;
  }
  // Row 25 is not part of the shaded desktop: it is blank, in the desktop's colours, and free for
  // messages.
  EXPECT_EQ(h.RowBytes(25), std::string(80, ' '));
  EXPECT_EQ(h.Attr(25, 1), 0x71);
  EXPECT_FALSE(h.console.cursor_visible());
  EXPECT_EQ(h.app->BarPosition, 0);
}

TEST(MenuBar, PullDownsHangBelowTheirTitles) {
  struct Case {
    std::string key;
    std::vector<std::string> rows;  // rows 2 on
  } cases[] = {
      {kAltE,
       {"░░░░░╔══════════╗░░░", "░░░░░║ Read     ║░░░", "░░░░░║ Edit     ║░░░",
        "░░░░░╚══════════╝░░░", "░░░░░░░░░░░░░░░░░░░"}},
      {kAltU,
       {"░░░░░░░░░░░░░░░░░░░░░░░░░░╔═════════════════╗░░░",
        "░░░░░░░░░░░░░░░░░░░░░░░░░░║ Add new one     ║░░░",
        "░░░░░░░░░░░░░░░░░░░░░░░░░░║ Change old one  ║░░░",
        "░░░░░░░░░░░░░░░░░░░░░░░░░░╚═════════════════╝░░░"}},
      {kAltI,
       {"░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░╔══════════╗░░░",
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░║ Bacteria ║░░░",
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░╚══════════╝░░░"}},
      {kAltD,
       {"░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░╔════════════╗░░░░░░░",
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░║ End program║░░░░░░░",
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░╚════════════╝░░░░░░░"}},
  };
  for (const auto& c : cases) {
    Harness h;
    RunUntilKeysEnd(h, {c.key});
    // Index 0 is screen row 2, right below the bar. The expected texts give only the left part of
    // a row, so the row is cut to the same number of bytes; the comparison starts at column 1,
    // where both count the bytes of the frame and shade characters alike.
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(h.Row(2 + static_cast<int>(i)).substr(0, c.rows[i].size()), c.rows[i]) << i;
    EXPECT_EQ(h.app->BarPosition, 0);  // the hot keys leave it
  }
}

// The positions run 0 for the system item, 1 to 4 for the four pull-downs and 5 for an empty
// place, and then back to 0. Left at the start goes from 0 to 5, sounds the error signal and opens
// nothing; a second Left reaches 4 and opens eXit.
TEST(MenuBar, RingEscAndHotKeys) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::string open;
    // Kept apart from the open menu because hot keys do not move it: Alt-D opens eXit and leaves
    // 0. Left, Right and Esc start from the menu that is open, so Alt-U and then Left gives
    // Encyclopedia and position 1.
    int bar_position;
    int error_signals;
  } cases[] = {
      {"right after the start", {kRight}, "Encyclopedia", 1, 0},
      {"left after the start", {kLeft}, "none", 5, 1},
      {"left twice", {kLeft, kLeft}, "eXit", 4, 1},
      {"utility then left", {kAltU, kLeft}, "Encyclopedia", 1, 0},
      {"the ring to the right", {kRight, kRight, kRight, kRight}, "eXit", 4, 0},
      {"right off eXit", {kAltD, kRight}, "none", 5, 1},
      {"past the empty position", {kAltD, kRight, kRight}, "system", 0, 1},
      {"left from encyclopedia", {kAltE, kLeft}, "system", 0, 0},
      {"identification to both sides", {kAltI, kLeft, kRight, kRight}, "eXit", 4, 0},
      {"esc in a pull-down", {kAltU, "\x1b"}, "eXit", 4, 0},
      {"esc in eXit stays", {kAltD, "\x1b", "\x1b"}, "eXit", 0, 0},
      {"system item esc", {" ", "\x1b"}, "eXit", 4, 0},
      {"system item left", {" ", kLeft}, "none", 5, 1},
      {"system item right", {" ", kRight}, "Encyclopedia", 1, 0},
      {"system item ignores others", {" ", "a", kAltE, Ext(72)}, "system", 0, 0},
      {"alt h", {kAltH, kAltH}, "none", 0, 2},
      {"esc enter and letters do nothing", {"\x1b", "\r", "e", Ext(72)}, "none", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    RunUntilKeysEnd(h, c.keys);
    EXPECT_EQ(OpenMenu(h), c.open);
    EXPECT_EQ(h.app->BarPosition, c.bar_position);
    EXPECT_EQ(ErrorSignals(h), c.error_signals);
    // Together with the count above this shows that no signal was cut short and that nothing else
    // sounded, since the count by itself drops a remainder.
    EXPECT_EQ(h.sink.events.size(), 5u * c.error_signals);
  }
}

TEST(MenuBar, WaysOut) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
  } cases[] = {
      {"alt x in the bar", {kAltX}},
      {"alt x in a pull-down", {kAltU, kDown, kAltX}},
      {"end program", {kAltD, "\r"}},
      {"end program by its letter", {kAltD, "e"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.keys.keys.assign(c.keys.begin(), c.keys.end());
    // RunUntilKeysEnd cannot be used here, because it expects the keys to run out. Here the last
    // key must end the program with ExitRequest before another key is asked for.
    EXPECT_THROW(RunStartup(*h.app), ExitRequest);
    for (int r = 1; r <= 25; ++r) {
      ASSERT_EQ(h.Row(r), "") << r;
      // 0x07 is light grey on black, the usual DOS colours, so the desktop's own colours must be
      // gone too. One cell, the last of the row, stands for the row.
      ASSERT_EQ(h.Attr(r, 80), 0x07) << r;
    }
  }
}

TEST(MenuBar, EncyclopediaItemsSetTheMode) {
  struct Case {
    std::string key;
    // Read sets 1 and Edit sets 0. Enter takes Read, the item that is marked first, and a letter
    // works in either case.
    int mode;
  } cases[] = {{"r", 1}, {"\r", 1}, {"E", 0}};
  for (const auto& c : cases) {
    Harness h;
    // 7 is neither of the two modes, so the 0 expected from Edit must really have been written and
    // cannot be what was there before.
    h.app->EncyclopediaMode = 7;
    RunUntilKeysEnd(h, {kAltE, c.key});
    EXPECT_EQ(h.app->EncyclopediaMode, c.mode);
  }
}

TEST(MenuBar, SystemItemTicksShowsAboutAndRestarts) {
  // Down opens the About screen from the system item just as Enter does, so the whole course is
  // run with both.
  for (const std::string& key : {std::string("\r"), kDown}) {
    Harness h;
    test::WriteFile("index", "1\r\n Alpha\r\n");
    h.persistent.ModeByte = 5;
    // The About screen empties the keyboard before each of its keys.
    h.keys.Type({" ", key});
    for (const char* k : {"n", "n", "x"}) {
      // The barrier keeps the next key back until the keyboard has been emptied; typed without it,
      // the key would be thrown away and the script would run out early.
      h.keys.Barrier();
      h.keys.Type({k});
    }
    EXPECT_THROW(RunStartup(*h.app), RestartRequest);
    ASSERT_FALSE(h.sink.events.empty());
    // The first sound is a 400 Hz tone lasting one tick of the PC's timer, which runs at about
    // 18.2 ticks a second, so some 55 ms.
    EXPECT_EQ(h.sink.events.front(), (ToneEvent{400, 1 / 18.2, 0}));
    EXPECT_TRUE(h.keys.keys.empty());
    // After the restart: the desktop again, no menu open, position 0.
    h.Fresh();
    RunUntilKeysEnd(h, {});
    EXPECT_EQ(h.console.screen().rows(), 25);
    EXPECT_EQ(OpenMenu(h), "none");
    EXPECT_EQ(h.Row(1).substr(0, 4), " ≡");
    EXPECT_EQ(h.app->BarPosition, 0);
    EXPECT_EQ(h.persistent.ModeByte, 5);
  }
}

TEST(MenuBar, RestartLeavesOnlyTheModeByteAndTheTuneSettings) {
  Harness h;
  // Each value set from here on differs from what a start-up leaves, so one that was not reset
  // would show below: 30 rows must become 25 again, and the scroll area's end must go from 25 back
  // to 24.
  h.app->errors.ErrorExpected = true;
  h.app->BarPosition = 3;
  h.app->EncyclopediaMode = 1;
  h.persistent.ModeByte = 1;
  h.console.PlayTune("t180 l20 o1");
  h.console.SetScrollArea(1, 25);
  h.console.SetScreenRows(30);
  h.Fresh();
  RunUntilKeysEnd(h, {});
  EXPECT_FALSE(h.app->errors.ErrorExpected);
  EXPECT_EQ(h.app->BarPosition, 0);
  EXPECT_EQ(h.app->EncyclopediaMode, 0);
  EXPECT_EQ(h.persistent.ModeByte, 1);
  // Tempo 180, length 20 and octave 1 from the tune played before the restart: these settings
  // stay, as ModeByte does.
  EXPECT_EQ(h.console.tune_settings(), (TuneSettings{180, 20, 1}));
  EXPECT_EQ(h.console.screen().rows(), 25);
  EXPECT_EQ(h.console.scroll_bottom(), 24);
  EXPECT_EQ(h.RowBytes(25), std::string(80, ' '));
  EXPECT_EQ(OpenMenu(h), "none");
}

// The screens at each key wait of a start-up over `keys`: rows 1 to 24
// cell for cell, and the cursor.
struct Waits {
  std::vector<std::string> rows;  // per wait: every cell of rows 1-24
  std::vector<std::string> row25;
};
Waits StartUpWaits(const std::string& notice, bool count, std::vector<std::string> keys) {
  Harness h;
  test::WriteFile("index", " 1 \r\n A\r\n 2 \r\n B\r\n 3 \r\n C\r\n");
  // The count finds two without a profile where it is asked to.
  test::WriteFile("bak.bak", " 1 \r\n" + std::string(61, 'x') + "\r\n" + (count ? "" : " 2 \r\n x\r\n 3 \r\n x\r\n"));
  h.persistent.notice = notice;
  // The count is asked for in each run, the plain one included. What makes the difference is
  // bak.bak: with profiles for records 1 to 3 the count finds nothing missing and writes no line.
  h.persistent.count_without_profile = true;
  Waits waits;
  // Called at each wait for a key, also at the last one, which finds none and ends the script. A
  // script of three keys therefore gives four snapshots.
  h.keys.on_wait = [&] {
    std::string cells;
    const Screen& s = h.console.screen();
    for (int r = 1; r <= 24; ++r)
      for (int c = 1; c <= 80; ++c) cells += {static_cast<char>(s.at(r, c).ch), static_cast<char>(s.at(r, c).attr)};
    // The cursor goes into the same text as the cells, so a line on row 25 that moved it is found
    // by the one comparison, even if no cell changed.
    cells += std::to_string(h.console.raw_row()) + "," + std::to_string(h.console.CurrentColumn()) +
             (h.console.past_end() ? " past the end" : "");
    waits.rows.push_back(cells);
    // Kept apart because this is the one row that may differ between the runs.
    waits.row25.push_back(h.Row(25));
  };
  RunUntilKeysEnd(h, std::move(keys));
  return waits;
}

// A line on row 25 at the start (what the start finished, no sound, the
// bacteria without a profile) stays alone there: the keys after it leave
// every other cell and the cursor as they do without it.
TEST(MenuBar, StartNoticeLeavesTheRestOfTheScreenAsItWas) {
  const std::vector<std::vector<std::string>> scripts = {
      {kAltE, "\x1b", "\x1b"}, {kRight, kRight, kLeft}, {kAltU}, {kAltI, "\x1b"}, {kAltH, kAltD}, {" "},
  };
  struct Case {
    std::string notice;
    bool count;
    // Row 25 at the first wait. Where there is both a notice and a count, the count's line is the
    // one left standing. The 80 letters fill the row to its last column, where writing could most
    // easily push the cursor on or scroll the screen.
    std::string row25;
  } cases[] = {
      {"An addition that was cut short was finished.", false, "An addition that was cut short was finished."},
      {"", true, "bak.bak: no profile for 2 of the 3 bacteria in index; they show no values"},
      {"No sound: the ALSA library libasound.so.2 is not installed", true,
       "bak.bak: no profile for 2 of the 3 bacteria in index; they show no values"},
      {std::string(80, 'w'), false, std::string(80, 'w')},
  };
  for (const auto& keys : scripts) {
    // The run to compare with: no notice and no missing profile, so its row 25 is empty at the
    // first wait.
    const Waits plain = StartUpWaits("", false, keys);
    ASSERT_EQ(plain.rows.size(), keys.size() + 1);
    EXPECT_EQ(plain.row25.front(), "");
    for (const Case& c : cases) {
      const Waits told = StartUpWaits(c.notice, c.count, keys);
      const std::string what = c.notice + (c.count ? " + the count" : "") + ", key " +
                               std::to_string(keys.size());
      // An ASSERT, because the loop below indexes both lists by the same wait.
      ASSERT_EQ(told.rows.size(), plain.rows.size()) << what;
      for (size_t w = 0; w < plain.rows.size(); ++w) EXPECT_EQ(told.rows[w], plain.rows[w]) << what << ": wait " << w;
      // Only the first wait is compared; what later keys do to row 25 is left open here.
      EXPECT_EQ(told.row25.front(), c.row25) << what;
    }
  }
}

// The count of bacteria without a profile comes after the first frame: the
// menu bar is up before it, with the line of less weight, which the
// count's line then replaces.
TEST(MenuBar, BacteriaWithoutAProfileAreCountedAfterTheFirstFrame) {
  Harness h;
  test::WriteFile("index", " 1 \r\n A\r\n 2 \r\n B\r\n");
  test::WriteFile("bak.bak", " 1 \r\n" + std::string(61, 'x') + "\r\n");
  h.persistent.notice = "No sound: none here";
  h.persistent.count_without_profile = true;
  std::vector<std::string> frames;
  // Each presented frame is recorded, not just the screen at a key wait. By the time a key is
  // asked for, the first line has already been replaced and could no longer be seen.
  h.display.on_present = [&](const Screen& s) {
    auto trimmed = [&](int r) {
      std::string text = s.RowText(r);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return text;
    };
    frames.push_back(trimmed(1) + "|" + trimmed(25));
  };
  RunUntilKeysEnd(h, {});
  // At least two frames are needed: one with the bar and the notice, and a later one with the
  // count's line in its place.
  ASSERT_GE(frames.size(), 2u);
  const std::string bar = " ≡    Encyclopedia         Utility       Identification     eXit to DOS";
  EXPECT_EQ(frames.front(), bar + "|No sound: none here");
  EXPECT_EQ(frames.back(), bar + "|bak.bak: no profile for 1 of the 2 bacteria in index; they show no values");
  // Once a run: a restart counts no more.
  EXPECT_FALSE(h.persistent.count_without_profile);
  // The old frames are dropped so that the last one is sure to come from the second start-up.
  frames.clear();
  h.Fresh();
  RunUntilKeysEnd(h, {});
  // Nothing follows the bar in the joined text, so row 25 is empty: neither the notice nor the
  // count's line comes back after a restart.
  EXPECT_EQ(frames.back(), bar + "|");
}

}  // namespace
}  // namespace vemko
