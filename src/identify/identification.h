#pragma once

#include "app/app.h"

namespace vemko {

// The identification screen; every way out restarts the program.
[[noreturn]] void RunIdentification(App& app);

}  // namespace vemko
