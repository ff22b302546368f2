// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/data_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace vemko {
namespace {

DataPathCounts g_counts;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

unsigned char Fold(char c) {
  auto x = static_cast<unsigned char>(c);
  return x >= 'a' && x <= 'z' ? static_cast<unsigned char>(x - 32) : x;
}

// Folded bytes, then length: 0 when the names are one in any letter case.
int CompareFolded(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

// What a change of the directory's entries moves.
struct Stamps {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{}, ctime{};
  off_t size = 0;
  nlink_t nlink = 0;
};

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameStamps(const Stamps& a, const Stamps& b) {
  return a.dev == b.dev && a.ino == b.ino && SameTime(a.mtime, b.mtime) && SameTime(a.ctime, b.ctime) &&
         a.size == b.size && a.nlink == b.nlink;
}

Stamps StampsOf(const struct stat& st) {
  return Stamps{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, st.st_size, st.st_nlink};
}

int64_t Nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// File systems whose directories take new time stamps at every change of
// their entries, as this machine sees them. On the others (network file
// systems, FUSE) a listing is used once and never trusted again.
bool StampsFollowChanges(long type) {
  switch (static_cast<unsigned long>(type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case 0x2FC12FC1:  // ZFS
      return true;
    default:
      return false;
  }
}

// How long after a directory's last change its stamps are sure to move
// again at the next one: more than a tick of the kernel's coarse clock (at
// most 10 ms), or than the 2 s of a file system that keeps whole seconds.
int64_t SettleNanoseconds(const Stamps& s) {
  if (s.mtime.tv_nsec == 0 && s.ctime.tv_nsec == 0) return 3'000'000'000;
  return 20'000'000;
}

// The names of the data directory in one buffer, ordered by their folded
// form (then their bytes), with the stamps they were read under.
class Listing {
 public:
  void Read(const std::string& folder) {
    ++g_counts.listings_read;
    valid_ = trusted_ = false;
    names_.clear();
    order_.clear();
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The clock first: a change after it gets stamps later than it.
    timespec before{};
    ::clock_gettime(CLOCK_REALTIME, &before);
    struct stat st;
    struct statfs fs;
    if (::fstat(fd, &st) != 0 || ::fstatfs(fd, &fs) != 0) {
      ::close(fd);
      return;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
      ::close(fd);
      return;
    }
    bool whole = true;
    for (;;) {
      errno = 0;
      dirent* e = ::readdir(dir);
      if (!e) {
        whole = errno == 0;
        break;
      }
      std::string_view n = e->d_name;
      if (n == "." || n == "..") continue;
      if (names_.size() + n.size() + 1 > UINT32_MAX) {
        whole = false;
        break;
      }
      order_.push_back(static_cast<uint32_t>(names_.size()));
      names_.append(n);
      names_.push_back('\0');
    }
    ::closedir(dir);
    names_.shrink_to_fit();
    order_.shrink_to_fit();
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
      int c = CompareFolded(At(a), At(b));
      return c != 0 ? c < 0 : At(a) < At(b);
    });
    stamps_ = StampsOf(st);
    valid_ = true;
    int64_t last = std::max(Nanoseconds(stamps_.mtime), Nanoseconds(stamps_.ctime));
    trusted_ = whole && StampsFollowChanges(fs.f_type) &&
               Nanoseconds(before) - last > SettleNanoseconds(stamps_);
  }

  bool TrustedFor(const Stamps& now) const { return trusted_ && SameStamps(now, stamps_); }
  bool Of(const Stamps& now) const { return valid_ && now.dev == stamps_.dev && now.ino == stamps_.ino; }
  size_t size() const { return order_.size(); }
  void Forget() { trusted_ = false; }

  bool Find(std::string_view name, std::string* found) const {
    auto it = std::lower_bound(order_.begin(), order_.end(), name, [this](uint32_t at, std::string_view key) {
      return CompareFolded(At(at), key) < 0;
    });
    if (it == order_.end() || CompareFolded(At(*it), name) != 0) return false;
    *found = At(*it);
    return true;
  }

 private:
  std::string_view At(uint32_t offset) const { return std::string_view(names_.c_str() + offset); }

  std::string names_;  // each name closed by a NUL
  std::vector<uint32_t> order_;
  Stamps stamps_;
  bool valid_ = false, trusted_ = false;
};

Listing& TheListing() {
  static Listing listing;
  return listing;
}

// More letters than this are never tried one spelling at a time.
constexpr size_t kMostLettersTried = 16;

// `name` in `folder` ("." for the data directory) as a path.
std::string InFolder(const std::string& folder, std::string_view name) {
  return folder == "." ? std::string(name) : folder + "/" + std::string(name);
}

// Tries the other spellings of the name's letters, in byte order.
bool TrySpellings(const std::string& folder, std::string_view name, const std::vector<size_t>& letters,
                  std::string* found) {
  std::string spelling(name);
  const size_t k = letters.size();
  for (uint64_t small = 0; small < (uint64_t{1} << k); ++small) {
    for (size_t j = 0; j < k; ++j) {
      char c = name[letters[j]];
      bool lower = (small >> (k - 1 - j)) & 1;
      if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (!lower && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      spelling[letters[j]] = c;
    }
    if (spelling == name) continue;
    ++g_counts.spellings_tried;
    struct stat st;
    if (::lstat(InFolder(folder, spelling).c_str(), &st) == 0) {
      *found = spelling;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string DataPath(std::string_view dir, std::string_view name) {
  const std::string folder = dir.empty() ? std::string(".") : std::string(dir);
  const std::string exact = InFolder(folder, name);
  if (name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) return exact;
  struct stat st;
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i)
    if (IsLetter(name[i])) letters.push_back(i);
  if (letters.empty()) return exact;
  if (::stat(folder.c_str(), &st) != 0) return exact;
  const Stamps now = StampsOf(st);
  Listing& listing = TheListing();
  std::string found;
  if (listing.TrustedFor(now)) return listing.Find(name, &found) ? InFolder(folder, found) : exact;
  // The spellings one by one, or the directory read again: what costs
  // less, as a look-up costs about what reading four entries does.
  const size_t entries = listing.Of(now) ? listing.size() : static_cast<size_t>(st.st_size / 32);
  if (letters.size() <= kMostLettersTried &&
      (size_t{1} << letters.size()) <= std::max<size_t>(64, entries / 4))
    return TrySpellings(folder, name, letters, &found) ? InFolder(folder, found) : exact;
  listing.Read(folder);
  return listing.Find(name, &found) ? InFolder(folder, found) : exact;
}

std::string DataPath(std::string_view name) { return DataPath({}, name); }

bool SameNameIgnoringCase(std::string_view a, std::string_view b) { return CompareFolded(a, b) == 0; }

void ForgetDataListing() { TheListing().Forget(); }

DataPathCounts DataPathCountsSoFar() { return g_counts; }

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vemko
