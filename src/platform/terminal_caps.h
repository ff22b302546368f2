// SPDX-License-Identifier: GPL-3.0-or-later
// What the terminal can do, from the terminfo entry of TERM: whether it can
// show the screens at all, its colours, the sequences that take and give
// back the screen and the cursor, and the sequences its keys send.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemko {

// Mono: no colours, only bold, underline, blink and reverse video.
enum class ColorMode { kMono, kAnsi16, k256, kDirect };

// The raw values of one terminfo entry that the writer looks at.
struct TerminfoEntry {
  std::map<std::string, std::string, std::less<>> strings;  // absent: not in the entry
  std::map<std::string, int, std::less<>> numbers;
  std::set<std::string, std::less<>> flags;

  const std::string* String(std::string_view name) const;
  int Number(std::string_view name) const;  // -1 when absent
  bool Flag(std::string_view name) const { return flags.count(name) > 0; }
};

// The entry of a terminal type from the terminfo database (setupterm, which
// never prints nor exits here); nothing when there is none.
std::optional<TerminfoEntry> ReadTerminfo(const std::string& term);

struct TerminalCaps {
  std::string term;     // TERM as given
  std::string refusal;  // why the screens cannot be shown; empty when they can
  ColorMode colour = ColorMode::k256;
  bool column_move = true;  // CSI n G moves to a column
  bool row_move = true;     // CSI n d moves to a row
  std::string enter_screen, leave_screen;  // alternate screen; empty when there is none
  std::string clear;                       // clears the screen when there is no alternate one
  std::string hide_cursor, show_cursor;    // in every frame; empty when it cannot be hidden
  std::string cursor_at_end;               // the cursor as the terminal had it
  std::string block_cursor, normal_cursor;  // the PC's block cursor, and the user's own
  std::string wrap_off, wrap_on;
  // The visible bell, in the pieces between its delays; none when the
  // terminal has no "flash".
  struct FlashPart {
    std::string bytes;
    int pause_ms = 0;  // after the bytes
    bool operator==(const FlashPart&) const = default;
  };
  std::vector<FlashPart> flash;
  // Key sequences of the entry and the DOS key each stands for.
  std::vector<std::pair<std::string, std::string>> keys;
};

// What an xterm-like terminal has, in the given colours: the sequences the
// writer sent before it read terminfo (tests and benchmarks).
TerminalCaps DefaultTerminalCaps(ColorMode mode);

// Pure: the capabilities from the entry of `term` (nullptr when there is
// none), COLORTERM and NO_COLOR (either may be nullptr).
TerminalCaps DeriveTerminalCaps(const char* term, const TerminfoEntry* entry, const char* colorterm,
                                const char* no_color);

// From the environment: TERM, its terminfo entry, COLORTERM, NO_COLOR.
TerminalCaps TerminalCapsFromEnvironment();

// The one line told when the terminal is refused, without the program's
// "name: " in front; `program` is how the advice names it.
std::string UnusableTerminalMessage(const TerminalCaps& caps, std::string_view program);

}  // namespace vemko
