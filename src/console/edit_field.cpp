// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/edit_field.h"

#include <algorithm>

#include "system/number_format.h"

namespace vemko {
namespace {

// Alt+letter scan code -> the Turkish letter of code page 857 (capital,
// small), chosen by Caps Lock.
struct TurkishKey {
  char scan;
  char capital;
  char small;
};
constexpr TurkishKey kTurkishKeys[] = {
    {keys::kAltC, '\x80', '\x87'}, {keys::kAltG, '\xA6', '\xA7'}, {keys::kAltI, '\x98', '\x8D'},
    {keys::kAltO, '\x99', '\x94'}, {keys::kAltS, '\x9E', '\x9F'}, {keys::kAltU, '\x9A', '\x81'},
};

}  // namespace

// The caller's row and column are working state: typing and rubbing out keep them at the cursor,
// so they still hold its place after the call. Text passed in is thrown away, and keys typed
// before the field opened are dropped.
void EditField(Console& con, std::string& text, int& row, int& column, int limit) {
  con.Locate(row, column, CursorState::kBlock);
  con.SetColor(10);
  con.DiscardKeys();
  text.clear();
  // A limit of 39 gives room for 37 characters; the mark that Down or Up adds comes on top, so
  // text can reach limit - 1.
  const int room = limit - 2;
  auto full = [&] { return static_cast<int>(text.size()) >= room; };

  auto enter = [&](char ch) {
    if (full()) return;
    con.PrintText(std::string(1, ch));
    text += ch;
    row = con.CurrentRow();
    column = con.CurrentColumn();
  };
  auto rub_out = [&] {
    if (text.empty()) return;
    // Stops at column 1 rather than passing the left edge. The two blanks wipe the rubbed-out
    // character and the cell after it, where the cursor stood.
    int left = std::max(1, column - 1);
    con.Locate(row, left);
    con.PrintText("  ");
    con.Locate(row, left);
    column = left;
    text.pop_back();
  };

  for (;;) {
    std::string key = con.WaitKey();
    bool caps = con.CapsLock();
    if (key.empty()) continue;
    if (key.size() == 1) {
      char ch = key[0];
      if (ch == '\x1b') {
        text = std::string(1, '\x1b');
        break;
      }
      if (ch == '\r') break;
      if (ch == '\t') continue;
      if (ch == '\b') {
        rub_out();
      } else {
        enter(ch);
      }
      continue;
    }
    if (key[0] != '\0') continue;
    char scan = key.back();
    bool turkish = false;
    for (const auto& t : kTurkishKeys) {
      if (t.scan == scan) {
        enter(caps ? t.capital : t.small);
        turkish = true;
      }
    }
    if (turkish) continue;
    if (scan == keys::kLeft) {
      rub_out();
    } else if (scan == keys::kRight) {
      if (!full()) {
        con.PrintText(" ");
        text += ' ';
        ++column;
      }
    } else if (scan == keys::kDown) {
      // Returns past the trimming below, so typed blanks survive in front of the mark; an empty
      // field gives the mark alone.
      text += '\xFF';
      return;
    } else if (scan == keys::kUp) {
      text += '\xFE';
      return;
    }
  }
  text = std::string(TrimBlanks(text));
}

}  // namespace vemko
