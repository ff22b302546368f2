// What killed writes leave: the start-up removes it by name, so that it
// costs the same however many files the data directory holds.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The one leftover of every other file's writes.
constexpr std::string_view kSharedUnfinished = "unfinished.vemko-new";

std::string Capitals(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Removes a leftover that is a plain file; anything else is not one of ours.
void RemoveLeftover(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    ForgetDataListing();
    ::unlink(path.c_str());
  }
}

// A write through a link leaves its half beside the link's target.
void RemoveLeftoversBesideTarget(const std::string& link) {
  struct stat st;
  if (::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
  char resolved[PATH_MAX];
  if (!::realpath(link.c_str(), resolved)) return;
  std::string target = resolved;
  size_t slash = target.rfind('/');
  std::string folder = target.substr(0, slash + 1);
  RemoveLeftover(folder + UnfinishedWriteName(target.substr(slash + 1)));
  RemoveLeftover(folder + std::string(kSharedUnfinished));
}

}  // namespace

std::string UnfinishedWriteName(std::string_view path) {
  for (std::string_view name : kFixedNames)
    if (SameNameIgnoringCase(path, name)) return std::string(path) + std::string(kUnfinishedSuffix);
  return std::string(kSharedUnfinished);
}

void RemoveUnfinishedWrites() {
  RemoveLeftover(std::string(kSharedUnfinished));
  // The spellings the program gives and those of a database copied from
  // DOS, which a write keeps.
  for (std::string_view name : kFixedNames) {
    std::string given(name), capitals = Capitals(name);
    RemoveLeftover(given + std::string(kUnfinishedSuffix));
    if (capitals != given) RemoveLeftover(capitals + std::string(kUnfinishedSuffix));
    RemoveLeftoversBesideTarget(given);
    if (capitals != given) RemoveLeftoversBesideTarget(capitals);
  }
}

}  // namespace vemko
