// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "console/console.h"
#include "system/slot_list.h"

namespace vemko {

// Runs one pull-down menu over items 1..count of `items`, inside a window
// drawn at (row, column). count comes back as the result code: 0 Esc,
// 1..count the chosen item, 2000 Right, 2001 Left. Alt+X ends the program.
void MenuSelect(Console& con, const SlotList& items, int row, int column, int& count);

}  // namespace vemko
