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

TEST(TerminalSession, BlockCursorByTerminal) {
  struct Case {
    const char* term;
    std::string enter, leave;
  } cases[] = {
      {"xterm-256color", "\x1b[1 q", "\x1b[0 q"},
      {"tmux-256color", "\x1b[1 q", "\x1b[0 q"},
      {nullptr, "\x1b[1 q", "\x1b[0 q"},
      {"linux", "\x1b[?6c", "\x1b[?0c"},
  };
  for (const auto& c : cases) {
    CursorShapeBytes bytes = BlockCursorFor(c.term);
    EXPECT_EQ(bytes.enter, c.enter) << (c.term ? c.term : "unset");
    EXPECT_EQ(bytes.leave, c.leave) << (c.term ? c.term : "unset");
  }
}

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

TEST(TerminalSession, TakesTheBlockCursorAndGivesTheUsersBack) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  ::setenv("TERM", "xterm-256color", 1);
  {
    TerminalSession session(slave, slave);
    session.Start();
    std::string taken = Drain(master);
    EXPECT_NE(taken.find("\x1b[?25l"), std::string::npos);
    EXPECT_NE(taken.find("\x1b[1 q"), std::string::npos);
    session.Stop();
    std::string given = Drain(master);
    auto shape = given.find("\x1b[0 q");
    ASSERT_NE(shape, std::string::npos);
    EXPECT_LT(shape, given.find("\x1b[?1049l"));  // undone in reverse
  }
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace vemko
