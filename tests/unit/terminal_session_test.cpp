// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal as the session takes it and gives it back, read from the
// far side of a pseudo-terminal.
#include "platform/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vemko {
namespace {

// What the program side wrote so far.
std::string Drain(int master) {
  std::string out;
  char buf[4096];
  pollfd p{master, POLLIN, 0};
  while (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Pty() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool ok() const { return slave_ >= 0; }
  int master() const { return master_; }
  int slave() const { return slave_; }

 private:
  int master_ = -1, slave_ = -1;
};

TerminalCaps CapsOf(const char* term) {
  auto entry = ReadTerminfo(term);
  return DeriveTerminalCaps(term, entry ? &*entry : nullptr, nullptr, nullptr);
}

TEST(TerminalSession, TakesTheBlockCursorAndGivesTheUsersBack) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  TerminalSession session(pty.slave(), pty.slave(), CapsOf("xterm-256color"));
  session.Start();
  std::string taken = Drain(pty.master());
  EXPECT_NE(taken.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(taken.find("\x1b[?25l"), std::string::npos);
  EXPECT_NE(taken.find("\x1b[1 q"), std::string::npos);
  session.Stop();
  std::string given = Drain(pty.master());
  auto shape = given.find("\x1b[2 q");  // the entry's Se
  ASSERT_NE(shape, std::string::npos);
  EXPECT_LT(given.find("\x1b[?12l\x1b[?25h"), shape);  // undone in reverse
  EXPECT_LT(shape, given.find("\x1b[?1049l"));
}

// The Linux console has no alternate screen: the screen is cleared when
// the terminal is given back, after everything else.
TEST(TerminalSession, WithoutAnAlternateScreenClearsAtTheEnd) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  TerminalSession session(pty.slave(), pty.slave(), CapsOf("linux"));
  session.Start();
  std::string taken = Drain(pty.master());
  EXPECT_EQ(taken.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(taken.find("\x1b[?6c"), std::string::npos);
  EXPECT_EQ(taken.find("\x1b[?1c"), std::string::npos) << "hidden, not shrunk: the frames show it again";
  session.Stop();
  std::string given = Drain(pty.master());
  ASSERT_GE(given.size(), 10u);
  EXPECT_EQ(given.substr(given.size() - 10), "\x1b[0m\x1b[H\x1b[J");
  EXPECT_NE(given.find("\x1b[?0c"), std::string::npos);
}

}  // namespace
}  // namespace vemko
