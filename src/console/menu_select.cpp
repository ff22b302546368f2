// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/menu_select.h"

#include <string>

namespace vemko {
namespace {

// Draws a menu's items, then loops: it highlights one item, waits for a key and tests it for
// Alt+X, then for hot letters, then for the arrows, Esc and Enter. The result goes back through
// count, which also brings the number of items in. A key that fits nothing gets the refusal cue
// and the loop goes on.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The second character of an item is its hot letter; shorter items have none.
bool IsHotLetter(const std::string& key, const std::string& item) {
  // Only the typed key is folded, so the item must hold its letter as a capital: " File" answers
  // to f and F.
  return key.size() == 1 && item.size() >= 2 && UpperAscii(key[0]) == item[1];
}

}  // namespace

void MenuSelect(Console& con, const SlotList& items, int row, int column, int& count) {
  const int n = count;
  int highlight = 1;
  auto draw_item = [&](int i, int fg, int bg) {
    con.Locate(row + i, column + 1);
    con.SetColor(fg, bg);
    con.PrintText(items.get(i), true);
  };

  for (int i = 1; i <= n; ++i) {
    con.Locate(row + i, column + 1, CursorState::kHidden);
    con.SetColor(0);
    con.PrintText(items.get(i), true);
  }
  for (;;) {
    draw_item(highlight, 0, 10);
    std::string key = con.WaitKey();

    if (keys::IsExtended(key, keys::kAltX)) {
      con.SetColor(7, 0);
      con.ClearScreen();
      con.Flush();
      throw ExitRequest{};
    }
    // The lowest-numbered item wins when two share a hot letter.
    for (int i = 1; i <= n; ++i) {
      if (IsHotLetter(key, items.get(i))) {
        count = i;
        return;
      }
    }
    if (keys::IsExtended(key, keys::kUp)) {
      draw_item(highlight, 0, 7);
      // Up from item 1 wraps to n; with no items the highlight stays at 1.
      if (--highlight < 1) highlight = n < 1 ? 1 : n;
    } else if (keys::IsExtended(key, keys::kDown)) {
      draw_item(highlight, 0, 7);
      if (++highlight > n) highlight = 1;
    } else if (keys::IsExtended(key, keys::kLeft)) {
      count = 2001;
      return;
    } else if (keys::IsExtended(key, keys::kRight)) {
      count = 2000;
      return;
    } else if (key == "\x1b") {
      count = 0;
      return;
    } else if (key == "\r") {
      count = highlight;
      return;
    } else {
      con.PlayRefusal(800, 1);
    }
  }
}

}  // namespace vemko
