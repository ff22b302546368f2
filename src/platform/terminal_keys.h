// SPDX-License-Identifier: GPL-3.0-or-later
// Keys from a real terminal: bytes read with poll(2) and read(2), turned
// into DOS key strings by the KeyDecoder. Waiting happens in the kernel.
// While the terminal is smaller than 80x24 (the display shows only a
// notice) no key comes: what is typed blind is dropped, and the program
// waits until the terminal is large enough or Ctrl+C ends it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "console/devices.h"
#include "platform/key_decoder.h"
#include "platform/terminal_viewport.h"

namespace vemko {

class TerminalSession;

class TerminalKeys : public KeySource {
 public:
  // `refresh` runs on every wake-up (it redraws after a window resize).
  // The key sequences of the session's terminfo entry join the decoder's.
  TerminalKeys(TerminalSession& session, std::function<void()> refresh);

  // Returns at once; a caller that polls again straight after an empty poll
  // waits up to kIdleWaitMs in the kernel, so a polling loop never spins.
  std::string Poll() override;
  std::string Wait() override;
  bool CapsLock() const override { return decoder_.caps_lock(); }
  void Discard() override;

  static constexpr int kIdleWaitMs = 10;
  static constexpr int kNeededRows = kLeastRows, kNeededColumns = kLeastColumns;
  static constexpr int kWakeMs = 50;
  // Exit status when the input ends (the terminal was closed): nothing is
  // lost, since every write of the program is whole before it waits for keys.
  static constexpr int kInputEndedStatus = 0;

 private:
  // Waits up to timeout_ms for input and feeds what came to the decoder.
  // Ends the process when the terminal has gone.
  void ReadInput(int timeout_ms);
  int TimeoutFor(int64_t now, int cap) const;
  bool TooSmall() const;
  // Waits up to timeout_ms for input and forgets it.
  void DropWhileTooSmall(int timeout_ms);

  TerminalSession& session_;
  std::function<void()> refresh_;
  KeyDecoder decoder_;
  bool last_poll_empty_ = false;
};

// Milliseconds of a monotonic clock.
int64_t MonotonicMs();

}  // namespace vemko
