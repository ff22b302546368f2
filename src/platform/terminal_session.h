// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal as a full-screen program takes it: raw input, the alternate
// screen, the cursor hidden, no autowrap. Every set-up step registers its
// undo; Stop runs them in reverse, and so does every signal that ends the
// process, before the signal takes its course. A stop (SIGTSTP) gives the
// terminal back first and takes it again on continue, asking for a redraw.
// Ctrl+C and Ctrl+Z keep their meaning (SIGINT, SIGTSTP). SIGKILL alone
// cannot be caught: the shell then takes its own modes back, and
// "tput rmcup; tput cnorm" (or reset) brings back the main screen and cursor.
#pragma once

#include "platform/terminal_caps.h"

namespace vemko {

class TerminalSession {
 public:
  // The set-up sequences come from `caps` (by default an xterm's).
  TerminalSession(int in_fd = 0, int out_fd = 1, TerminalCaps caps = DefaultTerminalCaps(ColorMode::k256));
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Takes the terminal (again after Stop). The first Start installs the
  // signal handlers; one session per process.
  void Start();
  // Gives the terminal back as it was found.
  void Stop();
  bool active() const;

  const TerminalCaps& caps() const { return caps_; }
  int in_fd() const { return in_fd_; }
  int out_fd() const { return out_fd_; }

  // The terminal's size in rows and columns (80x25 when it cannot be asked),
  // asked once after each change of the window size and each Start.
  void Size(int* rows, int* columns) const;
  // True once after each change of the window size, and after the process
  // was continued: what the terminal shows must be drawn again.
  static bool TakeResize();
  // The terminal has gone away (end of input, hang-up): restore what can be
  // restored and end the process with `status`.
  [[noreturn]] void EndLost(int status);

 private:
  int in_fd_, out_fd_;
  TerminalCaps caps_;
  mutable bool size_known_ = false;
  mutable long size_changes_ = 0;
  mutable int rows_ = 25, columns_ = 80;
};

}  // namespace vemko
