// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal types to what the writer sends them, from the terminfo database
// (scripts/deps.sh installs ncurses-base and ncurses-term).
#include "platform/terminal_caps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemko {
namespace {

// The fixture for tests that go through the installed database. A null or empty type skips the
// lookup, and a type with no entry leaves the optional empty, so DeriveTerminalCaps gets a null
// entry in both cases and tells them apart by the name alone ("TERM is not set" against "no
// terminfo entry for it"). The two settings come in as arguments, null standing for unset.
TerminalCaps CapsOf(const char* term, const char* colorterm = nullptr, const char* no_color = nullptr) {
  std::optional<TerminfoEntry> entry;
  if (term && *term) entry = ReadTerminfo(term);
  return DeriveTerminalCaps(term, entry ? &*entry : nullptr, colorterm, no_color);
}

// Searches the pairs in order and takes the first match. "(none)" differs from the codes expected
// here, which begin with a zero byte, so a missing sequence fails with a readable value.
std::string Key(const TerminalCaps& caps, const std::string& sequence) {
  for (const auto& [seq, key] : caps.keys)
    if (seq == sequence) return key;
  return "(none)";
}

TEST(TerminalCaps, TerminalTypesGetWhatTheySupport) {
  // There is no field for row moves: they are expected exactly where column moves are.
  struct Case {
    const char* term;
    const char* colorterm;
    ColorMode colour;
    std::string enter_screen, clear, hide, show, block, normal;
    bool column_move;
  };
  // The rows show a pattern to keep when adding one: where an alternate screen is entered, no
  // clear is expected; where there is none (linux, vt100), the clear resets the attributes, homes
  // the cursor and erases from there. COLORTERM lifts screen from 16 colours to direct colour but
  // leaves vt100 monochrome.
  const std::string alt = "\x1b[?1049h", xterm_alt = "\x1b[?1049h\x1b[22;0;0t";
  const std::string hide = "\x1b[?25l", show = "\x1b[?25h";
  const std::vector<Case> cases = {
      // The Linux console: 8 colours, no alternate screen, its own cursor sizes.
      {"linux", nullptr, ColorMode::kAnsi16, "", "\x1b[0m\x1b[H\x1b[J", hide, show, "\x1b[?6c", "\x1b[?0c", true},
      {"screen", nullptr, ColorMode::kAnsi16, alt, "", hide, show, "\x1b[34l", "\x1b[34h\x1b[?25h", true},
      {"screen", "truecolor", ColorMode::kDirect, alt, "", hide, show, "\x1b[34l", "\x1b[34h\x1b[?25h", true},
      {"screen-256color", nullptr, ColorMode::k256, alt, "", hide, show, "\x1b[34l", "\x1b[34h\x1b[?25h", true},
      {"tmux-256color", nullptr, ColorMode::k256, alt, "", hide, show, "\x1b[1 q", "\x1b[2 q", true},
      {"tmux-256color", "24bit", ColorMode::kDirect, alt, "", hide, show, "\x1b[1 q", "\x1b[2 q", true},
      {"xterm", nullptr, ColorMode::kAnsi16, xterm_alt, "", hide, show, "\x1b[1 q", "\x1b[2 q", true},
      {"xterm-256color", nullptr, ColorMode::k256, xterm_alt, "", hide, show, "\x1b[1 q", "\x1b[2 q", true},
      {"xterm-direct", nullptr, ColorMode::kDirect, xterm_alt, "", hide, show, "\x1b[1 q", "\x1b[2 q", true},
      // No colours, no way to hide the cursor, no column or row moves.
      {"vt100", nullptr, ColorMode::kMono, "", "\x1b[0m\x1b[H\x1b[J", "", "", "", "", false},
      {"vt100", "truecolor", ColorMode::kMono, "", "\x1b[0m\x1b[H\x1b[J", "", "", "", "", false},
  };
  for (const auto& c : cases) {
    std::string what = std::string(c.term) + (c.colorterm ? std::string(" COLORTERM=") + c.colorterm : "");
    // ASSERT ends the whole test at the first absent entry, since every check below would
    // otherwise fail for a reason that has nothing to do with the derivation.
    ASSERT_TRUE(ReadTerminfo(c.term)) << "no terminfo entry for " << c.term << " (scripts/deps.sh installs it)";
    TerminalCaps caps = CapsOf(c.term, c.colorterm);
    EXPECT_EQ(caps.refusal, "") << what;
    EXPECT_EQ(caps.colour, c.colour) << what;
    EXPECT_EQ(caps.enter_screen, c.enter_screen) << what;
    EXPECT_EQ(caps.clear, c.clear) << what;
    EXPECT_EQ(caps.hide_cursor, c.hide) << what;
    EXPECT_EQ(caps.show_cursor, c.show) << what;
    EXPECT_EQ(caps.block_cursor, c.block) << what;
    EXPECT_EQ(caps.normal_cursor, c.normal) << what;
    EXPECT_EQ(caps.column_move, c.column_move) << what;
    EXPECT_EQ(caps.row_move, c.column_move) << what;
    EXPECT_EQ(caps.wrap_off, "\x1b[?7l") << what;
  }
}

// The visible bell in its pieces, the entry's delays kept between them
// (short, as a tone of the DOS program was); none where the entry has none.
TEST(TerminalCaps, FlashOfTheEntry) {
  using Part = TerminalCaps::FlashPart;
  // Each part is a sequence and the milliseconds to wait after it. In "\x1bg" the hex escape ends
  // before the g, which is no hex digit, so the bytes are ESC and g.
  struct Case {
    const char* term;
    std::vector<Part> flash;
  } cases[] = {
      {"xterm-256color", {{"\x1b[?5h", 100}, {"\x1b[?5l", 0}}},
      {"linux", {{"\x1b[?5h", 200}, {"\x1b[?5l", 0}}},
      {"tmux-256color", {{"\x1bg", 0}}},
      {"vt100", {}},
      {"ansi", {}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(ReadTerminfo(c.term)) << c.term;
    EXPECT_EQ(CapsOf(c.term).flash, c.flash) << c.term;
  }
  // A made-up entry for the limit on delays: 5000 ms is cut to 200, while 20 ms passes unchanged.
  // The "/" inside the padding must not spoil the number. It has a cup string because an entry
  // without cursor addressing is refused.
  TerminfoEntry slow;
  slow.strings["cup"] = "\x1b[%i%p1%d;%p2%dH";
  slow.strings["flash"] = "\x1b[?5h$<5000/>\x1b[?5l$<20>";
  EXPECT_EQ(DeriveTerminalCaps("slow", &slow, nullptr, nullptr).flash,
            (std::vector<Part>{{"\x1b[?5h", 200}, {"\x1b[?5l", 20}}));
}

TEST(TerminalCaps, KeysOfTheEntry) {
  TerminalCaps linux = CapsOf("linux");
  // Keys are two bytes, a zero and the PC scan code: ";" is 0x3B for F1, "G" 0x47 for Home. The
  // explicit length is needed, as a string built from the bare literal would stop at the zero and
  // be empty.
  EXPECT_EQ(Key(linux, "\x1b[[A"), std::string("\0;", 2));  // F1
  EXPECT_EQ(Key(linux, "\x1b[1~"), std::string("\0G", 2));  // Home
  EXPECT_EQ(Key(linux, "\x1b[3~"), std::string("\0S", 2));  // Del
  TerminalCaps xterm = CapsOf("xterm-256color");
  EXPECT_EQ(Key(xterm, "\x1bOA"), std::string("\0H", 2));  // Up
  EXPECT_EQ(Key(xterm, "\x1bOP"), std::string("\0;", 2));
  TerminalCaps sun = CapsOf("sun");
  EXPECT_EQ(Key(sun, "\x1b[224z"), std::string("\0;", 2));
  EXPECT_EQ(Key(sun, "\x7f"), "(none)") << "a key sending a plain character is that character";
}

TEST(TerminalCaps, TerminalsThatCannotShowTheScreensAreRefused) {
  struct Case {
    const char* term;
    std::string refusal;
  } cases[] = {
      {"dumb", "no cursor addressing"},
      {"lpr", "it prints on paper"},
      {"hp2621", "no ANSI cursor addressing"},
      {"no-such-terminal", "no terminfo entry for it"},
      {"", "TERM is not set"},
      {nullptr, "TERM is not set"},
  };
  for (const auto& c : cases) EXPECT_EQ(CapsOf(c.term).refusal, c.refusal) << (c.term ? c.term : "unset");
  EXPECT_EQ(UnusableTerminalMessage(CapsOf("dumb"), "Vemko"),
            "the terminal \"dumb\" cannot show the screens (no cursor addressing); run Vemko in a terminal such as xterm");
  EXPECT_EQ(UnusableTerminalMessage(CapsOf(nullptr), "okuma"),
            "the terminal cannot show the screens (TERM is not set); run okuma in a terminal such as xterm");
  // A type name can hold control characters, and printing this one raw would set the window title.
  // ESC and BEL must each come out as "?". The 31 characters compared reach just past the closing
  // quote, so the reason given is left open.
  EXPECT_EQ(UnusableTerminalMessage(CapsOf("bad\x1b]0;x\aname"), "Vemko").substr(0, 31),
            "the terminal \"bad?]0;x?name\" ca");
}

// An empty value counts as unset; the text of a non-empty one does not matter.
TEST(TerminalCaps, NoColorGivesMonochrome) {
  struct Case {
    const char* no_color;
    ColorMode colour;
  } cases[] = {{nullptr, ColorMode::k256}, {"", ColorMode::k256}, {"1", ColorMode::kMono}, {"yes", ColorMode::kMono}};
  for (const auto& c : cases)
    EXPECT_EQ(CapsOf("xterm-256color", nullptr, c.no_color).colour, c.colour) << (c.no_color ? c.no_color : "unset");
  // NO_COLOR wins even when both the entry and COLORTERM ask for direct colour.
  EXPECT_EQ(CapsOf("xterm-direct", "truecolor", "1").colour, ColorMode::kMono);
}

// Hand-made entries: the flags and numbers that say direct colour.
TEST(TerminalCaps, DirectColourFromTheEntry) {
  // Builds an entry with cursor addressing and a colour count only. The padding in cup is there to
  // show that it does not lead to a refusal.
  auto entry = [](int colors) {
    TerminfoEntry e;
    e.strings["cup"] = "\x1b[%i%p1%d;%p2%dH$<5>";
    e.numbers["colors"] = colors;
    return e;
  };
  // rgb, tc and plain share the count of 256, so only the flag can make the difference; many has
  // no flag and qualifies by its count of 16777216.
  TerminfoEntry rgb = entry(256), tc = entry(256), many = entry(1 << 24), plain = entry(256), eight = entry(8);
  rgb.flags.insert("RGB");
  tc.flags.insert("Tc");
  struct Case {
    const char* what;
    const TerminfoEntry* entry;
    ColorMode colour;
  } cases[] = {{"RGB", &rgb, ColorMode::kDirect},      {"Tc", &tc, ColorMode::kDirect},
               {"16M colours", &many, ColorMode::kDirect}, {"256", &plain, ColorMode::k256},
               {"8", &eight, ColorMode::kAnsi16}};
  for (const auto& c : cases) {
    // The name is not looked up, and with no COLORTERM the colour mode rests on the entry alone.
    TerminalCaps caps = DeriveTerminalCaps("made", c.entry, nullptr, nullptr);
    EXPECT_EQ(caps.refusal, "") << c.what << ": padding is no obstacle";
    EXPECT_EQ(caps.colour, c.colour) << c.what;
    EXPECT_FALSE(caps.column_move) << c.what << ": no hpa";
  }
}

}  // namespace
}  // namespace vemko
