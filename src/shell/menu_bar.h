// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"

namespace vemko {

// The start-up (desktop and menu bar) and the bar loop. Never returns:
// it ends with RestartRequest or ExitRequest.
[[noreturn]] void RunStartup(App& app);

}  // namespace vemko
