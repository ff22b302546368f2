// SPDX-License-Identifier: GPL-3.0-or-later
// One Vemko at a time on a data directory: the work files ("sil", "temp",
// "scr.scr", ...) have fixed names, so two programs would mix them up.
#pragma once

#include <string>

namespace vemko {

inline constexpr char kDataLockFile[] = ".vemko.lock";

// Takes the lock of the current directory for the life of the process: the
// file ".vemko.lock" holding this process's PID, locked with flock, which
// the system lets go when the process ends, however it ends. The file is
// made like every file that members share; a link there is never followed.
// Returns 0 when the lock is taken, and also when none can be taken
// (the file cannot be made or opened, is a link not followed, or the file
// system takes no locks: ENOLCK); then *unguarded (when given) is the one
// line that says why and that a second Vemko would not be kept out. Else
// the PID of the process that holds it (-1 when that cannot be read).
int LockDataDirectory(std::string* unguarded = nullptr);

}  // namespace vemko
