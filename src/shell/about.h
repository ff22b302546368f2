#pragma once

#include "shell/app.h"

namespace vemko {

// The screen behind the system item; returns after the last key.
void ShowAbout(App& app);

}  // namespace vemko
