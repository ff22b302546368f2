// SPDX-License-Identifier: GPL-3.0-or-later
// Which rows of the Screen a terminal shorter than the Screen shows.
#pragma once

#include "console/devices.h"
#include "console/screen.h"

namespace vemko {

// The smallest terminal that shows the screens; a smaller one gets a notice.
inline constexpr int kLeastRows = 24, kLeastColumns = 80;

// The number of Screen rows above the view on a terminal of `rows` rows
// (0 when the whole Screen fits). The 25-row screen on 24 rows leaves out
// row 25 while it holds nothing the user waits for (blanks, the desktop
// pattern); otherwise row 1, the menu bar, unless the cursor or a
// highlight is on row 1 and not on row 25. A taller screen (the About
// screen's 30 rows) follows the cursor from `previous_top` on.
int ViewTop(const Screen& screen, const CursorInfo& cursor, int rows, int previous_top);

}  // namespace vemko
