// SPDX-License-Identifier: GPL-3.0-or-later
// A private data directory for a fuzz target: in memory where it can be
// (every file written is flushed), removed when the process exits, and
// also when a finding aborts it, so that no run leaves a folder behind.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace vemko::fuzz {

namespace scratch_detail {

inline std::filesystem::path*& Dir() {
  static std::filesystem::path* dir = nullptr;
  return dir;
}

inline void Remove() {
  if (Dir() == nullptr) return;
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(*Dir(), ec);
}

constexpr int kDeadly[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
inline struct sigaction g_before[32];

// Dying anyway: the folder goes, then the handler that was there (the
// fuzzer's, which writes the finding) takes the signal.
inline void OnDeadlySignal(int sig) {
  Remove();
  ::sigaction(sig, &g_before[sig], nullptr);
  ::raise(sig);
}

}  // namespace scratch_detail

// The folders "PREFIX-PID-XXXXXX" of processes that are gone: a death
// no handler saw (a sanitizer's own exit) leaves its folder to the next run.
inline void RemoveFoldersOfEndedRuns(const std::string& parent, const std::string& prefix) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(parent, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind(prefix + "-", 0) != 0) continue;
    std::string rest = name.substr(prefix.size() + 1);
    size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash) continue;
    pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
    if (::kill(pid, 0) != 0 && errno == ESRCH) std::filesystem::remove_all(e.path(), ec);
  }
}

// Made on the first call with `prefix` ("vemko-keys"); the same after.
inline const std::filesystem::path& ScratchDir(const char* prefix) {
  using namespace scratch_detail;
  if (Dir() == nullptr) {
    const std::string own = std::string(prefix) + "-" + std::to_string(::getpid()) + "-XXXXXX";
    RemoveFoldersOfEndedRuns("/dev/shm", prefix);
    RemoveFoldersOfEndedRuns("/tmp", prefix);
    std::string shm = "/dev/shm/" + own;
    std::string tmp = "/tmp/" + own;
    char* made = ::mkdtemp(shm.data());
    if (made == nullptr) made = ::mkdtemp(tmp.data());
    if (made == nullptr) std::abort();
    Dir() = new std::filesystem::path(made);
    std::atexit(Remove);
    for (int sig : kDeadly) {
      struct sigaction action {};
      action.sa_handler = OnDeadlySignal;
      sigemptyset(&action.sa_mask);
      ::sigaction(sig, &action, &g_before[sig]);
    }
  }
  return *Dir();
}

}  // namespace vemko::fuzz
