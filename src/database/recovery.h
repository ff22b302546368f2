// SPDX-License-Identifier: GPL-3.0-or-later
// Finishing, at start-up, a bacterium addition that a stop cut short.
// Adding writes "index", then "bak.bak", then the encyclopedia file, each
// whole, between writing its intent file and removing it; only that file
// is taken as proof that an addition was under way.
#pragma once

#include <string>

#include "database/addition_intent.h"

namespace vemko {

// Without an intent file: nothing is read or written, and the answer is
// empty. With one: the files that have not had their part of the addition
// yet get it (an encyclopedia file that exists is never replaced), the
// intent file goes, and the answer is one line for the user saying what
// was done (or why nothing was: files changed since, or a failure, after
// which the intent stays for the next start).
std::string FinishInterruptedAddition();

}  // namespace vemko
