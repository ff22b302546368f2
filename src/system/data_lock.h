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
// process that holds it (-1 when that cannot be read). *unguarded (when
// given) is set where the file system takes no locks (ENOLCK, some network
// file systems): the program goes on, but a second one would not be kept
// out, and kUnguardedNotice says so.
int LockDataDirectory(bool* unguarded = nullptr);
inline constexpr char kUnguardedNotice[] =
    "This folder takes no locks: a second Vemko on it would not be stopped";

}  // namespace vemko
