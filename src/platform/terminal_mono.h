// SPDX-License-Identifier: GPL-3.0-or-later
// The PC attributes on a terminal without colours: reverse video, bold,
// underline and blink, so that every bar and highlight stays visible.
#pragma once

#include <cstdint>

namespace vemko {

struct MonoLook {
  bool reverse = false, bold = false, underline = false, blink = false;
  bool operator==(const MonoLook&) const = default;
};

// Light grey and cyan backgrounds (the desktop, the menu bar, the windows,
// the status lines) show in reverse video; every other background in normal
// video, so that the green bars and highlights inside a grey window stand
// out of it. A bright foreground is bold; red, the colour of the hot
// letters and keys, underlines a character that is neither blank nor a
// box or shade glyph; the blink bit blinks.
MonoLook MonoFor(uint8_t attr, uint8_t ch);

}  // namespace vemko
