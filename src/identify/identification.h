// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"

namespace vemko {

// The identification screen; every way out restarts the program.
[[noreturn]] void RunIdentification(App& app);

}  // namespace vemko
