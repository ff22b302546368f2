// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/folder_links.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "system/data_path.h"
#include "system/files.h"

namespace vemko {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool EndsWithIgnoringCase(std::string_view name, std::string_view end) {
  return name.size() > end.size() && SameNameIgnoringCase(name.substr(name.size() - end.size()), end);
}

}  // namespace

bool IsDatabaseName(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "index", "bak.bak", "ident", "sinir", "temp", "temp1", "sil", "sil1", "sil.sil", "file.tmp",
      "scr.scr", "journal.txt", "lab.txt", ".vemko.lock", "add.vemko-intent",
  };
  for (std::string_view n : kNames)
    if (SameNameIgnoringCase(name, n)) return true;
  for (std::string_view end : {".bak", ".hst", ".rec"})
    if (EndsWithIgnoringCase(name, end)) return true;
  return name.find(kUnfinishedSuffix) != std::string_view::npos;
}

bool IsDataFolder(const std::string& folder, const std::string& dir) {
  struct stat a, b;
  return ::stat(folder.c_str(), &a) == 0 && ::stat((dir.empty() ? std::string(".") : dir).c_str(), &b) == 0 &&
         SameFile(a, b);
}

int LinkMayBeFollowed(const std::string& folder, const struct stat& link) {
  if (link.st_uid == ::geteuid()) return 0;
  struct stat dir;
  if (::stat(folder.c_str(), &dir) != 0) return DosErrorFromErrno(errno);
  return link.st_uid == dir.st_uid ? 0 : kLinkNotFollowed;
}

int OpenFolderFile(const std::string& path, int flags, int* err, bool* made) {
  if (made) *made = false;
  const std::string folder = FolderOf(path), name = NameOf(path);
  const bool create = (flags & O_CREAT) != 0, no_link = (flags & O_NOFOLLOW) != 0;
  flags &= ~(O_CREAT | O_EXCL | O_TRUNC | O_NOFOLLOW);
  for (int tries = 0; tries < 3; ++tries) {
    // The entry itself, never followed: what it is decides what is opened.
    int entry = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (entry < 0 && errno == ENOENT && create) {
      int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) {
        if (made) *made = true;
        return fd;
      }
      if (errno == EEXIST) continue;  // made meanwhile: looked at again
      *err = DosErrorFromErrno(errno);
      return -1;
    }
    if (entry < 0) {
      *err = DosErrorFromErrno(errno);
      return -1;
    }
    struct stat st;
    if (::fstat(entry, &st) != 0) {
      *err = DosErrorFromErrno(errno);
      ::close(entry);
      return -1;
    }
    std::string direct = path;  // where /proc is not there to reopen through
    if (S_ISLNK(st.st_mode)) {
      // The link that was checked is the one read: its target is opened
      // from its folder, by the kernel's rules from there on.
      if (int refused = no_link ? kLinkNotFollowed : LinkMayBeFollowed(folder, st); refused != 0) {
        ::close(entry);
        *err = refused;
        return -1;
      }
      std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
      ssize_t n = ::readlinkat(entry, "", target.data(), target.size());
      ::close(entry);
      if (n <= 0) {
        *err = DosErrorFromErrno(n < 0 ? errno : ENOENT);
        return -1;
      }
      target.resize(static_cast<size_t>(n));
      if (target[0] != '/') target = folder + "/" + target;
      direct = target;
      entry = ::open(target.c_str(), O_PATH | O_CLOEXEC);
      if (entry < 0 || ::fstat(entry, &st) != 0) {
        *err = DosErrorFromErrno(errno);
        if (entry >= 0) ::close(entry);
        return -1;
      }
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(entry);
      *err = 75;
      return -1;
    }
    // Opened again as what was looked at, through the descriptor.
    const std::string again = "/proc/self/fd/" + std::to_string(entry);
    int fd = ::open(again.c_str(), flags | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) fd = ::open(direct.c_str(), flags | O_CLOEXEC | (direct == path ? O_NOFOLLOW : 0));
    int open_err = errno;
    ::close(entry);
    struct stat now;
    if (fd >= 0 && (::fstat(fd, &now) != 0 || !SameFile(now, st))) {
      ::close(fd);
      continue;
    }
    if (fd < 0) {
      *err = DosErrorFromErrno(open_err);
      return -1;
    }
    return fd;
  }
  *err = DosErrorFromErrno(EAGAIN);
  return -1;
}

void GiveSharedMode(int fd, const std::string& folder, const std::string& like) {
  struct stat dir, model;
  if (::stat(folder.c_str(), &dir) == 0 && ::fchown(fd, static_cast<uid_t>(-1), dir.st_gid) != 0) {
    // Not one of this process's groups: the file keeps its own.
  }
  if (!like.empty() && ::stat(like.c_str(), &model) == 0 && S_ISREG(model.st_mode)) {
    // Its owner may always write it, also where "index" is read-only.
    if (::fchmod(fd, (model.st_mode & 0666) | S_IWUSR) != 0) {
      // The mode it was made with stays.
    }
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) {
    // The mode it was made with stays.
  }
}

bool IsDatabaseFile(const std::string& dir, const struct stat& file) {
  const std::string folder = dir.empty() ? std::string(".") : dir;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (!IsDatabaseName(n)) continue;
    struct stat st;
    // Through links too: a database file shared from elsewhere is one.
    if (::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && SameFile(st, file)) {
      found = true;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace vemko
