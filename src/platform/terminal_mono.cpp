// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal_mono.h"

namespace vemko {

// Splits the attribute into colours and derives each flag separately: 0x74 with 'A' has background
// 7 and foreground 4, hence reversed and underlined.
MonoLook MonoFor(uint8_t attr, uint8_t ch) {
  int fg = attr & 15, bg = attr >> 4 & 7;
  bool box_or_shade = ch >= 0xB0 && ch <= 0xDF;
  bool blank = ch == ' ' || ch == 0 || ch == 0xFF;
  MonoLook look;
  look.reverse = bg == 7 || bg == 3;
  look.bold = fg >= 8;
  look.underline = (fg == 4 || fg == 12) && !box_or_shade && !blank;
  look.blink = (attr & 0x80) != 0;
  return look;
}

}  // namespace vemko
