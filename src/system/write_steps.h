// SPDX-License-Identifier: GPL-3.0-or-later
// The system calls of the write path, each one named step: counted, traced
// for tests, and the place where faults are injected.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemko {

enum class WriteStep { kOpen, kWrite, kFsync, kClose, kRename, kSyncDirectory, kRemove, kRead, kMakeFolder };
std::string_view StepName(WriteStep step);

// Fault injection for tests. Every step but kRead is counted from 1. Before
// step kill_at the process kills itself (SIGKILL). Step fail_at fails with
// fail_errno: instead of running, or, with fail_after, once it has run (an
// fsync that reports EIO after the data went out; a rename cannot fail
// after it was made, so there the failure comes first).
// VEMKO_FAULT_KILL_AT=n in the environment sets kill_at for the whole run.
struct WriteFaults {
  int kill_at = 0;
  int fail_at = 0;
  int fail_errno = 0;
  bool fail_after = false;
};
// Sets the faults and starts counting again from step 1.
void SetWriteFaults(const WriteFaults& faults);
// The steps taken since the last SetWriteFaults (or the start).
int WriteStepCount();

// One traced step: what was done, to which file.
struct TracedStep {
  WriteStep step;
  std::string file;
  bool operator==(const TracedStep&) const = default;
};
// Records every step (reads too) into *trace from now on; nullptr stops.
void TraceWriteSteps(std::vector<TracedStep>* trace);

// Before the call of a step: false (errno set) when it is to fail instead.
bool StepBegins(WriteStep step, std::string_view file);
// After the call, with its outcome: false (errno set) when it failed or is
// to be reported as failed.
bool StepEnds(bool succeeded);
// A read of a whole file, for the trace only (never counted or failed).
void NoteRead(std::string_view file);

}  // namespace vemko
