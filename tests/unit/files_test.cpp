#include "system/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <iostream>

#include "fake_platform.h"
#include "fault_helpers.h"

namespace vemko {
namespace {

using test::FileExists;
using test::ReadFile;
using test::TempDataDir;
using test::WriteFile;

// The entries of the current directory, sorted.
std::string Listing() {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  std::string out;
  for (auto& n : names) out += n + " ";
  return out;
}

TEST(FilesErrors, ErrnoBecomesTheDosCode) {
  const std::pair<int, int> cases[] = {
      {0, 0},       {ENOENT, 53}, {EACCES, 70}, {EPERM, 70},        {EROFS, 70},
      {ENOSPC, 61}, {EDQUOT, 61}, {EFBIG, 61},  {EMFILE, 67},       {ENFILE, 67},
      {EIO, 57},    {ENOTDIR, 76}, {EISDIR, 75}, {EEXIST, 58},      {ENAMETOOLONG, 64},
      {EXDEV, 74},  {ENOMEM, 7},  {EBADF, 52},  {ELOOP, 75},
  };
  for (auto [err, code] : cases) EXPECT_EQ(DosErrorFromErrno(err), code) << "errno " << err;
}

TEST(FilesWrite, ReplacesWholeKeepsSpellingAndPermissions) {
  TempDataDir dir;
  WriteFile("INDEX", "old");
  ::chmod("INDEX", 0640);
  ASSERT_EQ(WriteFileAtomic("index", " 1 \r\n Vibrio"), 0);
  EXPECT_EQ(ReadFile("INDEX"), " 1 \r\n Vibrio");
  EXPECT_EQ(std::filesystem::status("INDEX").permissions(),
            std::filesystem::perms(0640));
  ASSERT_EQ(AppendFileAtomic("Index", "\r\n 2 \r\n Proteus"), 0);
  EXPECT_EQ(ReadFile("INDEX"), " 1 \r\n Vibrio\r\n 2 \r\n Proteus");
  ASSERT_EQ(AppendFileAtomic("sinir", " 80 \r\n"), 0);  // a missing file is created
  EXPECT_EQ(ReadFile("sinir"), " 80 \r\n");
  EXPECT_EQ(Listing(), "INDEX sinir ");
}

TEST(FilesWrite, NamesOutsideTheDataDirectoryAreRefused) {
  TempDataDir dir;
  std::filesystem::create_directory("sub");
  const std::string names[] = {"", ".", "..", "../x", "sub/x", "/tmp/x", std::string("a\0b", 3)};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WriteFileAtomic(name, "x"), 64);
    EXPECT_EQ(AppendFileAtomic(name, "x"), 64);
    EXPECT_EQ(RemoveDataFile(name), 64);
    EXPECT_EQ(RenameDataFile(name, "y"), 64);
  }
  EXPECT_EQ(Listing(), "sub ");
  EXPECT_TRUE(std::filesystem::is_empty("sub"));
}

TEST(FilesWrite, NonFilesInTheWayAreRefusedAndKept) {
  TempDataDir dir;
  std::filesystem::create_directory("sinir");
  WriteFile("sinir/keep", "k");
  ::mkfifo("index", 0644);
  EXPECT_EQ(WriteFileAtomic("sinir", " 80 \r\n"), 75);
  EXPECT_EQ(AppendFileAtomic("sinir", " 80 \r\n"), 75);
  EXPECT_EQ(WriteFileAtomic("index", "x"), 75);
  std::string data;
  // A pipe in a file's place neither hangs the read nor is read.
  EXPECT_EQ(ReadWholeFile("index", &data), 75);
  EXPECT_EQ(ReadWholeFile("sinir", &data), 75);
  EXPECT_EQ(ReadFile("sinir/keep"), "k");
  EXPECT_EQ(Listing(), "index sinir ");
}

// A "file" far bigger than any data file (a sparse one here) is refused
// with "out of memory", not loaded.
TEST(FilesRead, AHugeFileIsRefused) {
  TempDataDir dir;
  WriteFile("bak.bak", "");
  std::filesystem::resize_file("bak.bak", std::uintmax_t{65} << 20);
  std::string data = "x";
  EXPECT_EQ(ReadWholeFile("bak.bak", &data), 7);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(AppendFileAtomic("bak.bak", "tail"), 7);
  EXPECT_EQ(std::filesystem::file_size("bak.bak"), std::uintmax_t{65} << 20);
}

// Every step of a write fails in turn: the old file stays whole, nothing is
// left beside it, and the failure comes back under its DOS code.
TEST(FilesWrite, AFailureAtAnyStepKeepsTheOldFile) {
  TempDataDir dir;
  WriteFile("bak.bak", "old\r\n");
  SetWriteFaults({});
  ASSERT_EQ(WriteFileAtomic("bak.bak", "new\r\n"), 0);
  const int steps = WriteStepCount();
  ASSERT_GE(steps, 5);  // open, write, flush, close, rename, flush of the folder
  const std::pair<int, int> faults[] = {{ENOSPC, 61}, {EIO, 57}, {EROFS, 70}};
  for (auto [err, code] : faults) {
    for (int step = 1; step <= steps; ++step) {
      SCOPED_TRACE("errno " + std::to_string(err) + ", step " + std::to_string(step));
      WriteFile("bak.bak", "old\r\n");
      SetWriteFaults({.fail_at = step, .fail_errno = err});
      int result = WriteFileAtomic("bak.bak", "new\r\n");
      SetWriteFaults({});
      EXPECT_EQ(result, code);
      // The flush of the folder, the last step, fails after the rename: the
      // new file is in place, and the failure is still reported.
      EXPECT_EQ(ReadFile("bak.bak"), step == steps ? "new\r\n" : "old\r\n");
      EXPECT_EQ(Listing(), "bak.bak ");
    }
  }
  std::cout << "table: a failure at each system call of a file write (ENOSPC, EIO, EROFS) | "
            << 3 * steps << " | code reported; the old file kept, nothing left beside it\n";
}

TEST(FilesWrite, RenamesAndLeftoversOfKilledWrites) {
  TempDataDir dir;
  WriteFile("temp", "new");
  WriteFile("bak.bak", "old");
  EXPECT_EQ(RenameDataFile("temp", "bak.bak"), 58);
  EXPECT_EQ(ReplaceDataFile("temp", "BAK.BAK"), 0);
  EXPECT_EQ(ReadFile("bak.bak"), "new");
  EXPECT_FALSE(FileExists("temp"));
  EXPECT_EQ(RemoveDataFile("temp"), 53);

  WriteFile("index.vemko-new", "half");
  WriteFile("mine.vemko", "user's");
  std::filesystem::create_directory("d.vemko-new");
  RemoveUnfinishedWrites();
  EXPECT_EQ(Listing(), "bak.bak d.vemko-new mine.vemko ");
}

// As a user without root's privileges: what may not be read or written
// gives 70 and stays as it was.
TEST(FilesWrite, PermissionsAreHonoured) {
  TempDataDir dir;
  ::chmod(".", 0777);
  WriteFile("ident", "Indole\r\n");
  WriteFile("sinir", " 80 \r\n");
  ::chmod("ident", 0200);
  ::chmod("sinir", 0444);
  std::string out = test::AsNobody([] {
    std::string data;
    std::string codes = std::to_string(ReadWholeFile("ident", &data)) + " ";
    codes += std::to_string(WriteFileAtomic("sinir", " 70 \r\n")) + " ";
    codes += std::to_string(AppendFileAtomic("ident", "x"));
    return codes;
  });
  if (out.empty()) GTEST_SKIP() << "cannot run as the user nobody here";
  EXPECT_EQ(out, "70 70 70");
  EXPECT_EQ(ReadFile("sinir"), " 80 \r\n");
  EXPECT_EQ(ReadFile("ident"), "Indole\r\n");
}

}  // namespace
}  // namespace vemko
