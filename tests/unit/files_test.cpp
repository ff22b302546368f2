// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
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
  std::filesystem::resize_file("bak.bak", kMaxFileBytes + 1);
  std::string data = "x";
  EXPECT_EQ(ReadWholeFile("bak.bak", &data), 7);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(AppendFileAtomic("bak.bak", "tail"), 7);
  EXPECT_EQ(std::filesystem::file_size("bak.bak"), kMaxFileBytes + 1);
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

// The write path, step by step: the new bytes beside the file, flushed,
// closed, renamed over it, then the folder flushed; nothing else, in this
// order.
TEST(FilesWrite, TheStepsOfAWriteInTheirOrder) {
  TempDataDir dir;
  WriteFile("bak.bak", "old\r\n");
  std::vector<TracedStep> trace;
  TraceWriteSteps(&trace);
  ASSERT_EQ(WriteFileAtomic("bak.bak", "new\r\n"), 0);
  TraceWriteSteps(nullptr);
  using S = WriteStep;
  const std::string temp = UnfinishedWriteName("bak.bak");
  EXPECT_EQ(trace, (std::vector<TracedStep>{{S::kOpen, temp},
                                            {S::kWrite, temp},
                                            {S::kFsync, temp},
                                            {S::kClose, temp},
                                            {S::kRename, "bak.bak"},
                                            {S::kSyncDirectory, "."}}));
  std::vector<std::string> names;
  for (const TracedStep& t : trace) names.emplace_back(StepName(t.step));
  EXPECT_EQ(names, (std::vector<std::string>{"open", "write", "fsync", "close", "rename", "fsync directory"}));
}

// A work file that is removed again at once: the same steps without the
// flushes, the same bytes in place, and the same codes for a step that
// fails, with nothing left beside it.
TEST(FilesWrite, AWorkFileIsWrittenWithoutFlushes) {
  TempDataDir dir;
  WriteFile("sil1", "old\r\n");
  std::vector<TracedStep> trace;
  TraceWriteSteps(&trace);
  ASSERT_EQ(WriteWorkFile("sil1", "new\r\n"), 0);
  TraceWriteSteps(nullptr);
  using S = WriteStep;
  const std::string temp = UnfinishedWriteName("sil1");
  EXPECT_EQ(trace, (std::vector<TracedStep>{{S::kOpen, temp}, {S::kWrite, temp}, {S::kClose, temp}, {S::kRename, "sil1"}}));
  EXPECT_EQ(ReadFile("sil1"), "new\r\n");
  for (int step = 1; step <= static_cast<int>(trace.size()); ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    WriteFile("sil1", "old\r\n");
    SetWriteFaults({.fail_at = step, .fail_errno = ENOSPC});
    int result = WriteWorkFile("sil1", "new\r\n");
    SetWriteFaults({});
    EXPECT_EQ(result, 61);
    EXPECT_EQ(ReadFile("sil1"), "old\r\n");
    EXPECT_EQ(Listing(), "sil1 ");
  }
  EXPECT_EQ(WriteWorkFile("../sil1", "x"), 64);
}

// A rename is a change of the folder: it is flushed like a write's.
TEST(FilesWrite, ARenameFlushesTheFolder) {
  TempDataDir dir;
  using S = WriteStep;
  const std::pair<const char*, std::function<int()>> renames[] = {
      {"RenameDataFile", [] { return RenameDataFile("sil", "sil.sil"); }},
      {"ReplaceDataFile", [] { return ReplaceDataFile("sil", "sil.sil"); }},
  };
  for (const auto& [what, rename] : renames) {
    SCOPED_TRACE(what);
    std::filesystem::remove("sil.sil");
    WriteFile("sil", "report\r\n");
    std::vector<TracedStep> trace;
    TraceWriteSteps(&trace);
    ASSERT_EQ(rename(), 0);
    TraceWriteSteps(nullptr);
    EXPECT_EQ(trace, (std::vector<TracedStep>{{S::kRename, "sil.sil"}, {S::kSyncDirectory, "."}}));
    EXPECT_EQ(ReadFile("sil.sil"), "report\r\n");
  }
}

// A step that fails after its call ran (the data written, then EIO from
// fsync or close; the rename made, then the folder's flush failing): the
// code comes back, and the file is the old one or, only after the rename,
// the new one; nothing is left beside it.
TEST(FilesWrite, AFailureAfterTheCallIsReportedToo) {
  TempDataDir dir;
  const std::pair<int, const char*> steps[] = {
      {1, "old\r\n"}, {2, "old\r\n"}, {3, "old\r\n"}, {4, "old\r\n"}, {5, "old\r\n"}, {6, "new\r\n"}};
  for (auto [step, left] : steps) {
    SCOPED_TRACE("step " + std::to_string(step));
    WriteFile("bak.bak", "old\r\n");
    SetWriteFaults({.fail_at = step, .fail_errno = EIO, .fail_after = true});
    EXPECT_EQ(WriteFileAtomic("bak.bak", "new\r\n"), 57);
    SetWriteFaults({});
    EXPECT_EQ(ReadFile("bak.bak"), left);
    EXPECT_EQ(Listing(), "bak.bak ");
  }
  std::cout << "table: a failure after each system call of a file write had run (EIO) | 6 | code reported; "
               "the old file, or after the rename the new one; nothing beside it\n";
}

// A file that is a symbolic link (a database shared from another folder)
// is written through the link: the new file goes beside the link's target
// and replaces it; the link stays a link.
TEST(FilesWrite, LinksAreWrittenThroughAndStayLinks) {
  TempDataDir dir;
  std::filesystem::create_directories("shared/deep");
  std::filesystem::create_directory("data");
  WriteFile("shared/bak.bak", "old\r\n");
  WriteFile("shared/deep/index", " 1 \r\n A");
  ::chmod("shared/bak.bak", 0640);
  std::filesystem::create_symlink("../shared/bak.bak", "data/bak.bak");
  std::filesystem::create_symlink(std::filesystem::absolute("shared/deep/index"), "shared/index");
  std::filesystem::create_symlink("../shared/index", "data/INDEX");  // a chain of two
  std::filesystem::current_path("data");
  ASSERT_EQ(WriteFileAtomic("bak.bak", "new\r\n"), 0);
  ASSERT_EQ(AppendFileAtomic("index", "\r\n 2 \r\n B"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink("bak.bak"));
  EXPECT_TRUE(std::filesystem::is_symlink("INDEX"));
  EXPECT_EQ(ReadFile("../shared/bak.bak"), "new\r\n");
  EXPECT_EQ(ReadFile("../shared/deep/index"), " 1 \r\n A\r\n 2 \r\n B");
  EXPECT_EQ(std::filesystem::status("bak.bak").permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(Listing(), "INDEX bak.bak ");
  // What a killed write through a link leaves is cleared beside its target.
  WriteFile("../shared/bak.bak.vemko-new", "half");
  RemoveUnfinishedWrites();
  EXPECT_FALSE(FileExists("../shared/bak.bak.vemko-new"));
  std::filesystem::current_path("..");
  EXPECT_EQ(Listing(), "data shared ");
}

// A link put at the temporary name never leads a write out of the data
// folder: the file it points at stays as it was.
TEST(FilesWrite, ALinkAtTheTemporaryNameIsNotFollowed) {
  TempDataDir dir;
  std::filesystem::create_directory("data");
  WriteFile("outside", "keep\r\n");
  std::filesystem::create_symlink("../outside", "data/" + UnfinishedWriteName("sinir"));
  std::filesystem::current_path("data");
  WriteFile("sinir", " 80 \r\n");
  EXPECT_NE(WriteFileAtomic("sinir", " 65 \r\n"), 0);
  EXPECT_EQ(ReadFile("../outside"), "keep\r\n");
  EXPECT_EQ(ReadFile("sinir"), " 80 \r\n");
  std::filesystem::current_path("..");
}

// A new file is made only where there is none, not even a link.
TEST(FilesWrite, ANewFileNeverReplacesOne) {
  TempDataDir dir;
  WriteFile("3.BAK", "the user's text\r\n");
  std::filesystem::create_symlink("nowhere", "4.bak");
  EXPECT_EQ(WriteNewFile("3.bak", "standard"), 58);
  EXPECT_EQ(WriteNewFile("4.bak", "standard"), 58);
  EXPECT_EQ(WriteNewFile("5.bak", "standard"), 0);
  EXPECT_EQ(ReadFile("3.BAK"), "the user's text\r\n");
  EXPECT_EQ(ReadFile("5.bak"), "standard");
  EXPECT_EQ(Listing(), "3.BAK 4.bak 5.bak ");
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

namespace vemko {
namespace {

// A staged folder (import, init) is renamed in only once what it holds is
// on the disk: every file flushed after its last write, and the folder
// itself, before the first rename; into a new place and into an empty
// folder that is there.
TEST(FilesWrite, StagedFilesAreFlushedBeforeTheyAreRenamedIn) {
  using S = WriteStep;
  for (bool into_folder : {false, true}) {
    SCOPED_TRACE(into_folder ? "an empty folder that is there" : "a new folder");
    TempDataDir dir;
    if (into_folder) std::filesystem::create_directory("db");
    std::vector<TracedStep> trace;
    TraceWriteSteps(&trace);
    StagedFolder folder;
    ASSERT_EQ(folder.Begin("db"), 0);
    const std::string staged = folder.path();
    ASSERT_EQ(folder.Add("bak.bak", "profiles\r\n"), 0);
    ASSERT_EQ(folder.Add("ident", "tests\r\n"), 0);
    ASSERT_EQ(folder.Add("index", "names\r\n"), 0);
    ASSERT_EQ(folder.Place(), 0);
    TraceWriteSteps(nullptr);
    size_t first_rename = trace.size();
    for (size_t i = 0; i < trace.size() && first_rename == trace.size(); ++i)
      if (trace[i].step == S::kRename) first_rename = i;
    ASSERT_LT(first_rename, trace.size());
    for (const std::string name : {"bak.bak", "ident", "index"}) {
      const std::string file = staged + "/" + name;
      size_t last_write = 0, flushed = 0;
      for (size_t i = 0; i < first_rename; ++i) {
        if (trace[i].file != file) continue;
        if (trace[i].step == S::kWrite) last_write = i;
        if (trace[i].step == S::kFsync) flushed = i;
      }
      EXPECT_GT(last_write, 0u) << name;
      EXPECT_GT(flushed, last_write) << name << " flushed after its last write, before the rename";
    }
    bool folder_flushed = false;
    for (size_t i = 0; i < first_rename; ++i)
      folder_flushed |= trace[i].step == S::kSyncDirectory && trace[i].file == staged;
    EXPECT_TRUE(folder_flushed);
    EXPECT_EQ(ReadFile("db/index"), "names\r\n");
  }
}

}  // namespace
}  // namespace vemko
