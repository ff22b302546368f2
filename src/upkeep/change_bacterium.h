// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"

namespace vemko {

// Edits one bacterium's percentages; every way out restarts the program.
[[noreturn]] void ChangeBacterium(App& app);

}  // namespace vemko
