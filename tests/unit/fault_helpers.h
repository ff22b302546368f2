// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the write-fault tests: a child process killed at a chosen
// write step, a child without root's privileges, and a small tmpfs.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include "system/files.h"

namespace vemko::test {

// Runs `work` in a child that is killed before its write step `step`.
// True when the kill came; false when the work ended first.
inline bool KilledAtStep(int step, const std::function<void()>& work) {
  pid_t pid = ::fork();
  if (pid == 0) {
    SetWriteFaults({.kill_at = step});
    try {
      work();
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Runs `work` in a child as the user nobody and gives back what it returns.
// Empty when privileges could not be dropped.
// Runs `work` in a child that first calls `become` (a change of identity,
// of folder, ...): work's text when `become` succeeded, else `not_run`.
// What work throws is told as "exception[: what]".
inline std::string InChild(const std::function<bool()>& become, const std::function<std::string()>& work,
                           const std::string& not_run) {
  int fds[2];
  if (::pipe(fds) != 0) return not_run;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string out = "n";
    if (become()) {
      try {
        out = "y" + work();
      } catch (const std::exception& e) {
        out = std::string("yexception: ") + e.what();
      } catch (...) {
        out = "yexception";
      }
    }
    ssize_t ignored = ::write(fds[1], out.data(), out.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return out.rfind('y', 0) == 0 ? out.substr(1) : not_run;
}

inline std::string AsNobody(const std::function<std::string()>& work) {
  return InChild(
      [] {
        return ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
               ::setresuid(65534, 65534, 65534) == 0;
      },
      [&work] {
        try {
          return work();
        } catch (...) {
          return std::string("exception");
        }
      },
      std::string());
}

// A tmpfs of `bytes` mounted on a fresh folder, which is the current
// directory while it lives. mounted() is false where mounting is refused.
class SmallDisk {
 public:
  explicit SmallDisk(size_t bytes) {
    char tmpl[] = "/tmp/vemko-disk-XXXXXX";
    path_ = ::mkdtemp(tmpl);
    old_ = std::filesystem::current_path();
    std::string options = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (mounted_) std::filesystem::current_path(path_);
  }
  ~SmallDisk() {
    std::filesystem::current_path(old_);
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  bool mounted() const { return mounted_; }
  bool MakeReadOnly() {
    return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  // Fills the disk to the last byte with the file "filler".
  void Fill() {
    int fd = ::open("filler", O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, "f", 1) > 0) {
    }
    ::close(fd);
  }

 private:
  std::filesystem::path path_, old_;
  bool mounted_ = false;
};

}  // namespace vemko::test
