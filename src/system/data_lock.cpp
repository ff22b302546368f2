// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/data_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "system/data_path.h"
#include "system/folder_links.h"

namespace vemko {
namespace {

// Why no lock could be taken, in a few words: the refusals of the rule
// for links by name, else what the system said.
std::string Reason(int code, int err) {
  if (code == kLinkNotFollowed) return "a link, not followed";
  if (code == 75) return "not a plain file";
  std::string why = std::strerror(err);
  if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') why[0] = static_cast<char>(why[0] + 32);
  return why;
}

std::string Unguarded(const std::string& why) {
  return std::string(kDataLockFile) + ": " + why + "; a second Vemko would not be kept out";
}

}  // namespace

int LockDataDirectory(std::string* unguarded) {
  if (unguarded) unguarded->clear();
  int code = 0;
  bool made = false;
  // The lock is the folder's own file: a link is never followed.
  constexpr int kFlags = O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  int fd = OpenFolderFile(kDataLockFile, O_RDWR | O_CREAT | kFlags, &code, &made);
  const int open_errno = errno;
  bool writable = fd >= 0;
  if (made) GiveSharedMode(fd, ".", DataPath("index"));
  // A lock file may still be taken where it cannot be written.
  if (fd < 0 && code == 70) {
    int again = 0;
    fd = OpenFolderFile(kDataLockFile, O_RDONLY | kFlags, &again);
  }
  if (fd < 0) {
    if (unguarded) *unguarded = Unguarded(Reason(code, open_errno));
    return 0;
  }
  int locked;
  while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    int err = errno;
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    ::close(fd);
    if (err != EWOULDBLOCK) {  // a file system without locks
      if (unguarded) *unguarded = err == ENOLCK ? "This folder takes no locks: a second Vemko would not be kept out"
                                                : Unguarded(std::strerror(err));
      return 0;
    }
    long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
    return pid > 0 ? static_cast<int>(pid) : -1;
  }
  if (writable) {
    // Written over the last holder's PID, and the file cut only where that
    // was longer: emptying it first frees its block, which costs a discard
    // on some disks. The PID only names the holder to a second program; the
    // lock holds whatever these steps do.
    const std::string pid = std::to_string(::getpid()) + "\n";
    const auto length = static_cast<off_t>(pid.size());
    struct stat st;
    if (::pwrite(fd, pid.data(), pid.size(), 0) == length && ::fstat(fd, &st) == 0 && st.st_size > length) {
      if (::ftruncate(fd, length) != 0) {
        // A longer PID's last digits stay after the line end; a reader
        // takes the number before it.
      }
    }
  }
  // Kept open (and locked) until the process ends.
  return 0;
}

}  // namespace vemko
