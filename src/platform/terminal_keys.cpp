// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/terminal_session.h"

namespace vemko {

// Moves bytes from the terminal into the key decoder and hands out finished keys. ReadInput feeds
// what it reads with a time stamp; Poll and Wait then ask the decoder for the next key. Both run
// refresh_ first and drop input while the terminal is too small. They share last_poll_empty_,
// which decides whether a Poll may block.
int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TerminalKeys::TerminalKeys(TerminalSession& session, std::function<void()> refresh)
    : session_(session), refresh_(std::move(refresh)) {
  decoder_.AddSequences(session.caps().keys);
}

void TerminalKeys::ReadInput(int timeout_ms) {
  struct pollfd p {};
  p.fd = session_.in_fd();
  p.events = POLLIN;
  int r = ::poll(&p, 1, timeout_ms);
  if (r <= 0) return;  // timeout, or a signal (resize) to act on
  if (p.revents & POLLIN) {
    char buf[4096];
    ssize_t n = ::read(p.fd, buf, sizeof buf);
    if (n > 0) {
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), MonotonicMs());
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    session_.EndLost(kInputEndedStatus);  // end of input, or EIO: the terminal is gone
  }
  // Input still readable at a hang-up is taken first, because the POLLIN branch above returns or
  // ends the process.
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) session_.EndLost(kInputEndedStatus);
}

int TerminalKeys::TimeoutFor(int64_t now, int cap) const {
  int64_t pending = decoder_.PendingDelay(now);
  if (pending < 0) return cap;
  // The extra millisecond makes the wait outlast the delay: 4 pending gives 5, while 20 under a
  // cap of 10 gives 10.
  return static_cast<int>(std::min<int64_t>(pending + 1, cap));
}

bool TerminalKeys::TooSmall() const {
  int rows = 0, columns = 0;
  session_.Size(&rows, &columns);
  return rows < kNeededRows || columns < kNeededColumns;
}

void TerminalKeys::DropWhileTooSmall(int timeout_ms) {
  ReadInput(timeout_ms);
  decoder_.Reset();
}

std::string TerminalKeys::Poll() {
  if (refresh_) refresh_();
  if (TooSmall()) {
    DropWhileTooSmall(last_poll_empty_ ? kIdleWaitMs : 0);
    last_poll_empty_ = true;
    return {};
  }
  ReadInput(0);
  std::string key = decoder_.Next(MonotonicMs());
  // Only a second empty poll in a row waits, so a single check between other work costs no delay.
  if (key.empty() && last_poll_empty_) {
    ReadInput(TimeoutFor(MonotonicMs(), kIdleWaitMs));
    key = decoder_.Next(MonotonicMs());
  }
  last_poll_empty_ = key.empty();
  return key;
}

std::string TerminalKeys::Wait() {
  // The next Poll after a Wait thus returns without blocking.
  last_poll_empty_ = false;
  for (;;) {
    if (refresh_) refresh_();
    if (TooSmall()) {
      DropWhileTooSmall(kWakeMs);
      continue;
    }
    int64_t now = MonotonicMs();
    std::string key = decoder_.Next(now);
    if (!key.empty()) return key;
    // A signal cuts this wait short, so refresh_ runs again at once.
    ReadInput(TimeoutFor(now, kWakeMs));
  }
}

void TerminalKeys::Discard() {
  ::tcflush(session_.in_fd(), TCIFLUSH);
  // The bound keeps a steady stream of input from holding the program here.
  for (int i = 0; i < 64; ++i) {
    struct pollfd p {};
    p.fd = session_.in_fd();
    p.events = POLLIN;
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
    ReadInput(0);
  }
  decoder_.Reset();
}

}  // namespace vemko
