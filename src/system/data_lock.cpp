#include "system/data_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace vemko {

int LockDataDirectory(bool* unguarded) {
  if (unguarded) *unguarded = false;
  int fd = ::open(kDataLockFile, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
  bool writable = fd >= 0;
  // A lock file may still be taken where it cannot be written.
  if (fd < 0) fd = ::open(kDataLockFile, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0) return 0;
  int locked;
  while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    int err = errno;
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    ::close(fd);
    if (err != EWOULDBLOCK) {  // a file system without locks
      if (unguarded) *unguarded = true;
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
