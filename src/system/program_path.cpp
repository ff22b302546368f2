// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vemko {
namespace {

// Looks programs up on disk. FindProgram tests a path with a slash as it stands, and tries a bare
// name in the PATH folders in turn until one holds an executable plain file; ProgramExists asks
// only whether that search found something. ProgramDirectory follows the kernel's link to the
// running binary instead.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // A folder can pass the X_OK test too, so the plain-file test has to stand beside it.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindProgram(const std::string& command) {
  if (command.empty()) return {};
  if (command.find('/') != std::string::npos) return IsExecutableFile(command) ? command : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry is the current directory.
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + command;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

bool ProgramExists(const std::string& command) { return !FindProgram(command).empty(); }

std::string ProgramDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

}  // namespace vemko
