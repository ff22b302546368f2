// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

namespace vemko {

// The alphabetical list with Read (EncyclopediaMode 1) or Edit (0).
// Returns when the user leaves the list (back to the Encyclopedia
// pull-down); otherwise restarts the program.
void RunEncyclopedia(App& app);

// Puts names slots 1..bacteriumCount in the name order, each padded or cut
// to the list width, leaving the work files that "sort<work>temp" leaves:
// `work` with the names in their order, "temp" with them sorted. The
// record kept beside each name moves with it. Returns, for each sorted
// slot, the slot it came from. When `work` cannot be written the names
// stay in their order. "temp" stays on disk.
std::vector<int> SortNameList(App& app, const std::string& work);

}  // namespace vemko
