// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/write_steps.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>

#include "system/data_path.h"

namespace vemko {
namespace {

// Numbers the steps of file writing and can make a chosen one fail or kill the process. A caller
// puts StepBegins before a system call and StepEnds after it: the first counts, traces and may
// refuse the step, the second turns a call that has run into a failure if the first flagged it.
// The state between them is in plain globals without a lock.
WriteFaults FaultsFromEnvironment() {
  WriteFaults faults;
  // A step number that is not one (or does not fit an int) sets nothing,
  // rather than wrapping round to some early step.
  if (const char* at = std::getenv("VEMKO_FAULT_KILL_AT")) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(at, &end, 10);
    if (errno == 0 && end != at && *end == '\0' && n > 0 && n <= INT_MAX) faults.kill_at = static_cast<int>(n);
  }
  return faults;
}

// Filled from the environment at start-up; SetWriteFaults replaces it whole, kill_at included.
WriteFaults g_faults = FaultsFromEnvironment();
int g_steps = 0;
bool g_fail_this_after = false;
// Not owned: the vector must outlive the tracing, until another pointer or nullptr is set.
std::vector<TracedStep>* g_trace = nullptr;

}  // namespace

std::string_view StepName(WriteStep step) {
  switch (step) {
    case WriteStep::kOpen: return "open";
    case WriteStep::kWrite: return "write";
    case WriteStep::kFsync: return "fsync";
    case WriteStep::kClose: return "close";
    case WriteStep::kRename: return "rename";
    case WriteStep::kSyncDirectory: return "fsync directory";
    case WriteStep::kRemove: return "remove";
    case WriteStep::kRead: return "read";
    case WriteStep::kMakeFolder: return "make folder";
  }
  return "?";
}

void SetWriteFaults(const WriteFaults& faults) {
  g_faults = faults;
  g_steps = 0;
  g_fail_this_after = false;
}

int WriteStepCount() { return g_steps; }

void TraceWriteSteps(std::vector<TracedStep>* trace) { g_trace = trace; }

bool StepBegins(WriteStep step, std::string_view file) {
  // Each step may change the directory, so its listing is read again.
  if (step != WriteStep::kRead) ForgetDataListing();
  ++g_steps;
  // Recorded before any fault acts, so a step that is refused is in the trace too.
  if (g_trace) g_trace->push_back({step, std::string(file)});
  if (g_faults.kill_at > 0 && g_steps == g_faults.kill_at) ::kill(::getpid(), SIGKILL);
  // Drops a flag left by an earlier step that never reached StepEnds.
  g_fail_this_after = false;
  if (g_faults.fail_at > 0 && g_steps == g_faults.fail_at) {
    if (g_faults.fail_after && step != WriteStep::kRename) {
      g_fail_this_after = true;
      return true;
    }
    errno = g_faults.fail_errno;
    return false;
  }
  return true;
}

bool StepEnds(bool succeeded) {
  if (g_fail_this_after) {
    g_fail_this_after = false;
    // The call itself may have succeeded and set no errno, so the caller's error code has to come
    // from here.
    errno = g_faults.fail_errno;
    return false;
  }
  return succeeded;
}

void NoteRead(std::string_view file) {
  if (g_trace) g_trace->push_back({WriteStep::kRead, std::string(file)});
}

}  // namespace vemko
