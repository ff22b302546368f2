// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/files.h"

#include "system/folder_links.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <functional>
#include <vector>

namespace vemko {
namespace {

// Links followed to their target, as the kernel follows them.
constexpr int kMaxLinks = 40;

// A name that stays inside the data directory.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

int WriteAll(int fd, std::string_view data, const std::string& file) {
  while (!data.empty()) {
    if (!StepBegins(WriteStep::kWrite, file)) return errno;
    ssize_t n = ::write(fd, data.data(), data.size());
    if (!StepEnds(n >= 0)) {
      if (n < 0 && errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// Closes fd through the close step. Returns err, or when err is 0 what
// made the close fail.
int CloseStep(int fd, const std::string& file, int err) {
  if (!StepBegins(WriteStep::kClose, file)) {
    if (err == 0) err = errno;
    ::close(fd);
  } else if (!StepEnds(::close(fd) == 0) && err == 0) {
    err = errno;
  }
  return err;
}

// The same after an fsync through its step, when err is 0.
int SyncAndClose(int fd, const std::string& file, int err) {
  if (err == 0 && !(StepBegins(WriteStep::kFsync, file) && StepEnds(::fsync(fd) == 0))) err = errno;
  return CloseStep(fd, file, err);
}

// Makes a rename in `folder` last through a power loss: 0, or the DOS code
// when the flush failed (the rename itself has been made). A folder that
// cannot be opened or flushed by its kind is left as it is.
int SyncDirectory(const std::string& folder) {
  if (!StepBegins(WriteStep::kSyncDirectory, folder)) return DosErrorFromErrno(errno);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int err = 0;
  if (fd >= 0) {
    err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (err == EINVAL || err == ENOTSUP || err == EBADF) err = 0;
  }
  if (!StepEnds(err == 0)) return DosErrorFromErrno(errno);
  return 0;
}

// Gives the new file the old one's owner and group: both where the process
// may (root, or its own file), else the group alone where it is one of
// the process's; else the new file stays the process's.
void KeepOwner(int fd, const struct stat& old) {
  struct stat now;
  if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid)) return;
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid) {
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Not a group of this process: the file keeps the process's.
    }
  }
  // A set-user or set-group bit is cleared by chown: the mode again.
  if (::fchmod(fd, old.st_mode & 07777) != 0) {
    // The mode was given once already, before the owner.
  }
}

// The file that a write of `path` replaces: `path` itself, or, where it is
// a symbolic link that the rule for links lets be followed (a database
// shared from another folder), the link's final target, so that the link
// stays a link. Each link is read through its own descriptor, so the one
// whose owner was checked is the one followed. 0, or the DOS code.
int WriteTarget(const std::string& path, std::string* target) {
  *target = path;
  for (int hops = 0;; ++hops) {
    int fd = ::open(target->c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : DosErrorFromErrno(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      int err = errno;
      ::close(fd);
      return DosErrorFromErrno(err);
    }
    if (!S_ISLNK(st.st_mode)) {
      ::close(fd);
      return 0;
    }
    int err = hops == kMaxLinks ? DosErrorFromErrno(ELOOP) : LinkMayBeFollowed(FolderOf(*target), st);
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = err == 0 ? ::readlinkat(fd, "", link.data(), link.size()) : 0;
    if (err == 0 && n < 0) err = DosErrorFromErrno(errno);
    ::close(fd);
    if (err != 0) return err;
    link.resize(static_cast<size_t>(n));
    if (link.empty()) return DosErrorFromErrno(ENOENT);
    *target = link[0] == '/' ? link : FolderOf(*target) + "/" + link;
  }
}

// Writes `contents` beside `target` (under its unfinished name, or `temp`
// when given), flushes, closes and renames it over `target` (or, without
// `replace`, into its place only while there is none), then flushes the
// folder. The new file takes the old one's mode, and its owner and group
// as far as the system lets this process give them; a file that is made
// takes the folder's group and the mode of `like` (the folder's "index")
// where that is given.
int WriteBeside(const std::string& target, std::string_view contents, bool replace, std::string temp = {},
                const std::string& like = {}, bool flush = true) {
  struct stat st;
  bool existed = ::stat(target.c_str(), &st) == 0;
  // Only a file that is not there is made; a look that fails is no answer.
  if (!existed && errno != ENOENT) return DosErrorFromErrno(errno);
  if (existed && !S_ISREG(st.st_mode)) return 75;
  if (existed && !replace) return 58;
  // A file that may not be written stays as it is, as DOS kept a
  // read-only file (also for root, who may write any).
  if (existed && (st.st_mode & 0222) == 0) return 70;
  if (existed && ::access(target.c_str(), W_OK) != 0 && errno != ENOENT) return DosErrorFromErrno(errno);
  std::string folder = FolderOf(target);
  std::string base = NameOf(target);
  if (temp.empty()) {
    temp = UnfinishedWriteName(base);
    if (target.find('/') != std::string::npos) temp = folder + "/" + temp;
  }
  int fd = -1;
  // Never through a link put at the temporary name; the name is this
  // process's, so what is there is a leftover of an ended one.
  if (StepBegins(WriteStep::kOpen, temp)) {
    constexpr int kMake = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    fd = ::open(temp.c_str(), kMake, 0644);
    struct stat left;
    if (fd < 0 && errno == EEXIST && ::lstat(temp.c_str(), &left) == 0 && S_ISREG(left.st_mode) &&
        ::unlink(temp.c_str()) == 0)
      fd = ::open(temp.c_str(), kMake, 0644);
    if (fd < 0 && errno == ENOENT) errno = EEXIST;  // not a file of ours there
  }
  if (!StepEnds(fd >= 0)) {
    int err = errno;
    if (fd >= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
    }
    return DosErrorFromErrno(err);
  }
  int err = existed && ::fchmod(fd, st.st_mode & 07777) != 0 ? errno : 0;
  if (err == 0 && existed) KeepOwner(fd, st);
  if (!existed && !like.empty()) GiveSharedMode(fd, folder, like);
  if (err == 0) err = WriteAll(fd, contents, temp);
  err = flush ? SyncAndClose(fd, temp, err) : CloseStep(fd, temp, err);
  if (err == 0 && !StepBegins(WriteStep::kRename, target)) err = errno;
  if (err == 0) {
    int moved = replace ? ::rename(temp.c_str(), target.c_str())
                        : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    // Folders that cannot rename without replacing: a hard link is as
    // sure, then the temporary name goes; without links either, a rename
    // (the name was free a moment ago, and one Vemko holds the folder).
    if (moved != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
      moved = ::link(temp.c_str(), target.c_str());
      if (moved == 0) {
        ::unlink(temp.c_str());
      } else if (errno == EPERM || errno == EOPNOTSUPP) {
        moved = ::rename(temp.c_str(), target.c_str());
      }
    }
    if (!StepEnds(moved == 0)) err = errno;
  }
  if (err != 0) {
    if (StepBegins(WriteStep::kRemove, temp)) StepEnds(::unlink(temp.c_str()) == 0);
    return DosErrorFromErrno(err);
  }
  return flush ? SyncDirectory(folder) : 0;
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
    case EBADF: return 52;
    case EXDEV: return 74;
    case EBUSY: case ETXTBSY: return 75;
    case ENOMEM: return 7;
    case ENXIO: case ENODEV: return 68;
    default: return 75;
  }
}

int ReadWholeFile(std::string_view name, std::string* contents) { return ReadWholeFile({}, name, contents); }

namespace {

// Opens a file of the database's folder for reading: a plain file of at
// most max_bytes. Gives the descriptor and its size, or a DOS error.
int OpenForReading(std::string_view dir, std::string_view name, size_t max_bytes, int* fd, size_t* size) {
  if (name.find('\0') != std::string_view::npos || dir.find('\0') != std::string_view::npos) return 64;
  std::string path = DataPath(dir, name);
  NoteRead(path);
  // A plain file only, and through a link only as the rule for links
  // lets; never opened where it is a pipe or a device.
  int open_err = 0;
  *fd = OpenFolderFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, &open_err);
  if (*fd < 0) return open_err;
  struct stat st;
  int err = 0;
  if (::fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = 75;
  } else if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    err = 7;
  }
  if (err != 0) {
    ::close(*fd);
    *fd = -1;
    return err;
  }
  *size = static_cast<size_t>(st.st_size);
  return 0;
}

}  // namespace

int ReadWholeFile(std::string_view dir, std::string_view name, std::string* contents, size_t max_bytes) {
  contents->clear();
  int fd = -1;
  size_t size = 0;
  if (int err = OpenForReading(dir, name, max_bytes, &fd, &size); err != 0) return err;
  contents->reserve(size);
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      contents->clear();
      return DosErrorFromErrno(err);
    }
    if (n == 0) break;
    contents->append(buf, static_cast<size_t>(n));
    if (contents->size() > max_bytes) {
      ::close(fd);
      contents->clear();
      return 7;
    }
  }
  ::close(fd);
  return 0;
}

int ReadFileInPieces(std::string_view dir, std::string_view name, const std::function<bool(std::string_view)>& take,
                     size_t max_bytes) {
  int fd = -1;
  size_t size = 0;
  if (int err = OpenForReading(dir, name, max_bytes, &fd, &size); err != 0) return err;
  std::vector<char> buf(kReadPieceBytes);
  size_t total = 0;
  int err = 0;
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = DosErrorFromErrno(errno);
      break;
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
    if (total > max_bytes) {
      err = 7;
      break;
    }
    if (!take(std::string_view(buf.data(), static_cast<size_t>(n)))) break;
  }
  ::close(fd);
  return err;
}

int ReadWholeStream(int fd, std::string* contents, size_t max_bytes) {
  contents->clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      contents->clear();
      return DosErrorFromErrno(err);
    }
    if (n == 0) return 0;
    if (contents->size() + static_cast<size_t>(n) > max_bytes) {
      contents->clear();
      contents->shrink_to_fit();
      return 7;
    }
    contents->append(buf, static_cast<size_t>(n));
  }
}

std::string_view TextPart(std::string_view bytes) { return bytes.substr(0, bytes.find(kDosEndOfFile)); }

int ReadTextFile(std::string_view name, std::string* contents) {
  int err = ReadWholeFile(name, contents);
  contents->resize(TextPart(*contents).size());
  return err;
}

size_t HiddenTailAt(std::string_view bytes) {
  size_t mark = bytes.find(kDosEndOfFile);
  if (mark == std::string_view::npos) return mark;
  return bytes.find_first_not_of(kDosEndOfFile, mark) == std::string_view::npos ? std::string_view::npos : mark;
}

int WriteFileAtomic(std::string_view name, std::string_view contents) {
  if (!PlainName(name)) return 64;
  std::string target;
  if (int err = WriteTarget(DataPath(name), &target); err != 0) return err;
  return WriteBeside(target, contents, /*replace=*/true, {}, DataPath("index"));
}

int WriteWorkFile(std::string_view name, std::string_view contents) {
  if (!PlainName(name)) return 64;
  std::string target;
  if (int err = WriteTarget(DataPath(name), &target); err != 0) return err;
  return WriteBeside(target, contents, /*replace=*/true, {}, DataPath("index"), /*flush=*/false);
}

namespace {

// Writes straight into what is open: a pipe, a terminal, a device.
int WriteInto(int fd, const std::string& path, std::string_view contents) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  int err = WriteAll(fd, contents, path);
  err = CloseStep(fd, path, err);
  return DosErrorFromErrno(err);
}

// The descriptor that names such as /dev/stdout and /dev/fd/3 stand for,
// else -1: written through it, a file opened for appending is appended to.
int NamedDescriptor(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size() || path.size() > prefix.size() + 6) continue;
    int fd = 0;
    for (char c : path.substr(prefix.size())) {
      if (c < '0' || c > '9') return -1;
      fd = fd * 10 + (c - '0');
    }
    return ::fcntl(fd, F_GETFD) >= 0 ? fd : -1;
  }
  return -1;
}

// The kernel's rule for links in sticky folders that anyone may write
// (/tmp), kept also where the system has it off: such a link is followed
// only where it belongs to this user or to the folder's owner.
int StickyFolderLink(const std::string& path) {
  struct stat link, dir;
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return 0;
  const std::string folder = FolderOf(path);
  if (::stat(folder.c_str(), &dir) != 0) return DosErrorFromErrno(errno);
  if (!(dir.st_mode & S_ISVTX) || !(dir.st_mode & S_IWOTH)) return 0;
  return link.st_uid == ::geteuid() || link.st_uid == dir.st_uid ? 0 : kLinkNotFollowed;
}

}  // namespace

int WriteOutputFile(const std::string& path, std::string_view contents, const std::string& guarded) {
  if (path.empty() || path.find('\0') != std::string::npos) return 64;
  struct stat st;
  auto database_file = [&](const struct stat& file) {
    return !guarded.empty() && S_ISREG(file.st_mode) && IsDatabaseFile(guarded, file);
  };
  if (int fd = NamedDescriptor(path); fd >= 0) {
    if (::fstat(fd, &st) != 0) return DosErrorFromErrno(errno);
    if (database_file(st)) return kDatabaseOwnFile;
    return DosErrorFromErrno(WriteAll(fd, contents, path));
  }
  if (int refused = StickyFolderLink(path); refused != 0) return refused;
  // What is there, opened by the kernel's rules for links; non-blocking,
  // so that a pipe without a reader yet does not hang the look.
  constexpr int kLook = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // The look writes nothing: it is no step of the write.
  int fd = ::open(path.c_str(), kLook);
  // A pipe whose reader comes later is waited for, as a shell does.
  if (fd < 0 && errno == ENXIO) fd = ::open(path.c_str(), kLook & ~O_NONBLOCK);
  if (fd < 0 && errno != ENOENT) return DosErrorFromErrno(errno);
  if (fd < 0) {
    // Nothing there: made beside and renamed into place. A link that leads
    // nowhere is written through by the kernel, which makes its target.
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return DosErrorFromErrno(errno);
      // Nor is one of the database's names made in its folder.
      const std::string base = NameOf(path);
      if (!guarded.empty() && IsDatabaseName(base) && IsDataFolder(FolderOf(path), guarded)) return kDatabaseOwnFile;
      return WriteBeside(path, contents, /*replace=*/true, path + std::string(kUnfinishedSuffix) + "." + std::to_string(::getpid()));
    }
    if (StepBegins(WriteStep::kOpen, path)) fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (!StepEnds(fd >= 0)) return DosErrorFromErrno(errno);
    return WriteInto(fd, path, contents);
  }
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return DosErrorFromErrno(err);
  }
  // A pipe or a device (/dev/null, a terminal) is written into, never
  // replaced.
  if (!S_ISREG(st.st_mode)) return WriteInto(fd, path, contents);
  ::close(fd);
  if (database_file(st)) return kDatabaseOwnFile;
  // The name replaced is the one the kernel opened: the path itself, or
  // where it is a link, the file the kernel led to.
  struct stat entry;
  if (::lstat(path.c_str(), &entry) != 0) return DosErrorFromErrno(errno);
  std::string target = path;
  if (S_ISLNK(entry.st_mode)) {
    fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return DosErrorFromErrno(errno);
    char opened[4096];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = ::readlink(self.c_str(), opened, sizeof opened);
    struct stat again;
    bool same = ::fstat(fd, &again) == 0 && again.st_dev == st.st_dev && again.st_ino == st.st_ino;
    ::close(fd);
    if (n <= 0 || static_cast<size_t>(n) == sizeof opened || opened[0] != '/' || !same) return 75;
    target.assign(opened, static_cast<size_t>(n));
    if (::stat(target.c_str(), &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino) return 75;
  } else if (entry.st_dev != st.st_dev || entry.st_ino != st.st_ino) {
    return 75;  // replaced meanwhile
  }
  return WriteBeside(target, contents, /*replace=*/true, target + std::string(kUnfinishedSuffix) + "." + std::to_string(::getpid()));
}

int WriteNewFile(std::string_view name, std::string_view contents) {
  if (!PlainName(name)) return 64;
  std::string path = DataPath(name);
  struct stat st;
  // A link, even one that leads nowhere, is a file that exists.
  if (::lstat(path.c_str(), &st) == 0) return 58;
  if (errno != ENOENT) return DosErrorFromErrno(errno);
  return WriteBeside(path, contents, /*replace=*/false, {}, DataPath("index"));
}

int AppendFileAtomic(std::string_view name, std::string_view tail) {
  if (!PlainName(name)) return 64;
  std::string old;
  int err = ReadWholeFile(name, &old);
  if (err != 0 && err != 53) return err;
  // What follows an end-of-file mark was never read: it is not dropped.
  if (HiddenTailAt(old) != std::string::npos) return 54;
  old.resize(TextPart(old).size());
  old.append(tail);
  return WriteFileAtomic(name, old);
}

int AppendLine(std::string_view dir, std::string_view name, std::string_view line, std::string_view like) {
  if (!PlainName(name) || dir.find('\0') != std::string_view::npos) return 64;
  const std::string path = DataPath(dir, name);
  int fd = -1;
  bool made = false;
  int refused = 0;
  if (StepBegins(WriteStep::kOpen, path)) {
    // What is there, through a link only as the rule for links lets (a
    // journal shared by the folder's owner), a plain file only; made where
    // missing, but nothing made through a link that leads nowhere.
    fd = OpenFolderFile(path, O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CREAT, &refused, &made);
  }
  if (!StepEnds(fd >= 0)) {
    int err = errno;
    if (fd >= 0) ::close(fd);
    return refused != 0 ? refused : DosErrorFromErrno(err);
  }
  if (made) {
    const std::string folder = dir.empty() ? std::string(".") : std::string(dir);
    GiveSharedMode(fd, folder, like.empty() ? std::string() : DataPath(dir, like));
  }
  // One write of the whole line: the file never holds part of one.
  int err = 0;
  ssize_t n = -1;
  for (;;) {
    if (!StepBegins(WriteStep::kWrite, path)) {
      err = errno;
      break;
    }
    n = ::write(fd, line.data(), line.size());
    if (StepEnds(n >= 0)) break;
    if (n < 0 && errno == EINTR) continue;
    err = errno;
    break;
  }
  err = CloseStep(fd, path, err);
  if (err != 0) return DosErrorFromErrno(err);
  // A short write happens only on a full disk.
  return static_cast<size_t>(n) == line.size() ? 0 : 61;
}

namespace {

constexpr std::string_view kStagedMark = ".vemko-new-";
constexpr std::string_view kWholeMark = ".whole";

// The files (and nothing else) of a folder of ours, then the folder.
void RemoveStaged(const std::string& folder) {
  if (DIR* d = ::opendir(folder.c_str())) {
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
      std::string_view n = e->d_name;
      if (n != "." && n != "..") names.emplace_back(n);
    }
    ::closedir(d);
    for (const std::string& n : names) {
      const std::string file = folder + "/" + n;
      struct stat st;
      if (::lstat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
      if (StepBegins(WriteStep::kRemove, file)) StepEnds(::unlink(file.c_str()) == 0);
    }
  }
  if (StepBegins(WriteStep::kRemove, folder)) StepEnds(::rmdir(folder.c_str()) == 0);
}

// Moves every file of a whole folder up into `place`, never over a file
// that is there, then removes the folder: 0 or the DOS code. With
// `take_back`, a failure moves the files moved so far back down.
int MoveUp(const std::string& whole, const std::string& place, bool take_back) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(whole.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string_view n = e->d_name;
      if (n != "." && n != "..") names.emplace_back(n);
    }
    ::closedir(d);
  } else {
    return DosErrorFromErrno(errno);
  }
  // "index" last: until it is there, the folder holds no list of bacteria.
  std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n != "index"; });
  size_t done = 0;
  int err = 0;
  for (; done < names.size(); ++done) {
    const std::string from = whole + "/" + names[done], to = place + "/" + names[done];
    if (!StepBegins(WriteStep::kRename, to)) {
      err = DosErrorFromErrno(errno);
      break;
    }
    int moved = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
      moved = ::link(from.c_str(), to.c_str());
      if (moved == 0) ::unlink(from.c_str());
    }
    if (!StepEnds(moved == 0)) {
      err = DosErrorFromErrno(errno);
      break;
    }
  }
  if (err != 0) {
    while (take_back && done-- > 0) {
      const std::string back = place + "/" + names[done];
      if (StepBegins(WriteStep::kRename, back)) StepEnds(::rename(back.c_str(), (whole + "/" + names[done]).c_str()) == 0);
    }
    return err;
  }
  if (!StepBegins(WriteStep::kRemove, whole) || !StepEnds(::rmdir(whole.c_str()) == 0))
    return DosErrorFromErrno(errno);
  return SyncDirectory(place);
}

// The PID in a staged folder's name after its mark ("PID-XXXXXX"), 0 where
// it holds none (a name of an older Vemko), -1 where it is no such name.
long StagedPid(std::string_view rest) {
  if (rest.size() == 6) return 0;  // mkdtemp's six characters alone
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 < 6) return -1;
  long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 100'000'000) return -1;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Whether the run that made a staged folder has ended.
bool RunEnded(long pid) { return pid == 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH); }

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

}  // namespace

void RemoveStagedLeftovers(const std::string& where) {
  std::string place = where;
  while (place.size() > 1 && place.back() == '/') place.pop_back();
  const std::string base = NameOf(place);
  const std::string folder = FolderOf(place);
  // Beside it: ".NAME.vemko-new-…", and the names older Vemkos gave.
  for (std::string_view mark : {kStagedMark, std::string_view(".vemko-import-"), std::string_view(".vemko-init-")}) {
    const std::string prefix = "." + base + std::string(mark);
    for (const std::string& n : FolderNames(folder)) {
      if (n.rfind(prefix, 0) != 0) continue;
      const long pid = StagedPid(std::string_view(n).substr(prefix.size()));
      const std::string path = (folder == "." ? "" : folder + "/") + n;
      if (pid >= 0 && (mark == kStagedMark || pid == 0) && RunEnded(pid) && IsFolder(path)) RemoveStaged(path);
    }
  }
  // Inside it: a fill cut short.
  if (!IsFolder(place)) return;
  const std::string prefix(kStagedMark);
  for (const std::string& n : FolderNames(place)) {
    if (n.rfind(prefix, 0) != 0) continue;
    std::string_view rest = std::string_view(n).substr(prefix.size());
    const bool whole = rest.size() > kWholeMark.size() && rest.substr(rest.size() - kWholeMark.size()) == kWholeMark;
    if (whole) rest.remove_suffix(kWholeMark.size());
    const long pid = StagedPid(rest);
    const std::string path = place + "/" + n;
    if (pid <= 0 || !RunEnded(pid) || !IsFolder(path)) continue;
    if (whole) {
      MoveUp(path, place, /*take_back=*/false);
    } else {
      RemoveStaged(path);
    }
  }
}

namespace {

// Makes the folder `*name` (ending in "XXXXXX", for mkdtemp): 0, or the
// DOS code with errno set.
int MakeOwnFolder(std::string* name) {
  if (!StepBegins(WriteStep::kMakeFolder, *name)) return DosErrorFromErrno(errno);
  const bool made = ::mkdtemp(name->data()) != nullptr;
  if (!StepEnds(made)) {
    int err = errno;
    if (made && StepBegins(WriteStep::kRemove, *name)) StepEnds(::rmdir(name->c_str()) == 0);
    errno = err;
    return DosErrorFromErrno(err);
  }
  return 0;
}

}  // namespace

int StagedFolder::Begin(const std::string& place) {
  Abandon();
  placed_ = false;
  place_ = place;
  while (place_.size() > 1 && place_.back() == '/') place_.pop_back();
  const std::string base = NameOf(place_);
  const std::string folder = FolderOf(place_);
  const std::string mark = std::string(kStagedMark) + std::to_string(::getpid()) + "-XXXXXX";
  // A folder that is there is kept: the new one is made inside it.
  inside_ = IsFolder(place_);
  std::string name = inside_ ? place_ + "/" + mark : (folder == "." ? "" : folder + "/") + "." + base + mark;
  if (int err = MakeOwnFolder(&name); err != 0) return err;
  path_ = name;
  return 0;
}

int StagedFolder::BeginTemporary(std::string_view prefix) {
  Abandon();
  placed_ = false;
  inside_ = false;
  place_.clear();
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + std::string(prefix) + "-XXXXXX";
  if (int err = MakeOwnFolder(&name); err != 0) return err;
  path_ = name;
  return 0;
}

int StagedFolder::Add(std::string_view name, std::string_view bytes, unsigned mode) {
  if (path_.empty()) return 52;
  if (!PlainName(name)) {
    errno = EINVAL;
    return 64;
  }
  const std::string file = path_ + "/" + std::string(name);
  int fd = -1;
  if (StepBegins(WriteStep::kOpen, file))
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, static_cast<mode_t>(mode));
  if (!StepEnds(fd >= 0)) {
    int err = errno;
    if (fd >= 0) ::close(fd);
    errno = err;
    return DosErrorFromErrno(err);
  }
  int err = WriteAll(fd, bytes, file);
  err = SyncAndClose(fd, file, err);
  if (err == 0) return 0;
  errno = err;
  return DosErrorFromErrno(err);
}

int StagedFolder::Place() {
  if (path_.empty() || place_.empty()) return 52;
  if (int err = SyncDirectory(path_); err != 0) return err;
  if (inside_) {
    // Whole: the rename says so to a run that finds it cut short.
    const std::string whole = path_ + std::string(kWholeMark);
    if (!StepBegins(WriteStep::kRename, whole) || !StepEnds(::rename(path_.c_str(), whole.c_str()) == 0))
      return DosErrorFromErrno(errno);
    path_ = whole;
    if (int err = SyncDirectory(place_); err != 0) return err;
    // The files go up; after a failure, those moved go back and all goes.
    const int err = MoveUp(whole, place_, /*take_back=*/true);
    placed_ = err == 0;
    return err;
  }
  mode_t mask = ::umask(0);
  ::umask(mask);
  if (::chmod(path_.c_str(), 0777 & ~mask) != 0) return DosErrorFromErrno(errno);
  if (!StepBegins(WriteStep::kRename, place_) || !StepEnds(::rename(path_.c_str(), place_.c_str()) == 0))
    return DosErrorFromErrno(errno);
  placed_ = true;
  // The folder is in place: a failed flush of the folder around it only
  // makes the rename less sure to outlast a power loss.
  SyncDirectory(FolderOf(place_));
  return 0;
}

void StagedFolder::Abandon() {
  if (path_.empty() || placed_) return;
  RemoveStaged(path_);
  path_.clear();
}

int RemoveDataFile(std::string_view name) {
  if (!PlainName(name)) return 64;
  std::string path = DataPath(name);
  if (!StepBegins(WriteStep::kRemove, path) || !StepEnds(::unlink(path.c_str()) == 0))
    return DosErrorFromErrno(errno);
  return 0;
}

int RenameDataFile(std::string_view from, std::string_view to) {
  if (!PlainName(from) || !PlainName(to)) return 64;
  std::string a = DataPath(from), b = DataPath(to);
  if (DataFileExists(to)) return 58;
  if (!StepBegins(WriteStep::kRename, b) || !StepEnds(::rename(a.c_str(), b.c_str()) == 0))
    return DosErrorFromErrno(errno);
  return SyncDirectory(".");
}

int ReplaceDataFile(std::string_view from, std::string_view to) {
  if (!PlainName(from) || !PlainName(to)) return 64;
  std::string a = DataPath(from), b = DataPath(to);
  struct stat st;
  if (::stat(b.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return 75;
  if (!StepBegins(WriteStep::kRename, b) || !StepEnds(::rename(a.c_str(), b.c_str()) == 0))
    return DosErrorFromErrno(errno);
  return SyncDirectory(".");
}

bool DataFileExists(std::string_view name) {
  struct stat st;
  return ::stat(DataPath(name).c_str(), &st) == 0;
}

std::vector<std::string> DataDirectoryNames() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  if (!dir) return names;
  while (dirent* e = ::readdir(dir)) {
    std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  ::closedir(dir);
  return names;
}

}  // namespace vemko
