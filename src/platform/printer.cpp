// SPDX-License-Identifier: GPL-3.0-or-later
// The printer through CUPS: ready when a default destination exists and
// accepts requests (with VEMKO_PRINT set: when that command can be run); a
// job is the file converted to UTF-8, handed to `lp` or that command.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/child_process.h"
#include "system/codepage.h"
#include "system/files.h"
#include "system/program_path.h"

extern char** environ;

namespace vemko {
namespace cups {
namespace {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The environment with `extra` set (replacing entries of the same names).
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    bool replaced = false;
    for (const auto& x : extra) {
      auto eq = x.find('=');
      if (entry.substr(0, eq + 1) == std::string_view(x).substr(0, eq + 1)) replaced = true;
    }
    if (!replaced) env.emplace_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

using Clock = std::chrono::steady_clock;

// Reads fd to its end, keeping the first 64 KiB: false when the deadline
// came first.
bool ReadToEnd(int fd, Clock::time_point deadline, std::string* out) {
  char buf[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int n = ::poll(&p, 1, static_cast<int>(left));
    if (n <= 0) continue;  // a signal, or the time is up
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    if (out->size() < 65536) out->append(buf, static_cast<size_t>(got));
  }
}

// Waits for the child: the exit status, or -1 when it was killed or cannot
// be waited for. One that has timed out is killed at once; one that closed
// its output but runs on has what is left of its time, then it is killed
// and *timed_out set.
int Reap(pid_t pid, Clock::time_point deadline, bool* timed_out) {
  if (*timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  int nap_ms = 1;
  for (;;) {
    pid_t waited = ::waitpid(pid, &status, *timed_out ? 0 : WNOHANG);
    if (waited < 0 && errno == EINTR) continue;
    if (waited < 0) return -1;  // not ours to wait for
    if (waited == pid) return !*timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (Clock::now() >= deadline) {
      *timed_out = true;
      ::kill(pid, SIGKILL);
    } else {
      ::poll(nullptr, 0, nap_ms);
      nap_ms = std::min(nap_ms * 2, 50);
    }
  }
}

}  // namespace

std::optional<std::string> DefaultDestination(std::string_view lpstat_output) {
  static constexpr std::string_view kMarker = "default destination: ";
  for (auto line : Lines(lpstat_output)) {
    auto at = line.find(kMarker);
    if (at == std::string_view::npos) continue;
    std::string_view name = Trim(line.substr(at + kMarker.size()));
    name = name.substr(0, name.find('/'));
    if (!name.empty()) return std::string(name);
  }
  return std::nullopt;
}

bool AcceptsRequests(std::string_view lpstat_output, std::string_view destination) {
  if (destination.empty()) return false;
  for (auto line : Lines(lpstat_output)) {
    line = Trim(line);
    if (line.size() > destination.size() && line.substr(0, destination.size()) == destination &&
        line.substr(destination.size()).starts_with(" accepting requests"))
      return true;
  }
  return false;
}

std::vector<std::string> PrintCommand(const char* vemko_print) {
  std::vector<std::string> argv;
  if (vemko_print) {
    std::string_view rest(vemko_print);
    while (!rest.empty()) {
      size_t start = rest.find_first_not_of(" \t");
      if (start == std::string_view::npos) break;
      rest.remove_prefix(start);
      size_t end = rest.find_first_of(" \t");
      argv.emplace_back(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end);
    }
  }
  if (argv.empty()) argv.push_back("lp");
  return argv;
}

Captured RunCaptured(const std::vector<std::string>& argv,
                     const std::vector<std::string>& extra_env, int seconds) {
  Captured result;
  if (argv.empty()) return result;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.output = argv[0] + ": " + std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  ChildStatusKept status_kept;
  std::vector<std::string> args = argv;
  std::vector<std::string> env = ChildEnvironment(extra_env);
  auto c_args = CStrings(args);
  auto c_env = CStrings(env);
  pid_t pid = 0;
  int err = ::posix_spawnp(&pid, c_args[0], &actions, &attr, c_args.data(), c_env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[1]);
  if (err != 0) {
    ::close(fds[0]);
    result.output = argv[0] + ": " + std::strerror(err);
    return result;
  }

  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  bool timed_out = !ReadToEnd(fds[0], deadline, &result.output);
  ::close(fds[0]);
  result.status = Reap(pid, deadline, &timed_out);
  if (timed_out) result.output += argv[0] + ": no answer, stopped";
  return result;
}

}  // namespace cups

namespace {

constexpr int kLpstatSeconds = 20;
constexpr int kPrintSeconds = 120;

class CupsPrinter : public Printer {
 public:
  bool Ready() override {
    // A print command of the user's own needs no CUPS queue: it is ready
    // when it can be run.
    const char* own = std::getenv("VEMKO_PRINT");
    if (own && std::string_view(own).find_first_not_of(" \t") != std::string_view::npos)
      return ProgramExists(cups::PrintCommand(own)[0]);
    const std::vector<std::string> c_locale = {"LC_ALL=C"};
    auto dest = cups::RunCaptured({"lpstat", "-d"}, c_locale, kLpstatSeconds);
    auto name = cups::DefaultDestination(dest.output);
    if (dest.status != 0 || !name) return false;
    auto accepting = cups::RunCaptured({"lpstat", "-a", *name}, c_locale, kLpstatSeconds);
    return accepting.status == 0 && cups::AcceptsRequests(accepting.output, *name);
  }

  bool Print(const std::string& path, std::string* message) override {
    // As DOS "type" did, the text goes up to an end-of-file mark.
    std::string bytes;
    if (int err = ReadTextFile(path, &bytes); err != 0) {
      *message = "File not found - " + path;
      if (err != 53) *message = "Cannot read " + path;
      return false;
    }
    return PrintUtf8(std::filesystem::path(path).filename().string(), TextToUtf8(bytes), message);
  }

  bool PrintUtf8(const std::string& job_name, std::string_view utf8, std::string* message) override {
    // The copy has the job's name in a folder of its own, so the job is
    // called "kilavuz.dat" or "index" in the queue.
    StagedFolder folder;
    if (folder.BeginTemporary("vemko-print") != 0) {
      *message = std::string("Cannot make the print file: ") + std::strerror(errno);
      return false;
    }
    // A plain file name, whatever the caller gave.
    std::string name = std::filesystem::path(job_name).filename().string();
    if (name.empty() || name == "." || name == "..") name = "print.txt";
    const std::string temp = folder.path() + "/" + name;
    if (folder.Add(name, utf8, 0600) != 0) {
      *message = std::string("Cannot write the print file: ") + std::strerror(errno);
      return false;
    }

    auto argv = cups::PrintCommand(std::getenv("VEMKO_PRINT"));
    argv.push_back(temp);
    auto run = cups::RunCaptured(argv, {}, kPrintSeconds);
    folder.Abandon();
    if (run.status == 0) return true;
    *message = run.output;
    if (message->find_first_not_of(" \t\r\n") == std::string::npos)
      *message = argv[0] + ": printing failed";
    return false;
  }
};

}  // namespace

std::unique_ptr<Printer> MakePrinter() { return std::make_unique<CupsPrinter>(); }

}  // namespace vemko
