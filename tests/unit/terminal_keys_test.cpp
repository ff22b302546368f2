// SPDX-License-Identifier: GPL-3.0-or-later
// Keys read from a real pseudo-terminal: what is typed while the terminal
// is smaller than 80x24 is dropped, and keys come again once it is large.
#include "platform/terminal_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/terminal_session.h"

namespace vemko {
namespace {

class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios modes {};
    if (slave_ >= 0 && ::tcgetattr(slave_, &modes) == 0) {
      ::cfmakeraw(&modes);
      ::tcsetattr(slave_, TCSANOW, &modes);
    }
  }
  ~Pty() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool ok() const { return slave_ >= 0; }
  int slave() const { return slave_; }

  void Resize(int rows, int columns) {
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(slave_, TIOCSWINSZ, &ws);
  }
  // Types bytes and waits until they have reached the program's side.
  void Type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    for (int waiting = 0; Pending() < static_cast<int>(bytes.size()); ++waiting) {
      ASSERT_LT(waiting, 1000000) << "typed bytes never arrived";
      ::sched_yield();
    }
  }
  int Pending() const {
    int n = 0;
    ::ioctl(slave_, FIONREAD, &n);
    return n;
  }

 private:
  int master_ = -1, slave_ = -1;
};

TEST(TerminalKeys, KeysTypedOnATooSmallTerminalAreDropped) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  TerminalSession session(pty.slave(), pty.slave());  // never started
  TerminalKeys keys(session, nullptr);

  struct Case {
    int rows, columns;
  };
  for (const Case& small : {Case{23, 80}, Case{24, 79}, Case{10, 40}}) {
    pty.Resize(small.rows, small.columns);
    pty.Type("\x1bx");
    EXPECT_EQ(keys.Poll(), "") << small.rows << "x" << small.columns;
    EXPECT_EQ(pty.Pending(), 0) << "read and forgotten";
  }

  pty.Resize(24, 80);
  pty.Type("a\x1b[A");
  EXPECT_EQ(keys.Wait(), "a");
  EXPECT_EQ(keys.Wait(), std::string("\0H", 2));
  pty.Resize(30, 100);
  pty.Type("b");
  EXPECT_EQ(keys.Wait(), "b");
}

// The keys of the terminal's terminfo entry that the table does not know.
TEST(TerminalKeys, KeysOfTheTerminfoEntry) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  pty.Resize(25, 80);
  auto entry = ReadTerminfo("sun");
  ASSERT_TRUE(entry) << "no terminfo entry for sun (ncurses-base)";
  TerminalSession session(pty.slave(), pty.slave(), DeriveTerminalCaps("sun", &*entry, nullptr, nullptr));
  TerminalKeys keys(session, nullptr);
  pty.Type("\x1b[224z\x1b[214z\x1b[A");
  EXPECT_EQ(keys.Wait(), std::string("\0;", 2));  // F1
  EXPECT_EQ(keys.Wait(), std::string("\0G", 2));  // Home
  EXPECT_EQ(keys.Wait(), std::string("\0H", 2));  // Up, from the table
}

}  // namespace
}  // namespace vemko
