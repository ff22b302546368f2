// SPDX-License-Identifier: GPL-3.0-or-later
// What killed writes leave: each writer's half-written file carries its
// process's ID, and only those of ended processes are removed.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "system/files.h"

namespace vemko {
namespace {

// The database files and the work files.
constexpr std::string_view kFixedNames[] = {
    "index", "bak.bak", "ident", "sinir",   "temp",    "temp1",
    "sil",   "sil1",    "sil.sil", "file.tmp", "scr.scr",
};

// The one leftover name of every other file's writes, in older Vemkos.
constexpr std::string_view kSharedUnfinished = "unfinished.vemko-new";

bool FixedName(std::string_view name) {
  for (std::string_view fixed : kFixedNames)
    if (SameNameIgnoringCase(name, fixed)) return true;
  return false;
}

// Whether `name` is a leftover whose writer has ended: NAME.vemko-new.PID
// of a process that is gone, or a name without an ID that older Vemkos gave
// (one at a time held the folder, so its writer is gone too).
bool EndedLeftover(std::string_view name) {
  if (name == kSharedUnfinished) return true;
  size_t at = name.rfind(kUnfinishedSuffix);
  if (at == std::string_view::npos || at == 0) return false;
  std::string_view rest = name.substr(at + kUnfinishedSuffix.size());
  if (rest.empty()) return FixedName(name.substr(0, at));
  if (rest[0] != '.' || rest.size() == 1 || rest.size() > 11) return false;
  long pid = 0;
  for (char c : rest.substr(1)) {
    if (c < '0' || c > '9') return false;
    pid = pid * 10 + (c - '0');
  }
  if (pid <= 0 || pid > INT_MAX) return false;
  if (pid == ::getpid()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the ended leftovers of `folder` that are plain files; anything
// else is not one of ours.
void RemoveLeftoversIn(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n.find(kUnfinishedSuffix) == std::string_view::npos || !EndedLeftover(n)) continue;
    struct stat st;
    // The listing of names sees the change by the folder's stamps; no one
    // looks such a name up.
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

// A write through a link leaves its half beside the link's target; only a
// link the rule lets be followed is looked through.
std::string FolderBesideTarget(const std::string& link) {
  struct stat st;
  if (::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || LinkMayBeFollowed(".", st) != 0) return {};
  char resolved[PATH_MAX];
  if (!::realpath(link.c_str(), resolved)) return {};
  std::string target = resolved;
  return target.substr(0, target.rfind('/') + 1);
}

}  // namespace

std::string UnfinishedWriteName(std::string_view name) {
  return std::string(name) + std::string(kUnfinishedSuffix) + "." + std::to_string(::getpid());
}

void RemoveUnfinishedWrites() {
  RemoveLeftoversIn(".");
  std::string done;  // each folder once
  for (std::string_view name : kFixedNames) {
    std::string given(name), capitals(name);
    for (char& c : capitals)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    for (const std::string& spelling : {given, capitals}) {
      const std::string folder = FolderBesideTarget(spelling);
      if (folder.empty() || done.find("\n" + folder + "\n") != std::string::npos) continue;
      done += "\n" + folder + "\n";
      RemoveLeftoversIn(folder);
    }
  }
}

}  // namespace vemko
