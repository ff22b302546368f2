// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/library_file.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace vemko {
namespace {

// Finds the file a library name stands for and checks from its ELF headers that it has not been
// cut short, without loading it. For a bare name, FindLibraryFile tries folders in order and
// returns the first regular file; LibraryFileWhole takes a path and compares the extents the
// headers declare with the size on disk. They share no state and report failure as an empty string
// or false.
constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder of the C library itself: the machine's own library folder
// (/lib/x86_64-linux-gnu on Debian).
std::string CLibraryFolder() {
  // dladdr names the loaded object that holds fstat's address, so the folder comes from the
  // running process.
  Dl_info info;
  if (::dladdr(reinterpret_cast<void*>(&::fstat), &info) == 0 || !info.dli_fname) return {};
  std::string_view file = info.dli_fname;
  size_t slash = file.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(file.substr(0, slash));
}

// Reads exactly size bytes at offset.
bool ReadAt(int fd, void* into, size_t size, off_t offset) {
  auto* p = static_cast<char*>(into);
  while (size > 0) {
    ssize_t n = ::pread(fd, p, size, offset);
    // Zero means end of file: a short file fails here instead of looping forever.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// end = offset + length, false when that passes the size (or overflows).
bool Within(uint64_t offset, uint64_t length, uint64_t size) {
  // The first test keeps size - offset from wrapping. With size 100, offset 90 and length 20, 20
  // <= 10 fails.
  return offset <= size && length <= size - offset;
}

}  // namespace

std::string FindLibraryFile(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  std::vector<std::string> folders;
  if (const char* path = std::getenv("LD_LIBRARY_PATH")) {
    std::string_view rest = path;
    while (true) {
      size_t end = rest.find_first_of(":;");
      // Without a further separator end is npos, which takes the whole rest: "/a::/b" gives "/a",
      // "." and "/b".
      std::string_view folder = rest.substr(0, end);
      // An empty entry is the current folder, as for the loader.
      folders.emplace_back(folder.empty() ? "." : folder);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  if (std::string own = CLibraryFolder(); !own.empty()) folders.push_back(own);
  for (const char* folder : {"/usr/local/lib", "/usr/lib", "/lib"}) folders.emplace_back(folder);
  for (const std::string& folder : folders) {
    std::string file = folder + "/" + name;
    if (IsFile(file)) return file;
  }
  return {};
}

bool LibraryFileWhole(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool whole = false;
  struct stat st;
  ElfW(Ehdr) header;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadAt(fd, &header, sizeof header, 0) &&
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == kOwnClass &&
      header.e_phentsize == sizeof(ElfW(Phdr)) && header.e_phnum > 0) {
    const auto size = static_cast<uint64_t>(st.st_size);
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    // The table's extent is checked before it is read; if either step fails, the loop below does
    // not run.
    whole = Within(header.e_phoff, uint64_t(header.e_phnum) * sizeof(ElfW(Phdr)), size) &&
            ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), static_cast<off_t>(header.e_phoff));
    for (size_t i = 0; whole && i < segments.size(); ++i) {
      // p_filesz, not p_memsz: a segment's zero-filled tail has no bytes in the file.
      if (segments[i].p_type == PT_LOAD && !Within(segments[i].p_offset, segments[i].p_filesz, size)) whole = false;
    }
  }
  ::close(fd);
  return whole;
}

}  // namespace vemko
