// What killed writes leave beside the files: removed at start-up for the
// files of fixed names by looking up each temporary name, so the start-up
// costs the same however many files the data directory holds. A leftover
// beside any other file (an encyclopedia text, a protocol) is replaced by
// the next write of that file; no reader ever opens one.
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

}  // namespace

void RemoveUnfinishedWrites() {
  // The spellings the program gives and those of a database copied from
  // DOS, which a write keeps.
  for (std::string_view name : kFixedNames) {
    std::string given(name), capitals = Capitals(name);
    RemoveLeftover(given + std::string(kUnfinishedSuffix));
    if (capitals != given) RemoveLeftover(capitals + std::string(kUnfinishedSuffix));
  }
}

}  // namespace vemko
