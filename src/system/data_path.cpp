#include "system/data_path.h"

#include <dirent.h>
#include <sys/stat.h>

namespace vemko {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string DataPath(std::string_view name) {
  std::string exact(name);
  if (name.find('/') != std::string_view::npos) return exact;
  struct stat st;
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  DIR* dir = ::opendir(".");
  if (!dir) return exact;
  std::string found = exact;
  while (dirent* e = ::readdir(dir)) {
    if (SameIgnoringCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace vemko
