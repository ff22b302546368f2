/*
 * Maps file names to directory entries, then reads, replaces, appends, renames or removes whole
 * files through POSIX calls. Names pass through DataPath before the system sees them, and errno
 * values are turned into DOS codes on the way out. Appending is built from a full read and an
 * atomic write, so it keeps the same guarantee as a replacement. No state is kept between calls.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace vemko {
namespace {

// Only ASCII letters fold ('a' 97 - 32 = 65 'A'); bytes from 80h up must match exactly.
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

// Returns a raw errno, not a DOS code. write may take fewer bytes than asked, so the loop goes on
// with the rest.
int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace

int DosErrorFromErrno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return 53;
    case EACCES: case EPERM: case EROFS: return 70;
    case ENOSPC: case EDQUOT: case EFBIG: return 61;
    case EMFILE: case ENFILE: return 67;
    case EIO: return 57;
    case ENOTDIR: return 76;
    case EISDIR: return 75;
    case EEXIST: return 58;
    case ENAMETOOLONG: case EINVAL: return 64;
    case EXDEV: return 74;
    case EBUSY: case ETXTBSY: return 75;
    case ENOMEM: return 7;
    case ENXIO: case ENODEV: return 68;
    default: return 75;
  }
}

std::string DataPath(std::string_view name) {
  std::string exact(name);
  if (name.find('/') != std::string_view::npos) return exact;
  struct stat st;
  // lstat also finds a symbolic link whose target is missing, so its spelling is kept.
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

int ReadWholeFile(std::string_view name, std::string* contents) {
  contents->clear();
  std::string path = DataPath(name);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  struct stat st;
  // Opening a directory read-only succeeds, so it is caught here with the code EISDIR gets.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return 75;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close may change errno.
      int err = errno;
      ::close(fd);
      return DosErrorFromErrno(err);
    }
    if (n == 0) break;
    contents->append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return 0;
}

int WriteFileAtomic(std::string_view name, std::string_view contents) {
  std::string path = DataPath(name);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 75;
  std::string temp = path + ".vemko-new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return DosErrorFromErrno(errno);
  int err = WriteAll(fd, contents);
  // The data must reach the disk before the rename, or a crash could leave the name on an
  // incomplete file.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  // The descriptor is closed even after a failure, and the first error is the one kept.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return DosErrorFromErrno(err);
  }
  return 0;
}

int AppendFileAtomic(std::string_view name, std::string_view tail) {
  std::string old;
  int err = ReadWholeFile(name, &old);
  // 53 means no file yet: old is empty and the write creates it. Other errors stop here, before
  // the existing file is replaced by the tail alone.
  if (err != 0 && err != 53) return err;
  old.append(tail);
  return WriteFileAtomic(name, old);
}

int RemoveDataFile(std::string_view name) {
  std::string path = DataPath(name);
  if (::unlink(path.c_str()) != 0) return DosErrorFromErrno(errno);
  return 0;
}

int RenameDataFile(std::string_view from, std::string_view to) {
  std::string a = DataPath(from), b = DataPath(to);
  // rename would silently replace an existing target, so this test comes first.
  if (DataFileExists(to)) return 58;
  if (::rename(a.c_str(), b.c_str()) != 0) return DosErrorFromErrno(errno);
  return 0;
}

bool DataFileExists(std::string_view name) {
  struct stat st;
  return ::stat(DataPath(name).c_str(), &st) == 0;
}

}  // namespace vemko
