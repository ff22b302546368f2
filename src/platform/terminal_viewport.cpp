// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal_viewport.h"

#include <algorithm>
#include <array>

namespace vemko {
namespace {

// Picks how many top rows to leave out: 25 rows on 24 are judged by cursor and cell contents,
// other short views scroll just enough to show the cursor's row.
bool HoldsNothing(const Screen& screen, int row) {
  for (int c = 1; c <= Screen::kColumns; ++c) {
    uint8_t ch = screen.at(row, c).ch;
    if (ch != ' ' && ch != 0 && ch != 0xFF && ch != 0xB0) return false;
  }
  return true;
}

// A cell of another background than most of the row: a lit bar item.
bool Highlighted(const Screen& screen, int row) {
  std::array<int, 8> count{};
  for (int c = 1; c <= Screen::kColumns; ++c) ++count[screen.at(row, c).attr >> 4 & 7];
  return *std::max_element(count.begin(), count.end()) < Screen::kColumns;
}

}  // namespace

int ViewTop(const Screen& screen, const CursorInfo& cursor, int rows, int previous_top) {
  const int last = screen.rows();
  if (rows >= last) return 0;
  if (rows <= 0) return 0;
  if (last == 25 && rows == 24) {
    // A visible cursor on either edge row decides before the contents are looked at.
    if (cursor.visible && cursor.row == 25) return 1;
    if (cursor.visible && cursor.row == 1) return 0;
    if (HoldsNothing(screen, 25) || Highlighted(screen, 1)) return 0;
    return 1;
  }
  int cursor_row = std::clamp(cursor.row, 1, last);
  int top = previous_top;
  // The view shows rows top + 1 to top + rows: with 24 rows, top 0 and the cursor on 28, top
  // becomes 4.
  if (cursor_row > top + rows) top = cursor_row - rows;
  if (cursor_row <= top) top = cursor_row - 1;
  return std::clamp(top, 0, last - rows);
}

}  // namespace vemko
