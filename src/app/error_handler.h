// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where run-time errors end up. An error announced by
// setting ErrorExpected passes in silence and clears the flag; any other is
// shown as " Error Number" and its code, and waits for one key.
#pragma once

#include <functional>
#include <string_view>

#include "console/console.h"

namespace vemko {

class ErrorHandler {
 public:
  explicit ErrorHandler(Console& console) : console_(console) {}

  // Sets the flag just before an operation that may fail.
  void Expect() { ErrorExpected = true; }
  // Reads and clears the flag: true when the guarded operation succeeded.
  bool Succeeded() {
    bool ok = ErrorExpected;
    ErrorExpected = false;
    return ok;
  }

  void Handle(int code);
  // A message of the program's own in the same place and the same way: the
  // line at the cursor, a line end, one key.
  void Tell(std::string_view line);

  bool ErrorExpected = false;
  // While set, a message's cells are put back after its key, so that its
  // line end cannot leave a scrolled screen behind (the test grid).
  bool restore_after_key = false;
  // The codes shown so far (for tests and the reliability log).
  int shown_count = 0;
  int last_code = 0;

 private:
  // Writes a message, waits for its key, and puts the screen back when asked.
  void Shown(const std::function<void()>& write);
  Console& console_;
};

}  // namespace vemko
