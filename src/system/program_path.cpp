/*
 * Tests each PATH folder in turn for a runnable file, and reads the running program's own folder
 * from /proc.
 */
#include "system/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vemko {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // A folder can pass X_OK too, so only regular files count; stat follows links to their target.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool ProgramExists(const std::string& command) {
  if (command.empty()) return false;
  if (command.find('/') != std::string::npos) return IsExecutableFile(command);
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry means the current directory: "/bin::/usr/bin" tries "/bin", ".", "/usr/bin".
    if (dir.empty()) dir = ".";
    if (IsExecutableFile(dir + "/" + command)) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

std::string ProgramDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

}  // namespace vemko
