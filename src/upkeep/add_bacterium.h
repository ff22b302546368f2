// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"

namespace vemko {

// Adds a bacterium. Returns to go back to the Utility pull-down, or
// restarts the program after a duplicate name.
void AddBacterium(App& app);

}  // namespace vemko
