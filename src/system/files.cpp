#include "system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>

namespace vemko {
namespace {

// No data file comes near this; a bigger "file" is refused, not loaded.
constexpr off_t kMaxFileBytes = 64 << 20;

WriteFaults FaultsFromEnvironment() {
  WriteFaults faults;
  // A step number that is not one (or does not fit an int) sets nothing,
  // rather than wrapping round to some early step.
  if (const char* at = std::getenv("VEMKO_FAULT_KILL_AT")) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(at, &end, 10);
    if (errno == 0 && end != at && *end == '\0' && n > 0 && n <= INT_MAX) faults.kill_at = static_cast<int>(n);
  }
  return faults;
}

WriteFaults g_faults = FaultsFromEnvironment();
int g_steps = 0;

// One system call of the write path: false (errno set) when it is to fail.
bool Step() {
  // Each step may change the directory, so its listing is read again.
  ForgetDataListing();
  ++g_steps;
  if (g_faults.kill_at > 0 && g_steps == g_faults.kill_at) ::kill(::getpid(), SIGKILL);
  if (g_faults.fail_at > 0 && g_steps == g_faults.fail_at) {
    errno = g_faults.fail_errno;
    return false;
  }
  return true;
}

// A name that stays inside the data directory.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    if (!Step()) return errno;
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// Makes a rename in the data directory last through a power loss: 0, or
// the DOS code when the flush failed (the rename itself has been made). A
// folder that cannot be opened or flushed by its kind is left as it is.
int SyncDirectory() {
  if (!Step()) return DosErrorFromErrno(errno);
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (err == EINVAL || err == ENOTSUP || err == EBADF) return 0;
  return DosErrorFromErrno(err);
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

int ReadWholeFile(std::string_view name, std::string* contents) {
  contents->clear();
  if (name.find('\0') != std::string_view::npos) return 64;
  std::string path = DataPath(name);
  // Non-blocking, so that a pipe put in a file's place cannot hang the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return DosErrorFromErrno(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 75;
  }
  if (st.st_size > kMaxFileBytes) {
    ::close(fd);
    return 7;
  }
  contents->reserve(static_cast<size_t>(st.st_size));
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
    if (contents->size() > static_cast<size_t>(kMaxFileBytes)) {
      ::close(fd);
      contents->clear();
      return 7;
    }
  }
  ::close(fd);
  return 0;
}

std::string_view TextPart(std::string_view bytes) { return bytes.substr(0, bytes.find(kDosEndOfFile)); }

int ReadTextFile(std::string_view name, std::string* contents) {
  int err = ReadWholeFile(name, contents);
  contents->resize(TextPart(*contents).size());
  return err;
}

int WriteFileAtomic(std::string_view name, std::string_view contents) {
  if (!PlainName(name)) return 64;
  std::string path = DataPath(name);
  struct stat st;
  bool existed = ::stat(path.c_str(), &st) == 0;
  if (existed && !S_ISREG(st.st_mode)) return 75;
  // A file that may not be written stays as it is, as DOS kept a
  // read-only file.
  if (existed && ::access(path.c_str(), W_OK) != 0 && errno != ENOENT) return DosErrorFromErrno(errno);
  std::string temp = UnfinishedWriteName(path);
  if (!Step()) return DosErrorFromErrno(errno);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
  if (fd < 0) return DosErrorFromErrno(errno);
  int err = existed && ::fchmod(fd, st.st_mode & 07777) != 0 ? errno : 0;
  if (err == 0) err = WriteAll(fd, contents);
  if (err == 0 && (!Step() || ::fsync(fd) != 0)) err = errno;
  if (!Step()) {
    if (err == 0) err = errno;
    ::close(fd);
  } else if (::close(fd) != 0 && err == 0) {
    err = errno;
  }
  if (err == 0 && (!Step() || ::rename(temp.c_str(), path.c_str()) != 0)) err = errno;
  if (err != 0) {
    if (Step()) ::unlink(temp.c_str());
    return DosErrorFromErrno(err);
  }
  return SyncDirectory();
}

int AppendFileAtomic(std::string_view name, std::string_view tail) {
  if (!PlainName(name)) return 64;
  std::string old;
  int err = ReadTextFile(name, &old);
  if (err != 0 && err != 53) return err;
  old.append(tail);
  return WriteFileAtomic(name, old);
}

int RemoveDataFile(std::string_view name) {
  if (!PlainName(name)) return 64;
  std::string path = DataPath(name);
  if (!Step() || ::unlink(path.c_str()) != 0) return DosErrorFromErrno(errno);
  return 0;
}

int RenameDataFile(std::string_view from, std::string_view to) {
  if (!PlainName(from) || !PlainName(to)) return 64;
  std::string a = DataPath(from), b = DataPath(to);
  if (DataFileExists(to)) return 58;
  if (!Step() || ::rename(a.c_str(), b.c_str()) != 0) return DosErrorFromErrno(errno);
  return SyncDirectory();
}

int ReplaceDataFile(std::string_view from, std::string_view to) {
  if (!PlainName(from) || !PlainName(to)) return 64;
  std::string a = DataPath(from), b = DataPath(to);
  struct stat st;
  if (::stat(b.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return 75;
  if (!Step() || ::rename(a.c_str(), b.c_str()) != 0) return DosErrorFromErrno(errno);
  return SyncDirectory();
}

bool DataFileExists(std::string_view name) {
  struct stat st;
  return ::stat(DataPath(name).c_str(), &st) == 0;
}

void SetWriteFaults(const WriteFaults& faults) {
  g_faults = faults;
  g_steps = 0;
}

int WriteStepCount() { return g_steps; }

}  // namespace vemko
