// The one place where run-time errors end up. An error announced by
// setting ErrorExpected passes in silence and clears the flag; any other is
// shown as " Error Number" and its code, and waits for one key.
#pragma once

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

  bool ErrorExpected = false;
  // The codes shown so far (for tests and the reliability log).
  int shown_count = 0;
  int last_code = 0;

 private:
  Console& console_;
};

}  // namespace vemko
