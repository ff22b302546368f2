// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/data_directory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vemko {
namespace {

std::string Lower(std::string s) {
  // The lambda takes unsigned char because tolower is undefined for negative values other than
  // EOF, which bytes above 127 would be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool IsDatabaseFile(const std::string& name) {
  std::string lower = Lower(name);
  if (lower == "index" || lower == "bak.bak" || lower == "ident") return true;
  // N.bak, the encyclopedia texts.
  size_t dot = lower.find('.');
  // The suffix runs from the first dot, so "12.BAK" matches, while "12.old.bak", "x1.bak" and a
  // bare ".bak" do not. The npos test must come before substr, which throws for a start past the
  // end.
  return dot > 0 && dot != std::string::npos && lower.substr(dot) == ".bak" &&
         std::all_of(lower.begin(), lower.begin() + static_cast<long>(dot), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

bool HoldsDatabase(const std::string& dir, std::string* error) {
  // Under their own names the files are found without reading the folder,
  // which is long where it holds the encyclopedia texts.
  for (const char* name : {"index", "bak.bak", "ident"}) {
    struct stat st;
    // lstat does not follow links, so a symbolic link with one of these names counts even when its
    // target is gone.
    if (::lstat((dir + "/" + name).c_str(), &st) == 0) return true;
  }
  std::error_code ec;
  // The error_code forms report a failure in ec instead of throwing. A failed step ends the loop,
  // and ec is then what tells an unreadable folder from one without a match.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (IsDatabaseFile(it->path().filename().string())) return true;
  // *error is written only on failure, so a caller that wants to tell the two cases apart must
  // pass in an empty string.
  if (ec) *error = ec.message();
  return false;
}

std::string NoDatabaseMessage(const std::string& dir) {
  return "vemko: there is no database in " + dir +
         " (no \"index\", \"bak.bak\" or \"ident\" there).\n"
         "Start Vemko on the directory that holds one:   vemko --data DIR\n"
         "or make a new one from the sample database:    vemko init DIR\n";
}

std::string NoDatabaseMessage(const std::string& dir, const std::string& command) {
  return "vemko " + command + ": there is no database in " + dir +
         " (no \"index\", \"bak.bak\" or \"ident\" there).\n"
         "Point --data at the directory that holds one:   vemko " + command + " --data DIR\n"
         "or make a new one from the sample database:     vemko init DIR\n";
}

}  // namespace vemko
