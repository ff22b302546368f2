// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/program_version.h"

#ifndef VEMKO_VERSION
// Used only where the build has not defined the version itself.
#define VEMKO_VERSION "unknown"
#endif

namespace vemko {

std::string_view ProgramVersion() { return VEMKO_VERSION; }

}  // namespace vemko
