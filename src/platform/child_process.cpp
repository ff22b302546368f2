// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace vemko {
namespace {

std::string FailureMessage(const std::string& name, int err) {
  if (err == ENOENT) return name + ": command not found";
  return name + ": " + std::strerror(err);
}

// In the forked child: only async-signal-safe calls. The signals get their
// default actions and the mask is emptied; a failed exec sends its errno
// through report_fd.
[[noreturn]] void ExecChild(char* const* args, int child_stderr, int report_fd) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE}) ::sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (child_stderr >= 0 && child_stderr != 2) ::dup2(child_stderr, 2);
  ::execvp(args[0], args);
  int err = errno;
  ssize_t ignored = ::write(report_fd, &err, sizeof err);
  (void)ignored;
  ::_exit(127);
}

}  // namespace

ChildStatusKept::ChildStatusKept() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGCHLD, &dfl, &old_);
}

ChildStatusKept::~ChildStatusKept() { ::sigaction(SIGCHLD, &old_, nullptr); }

int PosixProcessRunner::Run(const std::vector<std::string>& argv, std::string* message) {
  if (argv.empty() || argv[0].empty()) {
    if (message) *message = ": command not found";
    return -1;
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec
  // closes it (close-on-exec) and the parent reads nothing.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    if (message) *message = FailureMessage(argv[0], errno);
    return -1;
  }
  // Like system(): the keyboard's interrupt and quit belong to the child.
  ChildStatusKept status_kept;
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);

  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    ExecChild(args.data(), child_stderr_, report[1]);
  }
  int fork_errno = errno;
  ::close(report[1]);
  int status = -1;
  if (pid < 0) {
    if (message) *message = FailureMessage(argv[0], fork_errno);
  } else {
    int err = 0;
    ssize_t n;
    do {
      n = ::read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    int wstatus = 0;
    pid_t waited;
    while ((waited = ::waitpid(pid, &wstatus, 0)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof err)) {
      if (message) *message = FailureMessage(argv[0], err);
    } else if (waited != pid) {
      if (message) *message = FailureMessage(argv[0], errno);
    } else if (WIFEXITED(wstatus)) {
      status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
      status = 128 + WTERMSIG(wstatus);
    }
  }
  ::close(report[0]);
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  return status;
}

}  // namespace vemko
