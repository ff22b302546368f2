// SPDX-License-Identifier: GPL-3.0-or-later
// Outside programs started with an argument vector (fork and execvp), on the
// terminal as it is, and waited for.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "app/outside_programs.h"

namespace vemko {

class PosixProcessRunner : public ProcessRunner {
 public:
  // child_stderr: the descriptor the child gets as its standard error (the
  // terminal, while our own stderr goes elsewhere); -1 keeps ours.
  explicit PosixProcessRunner(int child_stderr = -1) : child_stderr_(child_stderr) {}
  // The exit status (128 + signal when the program was killed), or -1 with
  // the system's words ("okuma: command not found") when it did not start.
  int Run(const std::vector<std::string>& argv, std::string* message) override;

 private:
  int child_stderr_;
};

// SIGCHLD at its default action for the life of the object: a program
// started with it ignored would have its children's exit status thrown
// away, and a failed command would look like one that worked.
class ChildStatusKept {
 public:
  ChildStatusKept();
  ~ChildStatusKept();
  ChildStatusKept(const ChildStatusKept&) = delete;
  ChildStatusKept& operator=(const ChildStatusKept&) = delete;

 private:
  struct sigaction old_;
};

}  // namespace vemko
