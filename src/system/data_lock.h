// One Vemko at a time on a data directory: the work files ("sil", "temp",
// "scr.scr", ...) have fixed names, so two programs would mix them up.
#pragma once

namespace vemko {

inline constexpr char kDataLockFile[] = ".vemko.lock";

// Takes the lock of the current directory for the life of the process: the
// file ".vemko.lock" holding this process's PID, locked with flock, which
// the system lets go when the process ends, however it ends. Returns 0
// when the lock is taken, and also when the directory cannot hold one (a
// read-only one: the program goes on without); else the PID of the
// process that holds it (-1 when that cannot be read).
int LockDataDirectory();

}  // namespace vemko
