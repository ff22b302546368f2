// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <time.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal_mono.h"
#include "platform/terminal_session.h"
#include "platform/terminal_viewport.h"
#include "system/codepage.h"

namespace vemko {
namespace {

// PC colour order to ANSI order.
constexpr std::array<int, 8> kAnsiOf = {0, 4, 2, 6, 1, 5, 3, 7};

// What a terminal shows: a tiny interpreter of the sequences the encoder
// may send (no autowrap, as the session sets it).
struct FakeTerminal {
  // The comparison takes in all five fields, so a right character in a wrong colour counts as a
  // wrong cell. The defaults are a blank with no colour or look set, which is what a fresh
  // terminal holds.
  struct Glyph {
    char32_t ch = U' ';
    long fg = -1, bg = -1;  // the colour as sent: rgb, palette index or ANSI code
    bool blink = false;
    int look = 0;  // bold 1, underline 2, reverse 8
    bool operator==(const Glyph&) const = default;
  };
  static constexpr int kRows = 25, kCols = 80;
  std::vector<Glyph> cells = std::vector<Glyph>(kRows * kCols);
  int row = 1, col = 1;
  bool cursor_visible = true;
  // The pen: copied into a glyph as it is written and kept between Feed calls, so a frame may rely
  // on colours an earlier one left set.
  long fg = -1, bg = -1;
  bool blink = false;
  int look = 0;
  int glyphs_written = 0;
  int column_moves = 0, row_moves = 0;  // CSI G and CSI d
  std::string unknown;  // sequences it does not know

  // Rows and columns count from 1: (1, 1) is index 0 and (25, 80) is 24 * 80 + 79 = 1999. Nothing
  // is checked here; callers stay within the range, and Escape clamps its moves for that reason.
  Glyph& at(int r, int c) { return cells[static_cast<size_t>((r - 1) * kCols + c - 1)]; }

  // The ASSERTs leave this method, not the test that called it, so the rest of the bytes goes
  // unread while the test runs on with a failure recorded.
  void Feed(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        i = Escape(bytes, i);
        continue;
      }
      char32_t cp = 0;
      int n = DecodeUtf8(std::string_view(bytes).substr(i), &cp);
      ASSERT_GT(n, 0) << "bad UTF-8 at " << i;
      ASSERT_GE(cp, 0x20u) << "control byte sent";
      i += static_cast<size_t>(n);
      at(row, col) = Glyph{cp, fg, bg, blink, look};
      ++glyphs_written;
      // After a glyph in column 80 the cursor stays there, and the next glyph would overwrite it.
      // An encoder that counted on wrapping to the next row would show up as wrong cells.
      if (col < kCols) ++col;
    }
  }

  // Takes the index of the ESC byte and returns the index just after the sequence. With a lone ESC
  // at the end that is one past the size, which the `<` in Feed's loop copes with.
  size_t Escape(const std::string& s, size_t i) {
    size_t start = i;
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      unknown += s.substr(start, 2);
      return i + 2;
    }
    i += 2;
    bool priv = i < s.size() && s[i] == '?';
    if (priv) ++i;
    std::vector<long> p;
    // -1 marks a parameter left out, to tell it from a written 0. "[;5H" gives {-1, 5}, thus row
    // 1, column 5; "[12G" builds 1, then 1 * 10 + 2 = 12.
    long value = -1;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
      if (s[i] == ';') {
        p.push_back(value);
        value = -1;
      } else {
        value = (value < 0 ? 0 : value * 10) + (s[i] - '0');
      }
      ++i;
    }
    // The last parameter has no semicolon after it, so it is pushed here. The list therefore has
    // at least one entry, and a bare "[m" arrives as {-1}.
    p.push_back(value);
    if (i >= s.size()) {
      unknown += s.substr(start);
      return i;
    }
    char final = s[i++];
    auto arg = [&](size_t k, long dflt) { return k < p.size() && p[k] >= 0 ? p[k] : dflt; };
    auto clamp = [](long v, int hi) { return static_cast<int>(v < 1 ? 1 : v > hi ? hi : v); };
    // Of the private modes the fake knows cursor visibility alone; anything else lands in
    // `unknown`, which ExpectShows requires to be empty.
    if (priv) {
      if (arg(0, 0) == 25 && (final == 'h' || final == 'l')) cursor_visible = final == 'h';
      else unknown += s.substr(start, i - start);
      return i;
    }
    switch (final) {
      case 'H': row = clamp(arg(0, 1), kRows); col = clamp(arg(1, 1), kCols); break;
      case 'A': row = clamp(row - arg(0, 1), kRows); break;
      case 'B': row = clamp(row + arg(0, 1), kRows); break;
      case 'C': col = clamp(col + arg(0, 1), kCols); break;
      case 'D': col = clamp(col - arg(0, 1), kCols); break;
      case 'G': col = clamp(arg(0, 1), kCols); ++column_moves; break;
      case 'd': row = clamp(arg(0, 1), kRows); ++row_moves; break;
      case 'J':
        // The cleared cells take the current background, so an encoder that clears has to set its
        // colours first. The cursor stays where it was.
        if (arg(0, 0) == 2) for (auto& g : cells) g = Glyph{U' ', fg, bg, false, 0};
        break;
      case 'm': Sgr(p); break;
      default: unknown += s.substr(start, i - start);
    }
    return i;
  }

  // Parameters apply from left to right, and 38 and 48 swallow the ones after them. {0, 38, 5, 12,
  // 48, 5, 1} resets, then sets foreground 1012 and background 1001; the 5 is not read as blink.
  void Sgr(const std::vector<long>& p) {
    for (size_t k = 0; k < p.size(); ++k) {
      // A left-out parameter counts as 0, so a bare "[m" resets the pen.
      long v = p[k] < 0 ? 0 : p[k];
      if (v == 0) {
        fg = bg = -1;
        blink = false;
        look = 0;
      } else if (v == 1 || v == 4 || v == 7) {
        // Looks add up until a 0 clears them: bold, then reverse, gives 1 | 8 = 9.
        look |= v == 1 ? 1 : v == 4 ? 2 : 8;
      } else if (v == 5) {
        blink = true;
      } else if (v == 25) {
        blink = false;
      } else if ((v == 38 || v == 48) && k + 1 < p.size()) {
        long colour = -1;
        if (p[k + 1] == 5 && k + 2 < p.size()) {
          // The 1000 keeps palette indexes apart from ANSI codes: index 44 becomes 1044, while a
          // plain SGR 44 is stored as 44. An encoder using the wrong kind of sequence is thus
          // caught.
          colour = 1000 + p[k + 2];
          k += 2;
        } else if (p[k + 1] == 2 && k + 4 < p.size()) {
          colour = p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
          k += 4;
        }
        (v == 38 ? fg : bg) = colour;
      } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
        fg = v;
      } else if (v >= 40 && v <= 47) {
        bg = v;
      } else {
        unknown += "SGR " + std::to_string(v) + " ";
      }
    }
  }
};

// The colour a terminal should be sent for a PC colour.
long Expected(ColorMode mode, int colour, bool background) {
  // For 16 colours, foreground 12 is 90 + kAnsiOf[4] = 91 and background 1 is 40 + kAnsiOf[1] =
  // 44. Backgrounds have three bits in the attribute, so they need no bright range. Mono expects
  // -1, meaning that no colour was sent at all.
  switch (mode) {
    case ColorMode::kDirect: return VgaRgb(colour);
    case ColorMode::k256: return 1000 + Nearest256(colour);
    case ColorMode::kAnsi16:
      return (background ? 40 : colour >= 8 ? 90 : 30) + kAnsiOf[static_cast<size_t>(colour & 7)];
    case ColorMode::kMono: return -1;
  }
  // Sgr stores no -2, so a mode without a case above fails on its cells instead of passing by
  // chance.
  return -2;
}

// Packs the look into the bits Sgr uses. Blink is left out because ExpectShows takes it from bit 7
// of the attribute in every mode.
int LookBits(const Cell& cell) {
  MonoLook look = MonoFor(cell.attr, cell.ch);
  return (look.bold ? 1 : 0) | (look.underline ? 2 : 0) | (look.reverse ? 8 : 0);
}

// Every cell, the cursor and its visibility as the screen says.
void ExpectShows(FakeTerminal& term, const Screen& screen, const CursorInfo& cursor, ColorMode mode) {
  // A sequence the fake could not read makes the cell comparison pointless, so this returns at
  // once. The caller goes on, which is why the long loop in FramesReproduceTheScreen asks
  // HasFailure itself.
  ASSERT_EQ(term.unknown, "");
  int wrong = 0;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const Cell& cell = screen.at(r, c);
      // The attribute splits into foreground (bits 0-3), background (bits 4-6) and blink (bit 7):
      // 0x9E is foreground 14 on background 1, blinking.
      FakeTerminal::Glyph want{GlyphFor(cell.ch), Expected(mode, cell.attr & 15, false),
                               Expected(mode, cell.attr >> 4 & 7, true), (cell.attr & 0x80) != 0,
                               mode == ColorMode::kMono ? LookBits(cell) : 0};
      // `wrong` grows on a mismatch alone, and three reports are enough: a frame gone astray could
      // otherwise print 2000.
      if (!(term.at(r, c) == want) && ++wrong <= 3)
        ADD_FAILURE() << "cell " << r << "," << c << " byte " << int(cell.ch) << " attr "
                      << int(cell.attr);
    }
  EXPECT_EQ(term.cursor_visible, cursor.visible);
  // The place of a hidden cursor is left to the encoder, which may park it wherever its last write
  // ended.
  if (cursor.visible) {
    EXPECT_EQ(term.row, cursor.row);
    EXPECT_EQ(term.col, cursor.column);
  }
}

// A small deterministic generator for the screens.
struct Lcg {
  uint32_t s = 12345;
  // The state wraps modulo 2^32. The low bits of such a generator repeat after very few steps (the
  // lowest just alternates), so they are shifted away before callers take `% 2` or `% 5`.
  uint32_t Next() { return s = s * 1103515245u + 12345u, s >> 8; }
};

// The title's 21 bytes fill columns 3 to 23. Six of its bytes and the background pattern's 0xB0
// lie above 0x7F or between words, so the very first frame mixes ASCII with multi-byte UTF-8.
Screen Desktop() {
  Screen s;
  for (auto& c : s.cells()) c = Cell{0xB0, 0x71};
  for (int c = 1; c <= 80; ++c) s.at(1, c) = Cell{' ', 0x70};
  const std::string title = "Identification \x80\x9E\xA7 \xCD\xBA";
  for (size_t i = 0; i < title.size(); ++i) s.at(1, 3 + static_cast<int>(i)) = Cell{uint8_t(title[i]), 0x74};
  return s;
}

// Recolours 20 cells and leaves their characters alone, so a move of the bar is purely a change of
// attributes.
void Bar(Screen& s, int row, uint8_t attr) {
  for (int c = 58; c <= 77; ++c) s.at(row, c).attr = attr;
}

class FrameEncoderTest : public ::testing::TestWithParam<ColorMode> {};

TEST_P(FrameEncoderTest, FramesReproduceTheScreen) {
  ColorMode mode = GetParam();
  FrameEncoder encoder(mode);
  FakeTerminal term;
  Screen screen = Desktop();
  CursorInfo cursor{25, 1, false};
  std::string out;
  encoder.Encode(screen, 1, 25, cursor, &out);
  term.Feed(out);
  ExpectShows(term, screen, cursor, mode);

  // Frames of scattered changes: every byte value, blink, bright colours,
  // right-margin cells, a cursor that comes and goes.
  Lcg rng;
  for (int frame = 0; frame < 60; ++frame) {
    // Frames 0, 7, 14 and so on up to 56 get 400 changes, the others 1 to 12, so both dense and
    // sparse differences are drawn.
    int changes = frame % 7 == 0 ? 400 : 1 + static_cast<int>(rng.Next() % 12);
    for (int k = 0; k < changes; ++k) {
      int r = 1 + static_cast<int>(rng.Next() % 25), c = 1 + static_cast<int>(rng.Next() % 80);
      // k = 0 qualifies, so each frame touches column 80 at least once. That is where the cursor
      // does not advance after a glyph and the encoder's idea of its position can go wrong.
      if (k % 5 == 0) c = 80;
      Cell& cell = screen.at(r, c);
      cell.ch = static_cast<uint8_t>(rng.Next());
      if (rng.Next() % 3 == 0) cell.attr = static_cast<uint8_t>(rng.Next());
    }
    // Values in braces are evaluated from left to right, so the row takes its random number first
    // and the sequence is the same with any compiler.
    cursor = CursorInfo{1 + static_cast<int>(rng.Next() % 25), 1 + static_cast<int>(rng.Next() % 80),
                        rng.Next() % 2 == 0};
    out.clear();
    encoder.Encode(screen, 1, 25, cursor, &out);
    term.Feed(out);
    ExpectShows(term, screen, cursor, mode);
    // Later frames build on this one, so a first wrong frame would make the following ones fail
    // too. Stopping here names the frame that matters.
    if (::testing::Test::HasFailure()) FAIL() << "frame " << frame;
  }

  // After Invalidate the terminal may show anything: the frame repaints.
  for (auto& g : term.cells) g = FakeTerminal::Glyph{U'x', 1, 2, true};
  // The screen has not changed since the last frame, so without this call the encoder would have
  // nothing to send and the x's would stay.
  encoder.Invalidate();
  out.clear();
  encoder.Encode(screen, 1, 25, cursor, &out);
  term.Feed(out);
  ExpectShows(term, screen, cursor, mode);
}

TEST_P(FrameEncoderTest, SendsOnlyTheChangedCells) {
  ColorMode mode = GetParam();
  FrameEncoder encoder(mode);
  FakeTerminal term;
  Screen screen = Desktop();
  Bar(screen, 5, 0x2B);
  CursorInfo cursor;
  std::string out;
  encoder.Encode(screen, 1, 25, cursor, &out);
  term.Feed(out);

  out.clear();
  encoder.Encode(screen, 1, 25, cursor, &out);
  EXPECT_EQ(out, "") << "an unchanged frame";

  // The grid's bar moves down one line: 40 cells, two colour changes.
  Bar(screen, 5, 0x70);
  Bar(screen, 6, 0x2B);
  term.glyphs_written = 0;
  out.clear();
  encoder.Encode(screen, 1, 25, cursor, &out);
  term.Feed(out);
  ExpectShows(term, screen, cursor, mode);
  // The count is exact from both sides: fewer glyphs would leave wrong cells for ExpectShows, more
  // would mean unchanged cells were sent.
  EXPECT_EQ(term.glyphs_written, 40);

  // Two cells far apart on one row: a jump, not a rewrite of the cells between.
  screen.at(10, 3).ch = 'A';
  screen.at(10, 70).ch = 'B';
  term.glyphs_written = 0;
  out.clear();
  encoder.Encode(screen, 1, 25, cursor, &out);
  term.Feed(out);
  ExpectShows(term, screen, cursor, mode);
  EXPECT_EQ(term.glyphs_written, 2);
}

// Runs both TEST_P bodies once per mode. A new ColorMode needs an entry here and a case in
// Expected.
INSTANTIATE_TEST_SUITE_P(Modes, FrameEncoderTest,
                         ::testing::Values(ColorMode::kMono, ColorMode::kAnsi16, ColorMode::k256,
                                           ColorMode::kDirect));

TEST(FrameEncoder, TallScreenShowsTheRowsInView) {
  Screen screen(30);
  for (int r = 1; r <= 30; ++r) screen.at(r, 1).ch = static_cast<uint8_t>('A' + r);
  FrameEncoder encoder(ColorMode::kAnsi16);
  FakeTerminal term;
  std::string out;
  // Shows 25 rows from row 6, that is 6 to 30. The cursor's row is given in screen terms and comes
  // out as 30 - 6 + 1 = 25.
  encoder.Encode(screen, 6, 25, CursorInfo{30, 2, true}, &out);
  term.Feed(out);
  EXPECT_EQ(term.at(1, 1).ch, U'A' + 6);
  EXPECT_EQ(term.at(25, 1).ch, U'A' + 30);
  EXPECT_EQ(term.row, 25);
  EXPECT_EQ(term.col, 2);
}

// The entries of today's terminals give the same frames as before terminfo.
TEST(FrameEncoder, TerminfoEntriesOfTodaysTerminalsGiveTheSameBytes) {
  struct Case {
    const char* term;
    const char* colorterm;
    ColorMode before;
  } cases[] = {{"tmux-256color", "truecolor", ColorMode::kDirect},
               {"xterm-256color", nullptr, ColorMode::k256},
               {"screen-256color", nullptr, ColorMode::k256}};
  for (const auto& c : cases) {
    auto entry = ReadTerminfo(c.term);
    ASSERT_TRUE(entry) << c.term;
    // Both encoders live through all 40 frames, since the bytes of a frame depend on what was
    // drawn before it. They are fed the same screens, so any difference comes from the
    // capabilities.
    FrameEncoder now(DeriveTerminalCaps(c.term, &*entry, c.colorterm, nullptr)), before(c.before);
    Screen screen = Desktop();
    Lcg rng;
    for (int frame = 0; frame < 40; ++frame) {
      for (int k = 0; k < 30; ++k) {
        Cell& cell = screen.at(1 + static_cast<int>(rng.Next() % 25), 1 + static_cast<int>(rng.Next() % 80));
        cell = Cell{static_cast<uint8_t>(rng.Next()), static_cast<uint8_t>(rng.Next())};
      }
      CursorInfo cursor{1 + static_cast<int>(rng.Next() % 25), 1 + static_cast<int>(rng.Next() % 80),
                        rng.Next() % 2 == 0};
      std::string a, b;
      now.Encode(screen, 1, 25, cursor, &a);
      before.Encode(screen, 1, 25, cursor, &b);
      ASSERT_EQ(a, b) << c.term << " frame " << frame;
    }
  }
}

// A vt100 knows no CSI G nor CSI d, nor any way to hide the cursor.
TEST(FrameEncoder, Vt100GetsOnlyWhatItKnows) {
  auto entry = ReadTerminfo("vt100");
  ASSERT_TRUE(entry);
  TerminalCaps caps = DeriveTerminalCaps("vt100", &*entry, nullptr, nullptr);
  FrameEncoder encoder(caps);
  FakeTerminal term;
  Screen screen = Desktop();
  std::string out;
  encoder.Encode(screen, 1, 25, CursorInfo{}, &out);
  term.Feed(out);
  Lcg rng;
  for (int frame = 0; frame < 40; ++frame) {
    for (int k = 0; k < 6; ++k)
      screen.at(1 + static_cast<int>(rng.Next() % 25), 1 + static_cast<int>(rng.Next() % 80)).ch =
          static_cast<uint8_t>('a' + rng.Next() % 26);
    // Visible in all these frames: the fake starts with its cursor shown, and this terminal has no
    // sequence to change that.
    CursorInfo cursor{1 + static_cast<int>(rng.Next() % 25), 1 + static_cast<int>(rng.Next() % 80), true};
    out.clear();
    encoder.Encode(screen, 1, 25, cursor, &out);
    term.Feed(out);
    ExpectShows(term, screen, cursor, ColorMode::kMono);
  }
  EXPECT_EQ(term.column_moves + term.row_moves, 0);
  EXPECT_EQ(out.find("?25"), std::string::npos);
}

// What each bar and highlight of the screens looks like without colours:
// each differs from what surrounds it.
TEST(MonoLook, EveryHighlightDiffersFromItsSurroundings) {
  auto look = [](uint8_t attr, uint8_t ch = 'A') { return MonoFor(attr, ch); };
  // Both attributes of a case are tried with the same character, because the look depends on it
  // too: a red letter and a red blank differ below.
  struct Case {
    const char* what;
    uint8_t highlight, around;
    uint8_t ch;
  } cases[] = {
      {"menu bar hot letter (red on grey) in the bar", 0x74, 0x70, 'E'},
      {"system item lit (grey on red) in the bar", 0x47, 0x74, 0xF0},
      {"pull-down highlight (black on green) among the items", 0x20, 0x70, 'R'},
      {"test grid cursor bar (light cyan on green) among the tests", 0x2B, 0x70, 'I'},
      {"candidate highlight (black on green) among the candidates", 0x20, 0x7A, '9'},
      {"legend keys (light red on blue) among the words", 0x1C, 0x1B, '+'},
      {"okuma status line (black on cyan) under the text", 0x30, 0x17, 'L'},
      {"okuma match (blue on grey) in the text", 0x71, 0x17, 'x'},
      {"the menu bar over the desktop's shadows", 0x70, 0x07, ' '},
  };
  for (const auto& c : cases) EXPECT_FALSE(look(c.highlight, c.ch) == look(c.around, c.ch)) << c.what;
  // The first member is reverse and the last is blink, as the messages tell; the values are
  // positional, so reordering MonoLook would change what these lines check.
  EXPECT_EQ(look(0x71, 0xB0), (MonoLook{true, false, false, false})) << "desktop pattern: reverse";
  EXPECT_EQ(look(0x7C, 0xCD), (MonoLook{true, true, false, false})) << "a red frame is not underlined";
  EXPECT_EQ(look(0x74, ' '), (MonoLook{true, false, false, false})) << "nor a red blank";
  EXPECT_EQ(look(0xB0, 'T'), (MonoLook{true, false, false, true})) << "blink";
  EXPECT_EQ(look(0x07, 'a'), MonoLook{}) << "light grey on black: plain";
}

// Which 24 rows of the 25-row Screen a 24-row terminal shows.
TEST(ViewTop, TwentyFourRowsOfTheScreen) {
  auto desktop = [] {
    Screen s;
    for (auto& c : s.cells()) c = Cell{0xB0, 0x71};
    for (int c = 1; c <= 80; ++c) s.at(1, c) = Cell{' ', 0x70};
    for (int c = 1; c <= 80; ++c) s.at(25, c) = Cell{' ', 0x71};
    return s;
  };
  Screen plain = desktop();
  Screen legend = desktop();
  for (int c = 3; c <= 12; ++c) legend.at(25, c) = Cell{'+', 0x1C};
  Screen lit = legend;
  // Keeps the legend on row 25, so the two rows compete: the lit item on row 1 has to win.
  lit.at(1, 2).attr = 0x47;
  Screen pattern = desktop();
  for (int c = 1; c <= 80; ++c) pattern.at(25, c).ch = 0xB0;
  struct Case {
    const char* what;
    const Screen* screen;
    CursorInfo cursor;
    // Rows skipped above the view: 0 shows rows 1 to 24, 1 shows rows 2 to 25.
    int top;
  } cases[] = {
      {"blank row 25: the menu bar stays", &plain, {12, 40, false}, 0},
      {"desktop pattern on row 25", &pattern, {12, 40, false}, 0},
      {"a legend on row 25: the menu bar goes", &legend, {5, 60, false}, 1},
      {"the cursor at a prompt on row 25", &plain, {25, 30, true}, 1},
      {"the cursor on row 1", &legend, {1, 5, true}, 0},
      {"a lit item on row 1", &lit, {10, 10, false}, 0},
      {"a hidden cursor on row 25 is no prompt", &plain, {25, 1, false}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ViewTop(*c.screen, c.cursor, 24, 0), c.top) << c.what;
  EXPECT_EQ(ViewTop(legend, CursorInfo{5, 60, false}, 25, 0), 0) << "25 rows: all of it";
  // The 30-row About screen follows the cursor.
  Screen tall(30);
  // The last argument is the top used so far, and the view moves no further than the cursor needs.
  // Row 30 needs 30 - 24 = 6; row 20 is inside rows 7 to 30, so 6 stays; row 3 pulls the top up to
  // 2, which puts it on the first line.
  EXPECT_EQ(ViewTop(tall, CursorInfo{30, 1, true}, 24, 0), 6);
  EXPECT_EQ(ViewTop(tall, CursorInfo{20, 1, true}, 24, 6), 6);
  EXPECT_EQ(ViewTop(tall, CursorInfo{3, 1, true}, 24, 6), 2);
}

// A 24-row terminal shows the rows ViewTop gives, the cursor among them.
TEST(TerminalDisplay, ShowsTwentyFourRowsOnATwentyFourRowTerminal) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  struct winsize ws {};
  ws.ws_row = 24;
  ws.ws_col = 80;
  ::ioctl(slave, TIOCSWINSZ, &ws);
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  {
    // The inner block ends the display and the session before their descriptors are closed below.
    TerminalSession session(slave, slave);
    TerminalDisplay display(session, ColorMode::kAnsi16);
    Screen screen = Desktop();
    for (int c = 1; c <= 9; ++c) screen.at(25, c) = Cell{static_cast<uint8_t>("Save? y/n"[c - 1]), 0x1E};
    display.Present(screen, CursorInfo{25, 11, true});
    std::string got;
    char buf[65536];
    // Until the frame has come and a moment passes without more.
    for (int waits = 0; waits < 50; ++waits) {
      struct pollfd p {master, POLLIN, 0};
      // Until the first byte each wait lasts up to 100 ms, about 5 s over 50 rounds; after that,
      // 50 ms of silence means the frame is complete.
      if (::poll(&p, 1, got.empty() ? 100 : 50) <= 0) {
        if (!got.empty()) break;
        continue;
      }
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
    FakeTerminal term;
    term.Feed(got);
    EXPECT_EQ(term.at(24, 1).ch, U'S') << "row 25 on the last terminal row";
    EXPECT_EQ(term.at(1, 1).ch, U'░') << "row 2 on the first";
    EXPECT_EQ(term.row, 24);
    EXPECT_EQ(term.col, 11);
  }
  ::close(slave);
  ::close(master);
}

// The display over a pipe: one frame per change, nothing for a frame that
// changes nothing.
TEST(TerminalDisplay, WritesOnlyWhatChanged) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  auto drain = [&] {
    std::string got;
    char buf[65536];
    // Reading ends when the empty pipe returns -1. The write end is still open, so without
    // O_NONBLOCK the last read would hang.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    return got;
  };
  {
    TerminalSession session(fds[0], fds[1]);  // a pipe: 80x25, never started
    TerminalDisplay display(session, ColorMode::k256);
    FakeTerminal term;
    Screen screen = Desktop();
    CursorInfo cursor{3, 4, true};
    // Nobody reads while this writes, so the whole frame has to fit in the pipe's buffer.
    display.Present(screen, cursor);
    term.Feed(drain());
    ExpectShows(term, screen, cursor, ColorMode::k256);

    display.Present(screen, cursor);
    EXPECT_EQ(drain(), "");

    screen.at(12, 40) = Cell{0x9F, 0x9E};
    display.Present(screen, cursor);
    std::string frame = drain();
    term.Feed(frame);
    ExpectShows(term, screen, cursor, ColorMode::k256);
    // A full repaint would need at least 2000 bytes, one for each cell, so this bound proves that
    // a single cell was sent.
    EXPECT_LT(frame.size(), 40u);

  }
  ::close(fds[0]);
  ::close(fds[1]);
}

// A frame that could not be written is not taken as shown: the next
// Present draws every cell, even of the same screen.
TEST(TerminalDisplay, RedrawsWholeAfterAFailedWrite) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  // Reserves a descriptor number and then frees it. Nothing may open a file before the dup2 below,
  // or it could be handed this number and receive the first frame.
  int out = ::dup(fds[1]);
  ASSERT_GE(out, 0);
  ::close(out);  // writes to `out` fail (EBADF) until it is opened again
  {
    TerminalSession session(fds[0], out);
    TerminalDisplay display(session, ColorMode::kAnsi16);
    Screen screen = Desktop();
    CursorInfo cursor{3, 4, true};
    display.Present(screen, cursor);
    // Brings the same number back to life as the pipe's write end, so the session can write again
    // without being told.
    ASSERT_EQ(::dup2(fds[1], out), out);
    display.Present(screen, cursor);
    std::string got;
    char buf[65536];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    // A new fake has seen nothing of the failed frame, so the comparison passes only if the second
    // Present sent the whole picture.
    FakeTerminal term;
    term.Feed(got);
    ExpectShows(term, screen, cursor, ColorMode::kAnsi16);
  }
  ::close(out);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace vemko

namespace vemko {
namespace {

// What a thread of this process is doing: the first field of its
// /proc/.../syscall line is the system call it waits in, the next its
// arguments; "running" when it is in none.
std::vector<std::string> SyscallOf(long tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::vector<std::string> fields;
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

// The terminal's flash is its own string with delays in it ("\e[?5h$<100/>
// \e[?5l"): the second half goes out only once the delay has passed. The
// flash is seen from another thread: once the first half has come, the
// flashing thread sleeps, for the delay of the entry, with the second half
// not yet written.
TEST(TerminalDisplay, FlashSendsItsSecondHalfAfterTheDelay) {
#if defined(__x86_64__)
  const std::string nanosleep = "35", clock_nanosleep = "230";
#elif defined(__aarch64__)
  const std::string nanosleep = "101", clock_nanosleep = "115";
#else
  GTEST_SKIP() << "system call numbers of this machine not known here";
#endif
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  TerminalCaps caps = DefaultTerminalCaps(ColorMode::kAnsi16);
  caps.flash = {{"\x1b[?5h", 250}, {"\x1b[?5l", 0}};
  TerminalSession session(fds[0], fds[1]);
  TerminalDisplay display(session, caps);
  std::atomic<long> tid{0};
  std::atomic<bool> done{false};
  std::thread flasher([&] {
    tid = ::gettid();
    display.Flash();
    done = true;
  });
  char buf[64];
  ssize_t n = ::read(fds[0], buf, 5);
  ASSERT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "\x1b[?5h");
  // Wait until the thread sleeps (or ends: then it never slept).
  std::vector<std::string> call;
  while (!done) {
    call = SyscallOf(tid);
    if (!call.empty() && (call[0] == nanosleep || call[0] == clock_nanosleep)) break;
    std::this_thread::yield();
  }
  ASSERT_FALSE(done) << "the flash did not wait between its halves";
  // The delay asked for: the time the sleep was given.
  const size_t request = call[0] == nanosleep ? 1 : 3;
  ASSERT_GT(call.size(), request);
  const auto* pause = reinterpret_cast<const timespec*>(std::stoull(call[request], nullptr, 16));
  EXPECT_EQ(pause->tv_sec * 1000 + pause->tv_nsec / 1000000, 250);
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  EXPECT_EQ(::read(fds[0], buf, sizeof buf), -1) << "the second half came before the delay";
  flasher.join();
  n = ::read(fds[0], buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "\x1b[?5l");
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace vemko
