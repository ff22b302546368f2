#pragma once

#include "shell/app.h"

namespace vemko {

// The alphabetical list with Read (EncyclopediaMode 1) or Edit (0).
// Returns when the user leaves the list (back to the Encyclopedia
// pull-down); otherwise restarts the program.
void RunEncyclopedia(App& app);

}  // namespace vemko
