#pragma once

#include <memory>

#include "shell/outside_commands.h"

namespace vemko {

// The lab's printer: CUPS's default destination, printed with `lp` or the
// command in VEMKO_PRINT.
std::unique_ptr<Printer> MakePrinter();

}  // namespace vemko
