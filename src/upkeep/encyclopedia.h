#pragma once

#include <string>
#include <vector>

#include "app/app.h"

namespace vemko {

// The alphabetical list with Read (EncyclopediaMode 1) or Edit (0).
// Returns when the user leaves the list (back to the Encyclopedia
// pull-down); otherwise restarts the program.
void RunEncyclopedia(App& app);

// Puts names slots 1..bacteriumCount in alphabetical order through the
// sort command: writes them to the work file `work`, runs "sort<work>temp"
// and reads "temp" back, each line padded or cut to the list width. The
// record kept beside each name moves with it. Returns, for each sorted
// slot, the slot it came from (0 for a line the sort made up). When "temp"
// cannot be read whole the names stay in their order. "temp" stays on disk.
std::vector<int> SortNameList(App& app, const std::string& work);

}  // namespace vemko
