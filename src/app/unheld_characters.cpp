// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unheld_characters.h"

#include <algorithm>
#include <cstdio>

#include "system/codepage.h"

namespace vemko {
namespace {

// Finds the characters of a text that code page 857 cannot hold and asks the user what to do about
// them. FindUnheldCharacters walks the text once and gathers distinct entries; AskEditAgain shows
// them in a window, worded by DescribeUnheld, and loops until a key decides. These constants lay
// the window out: three entries on each of two rows, six in all.
constexpr int kRow = 9, kColumn = 11, kWidth = 54, kHeight = 5, kFrameColour = 4;
constexpr int kPerRow = 3, kListRows = 2, kItemWidth = 18;
constexpr size_t kShown = kPerRow * kListRows;

bool SameCharacter(const UnheldCharacter& a, const UnheldCharacter& b) {
  // Invalid bytes are compared by byte and characters by code point; the line plays no part,
  // unlike in operator==.
  return a.invalid == b.invalid && (a.invalid ? a.byte == b.byte : a.code_point == b.code_point);
}

}  // namespace

std::vector<UnheldCharacter> FindUnheldCharacters(std::string_view utf8, size_t limit, bool* more) {
  std::vector<UnheldCharacter> found;
  *more = false;
  int line = 1;
  while (!utf8.empty()) {
    char32_t cp = 0;
    int n = DecodeUtf8(utf8, &cp);
    UnheldCharacter c;
    c.line = line;
    if (n <= 0) {
      c.invalid = true;
      c.byte = static_cast<unsigned char>(utf8[0]);
      // Steps over one byte, so decoding starts again at the next and the loop always gets nearer
      // the end.
      n = 1;
    } else if (cp == '\n') {
      // Counted after c.line was set, so the newline belongs to the line it ends.
      ++line;
    }
    utf8.remove_prefix(n);
    // U+2400 is the glyph the copy gives a NUL byte.
    if (!c.invalid && (cp == 0x2400 || ByteForCodePoint(cp))) continue;
    c.code_point = cp;
    if (std::any_of(found.begin(), found.end(), [&](const auto& f) { return SameCharacter(f, c); })) continue;
    // Comes after the duplicate test, so only a further distinct character sets more: with limit
    // 6, a repeat of one of the six does not.
    if (found.size() == limit) {
      *more = true;
      break;
    }
    found.push_back(c);
  }
  return found;
}

std::string DescribeUnheld(const UnheldCharacter& c) {
  char buf[48];
  if (c.invalid) {
    std::snprintf(buf, sizeof buf, "line %d: byte %02X", c.line, c.byte);
  } else {
    std::snprintf(buf, sizeof buf, "line %d: U+%04X", c.line, static_cast<unsigned>(c.code_point));
  }
  return buf;
}

bool AskEditAgain(App& app, const std::vector<UnheldCharacter>& unheld, bool more) {
  Console& con = app.con;
  const Screen before = con.screen();
  const int row = con.raw_row(), column = con.CurrentColumn();
  const int fg = con.foreground(), bg = con.background();
  const bool cursor = con.cursor_visible();

  con.DrawWindow(kRow, kColumn, kWidth, kHeight, kFrameColour, 1);
  con.SetColor(0, 7);
  con.Locate(kRow + 1, kColumn + 2, CursorState::kHidden);
  con.PrintText("The text has characters that code page 857 lacks:");
  for (size_t i = 0; i < unheld.size() && i < kShown; ++i) {
    con.Locate(kRow + 2 + static_cast<int>(i / kPerRow), kColumn + 3 + static_cast<int>(i % kPerRow) * kItemWidth);
    con.PrintText(DescribeUnheld(unheld[i]).substr(0, kItemWidth - 1));
  }
  if (more || unheld.size() > kShown) {
    con.Locate(kRow + 4, kColumn + 3);
    con.PrintText("and others");
  }
  con.Locate(kRow + 5, kColumn + 2);
  con.SetColor(4);
  con.PrintText("E");
  con.SetColor(0);
  con.PrintText(" edit again        ");
  con.SetColor(4);
  con.PrintText("K");
  con.SetColor(0);
  con.PrintText(" keep the old text");
  con.PlayErrorTune("t180 l20 ab");

  bool again;
  for (;;) {
    std::string key = con.WaitKey();
    if (key == "e" || key == "E") {
      again = true;
      break;
    }
    if (key == "k" || key == "K" || key == "\x1b") {
      again = false;
      break;
    }
    con.PlayRefusal(800, 1);
  }
  con.screen() = before;
  con.SetColor(fg, bg);
  // Both places are put back after the picture, since drawing the window moved the cursor and hid
  // it.
  con.Locate(row, column, cursor ? CursorState::kBlock : CursorState::kHidden);
  return again;
}

}  // namespace vemko
