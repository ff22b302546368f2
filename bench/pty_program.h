// SPDX-License-Identifier: GPL-3.0-or-later
// A real program in a fresh pseudo-terminal of 80x25, as a user's terminal
// runs it: its output read back, keys sent, its memory read from /proc.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_machine.h"

namespace vemko::bench {

class PtyProgram {
 public:
  PtyProgram() = default;
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;
  ~PtyProgram() { Stop(); }

  // Starts args[0] (a path) with TERM=xterm-256color, LANG=C.UTF-8 and the
  // sound off, in the current directory; false when it could not be.
  bool Start(const std::vector<std::string>& args) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return false;
    std::string slave_name = ::ptsname(master_);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ::ioctl(master_, TIOCSWINSZ, &ws);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    started_ = Clock::now();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      int slave = ::open(slave_name.c_str(), O_RDWR);
      if (slave < 0) ::_exit(127);
      ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::dup2(slave, 2);
      if (slave > 2) ::close(slave);
      ::setenv("TERM", "xterm-256color", 1);
      ::unsetenv("COLORTERM");
      ::setenv("LANG", "C.UTF-8", 1);
      ::setenv("VEMKO_SOUND", "off", 1);
      // less as it comes, without the user's settings or input filters.
      ::unsetenv("LESS");
      ::unsetenv("LESSOPEN");
      ::unsetenv("LESSCLOSE");
      ::setenv("LESSHISTFILE", "-", 1);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid_ > 0;
  }

  // Reads the output until done(output) holds; false when the program ended
  // or the time ran out first.
  bool ReadUntil(const std::function<bool(const std::string&)>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto deadline = Clock::now() + limit;
    char buf[65536];
    while (!ended_) {
      if (done && done(output_)) return true;
      pollfd pfd{master_, POLLIN, 0};
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
      if (left <= 0 || ::poll(&pfd, 1, left) <= 0) return false;
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) {  // EIO once the slave side is closed: the program ended
        ended_ = true;
        ended_at_ = Clock::now();
        break;
      }
      output_.append(buf, static_cast<size_t>(n));
    }
    return done && done(output_);
  }

  bool ended() const { return ended_; }
  // Seconds from the start to the end of the program.
  double EndSeconds() const { return Seconds(started_, ended_at_); }
  double SecondsSoFar() const { return Seconds(started_, Clock::now()); }

  void Send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }

  // A figure of /proc/PID/status in kB ("VmRSS", "VmHWM"), or -1.
  long StatusKb(const std::string& field) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
  }
  // Sets the peak resident size back to the present one.
  bool ResetPeak() const {
    std::ofstream out("/proc/" + std::to_string(pid_) + "/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Keep reading while it restores the terminal, so it never blocks.
    char buf[65536];
    for (;;) {
      pollfd pfd{master_, POLLIN, 0};
      if (::poll(&pfd, 1, 200) <= 0 || ::read(master_, buf, sizeof buf) <= 0) break;
    }
    ::close(master_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    master_ = -1;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  bool ended_ = false;
  Clock::time_point started_, ended_at_;
};

}  // namespace vemko::bench
