// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/data_path.h"

#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "fake_platform.h"
#include "fault_helpers.h"
#include "system/files.h"

namespace vemko {
namespace {

using test::FileExists;
using test::TempDataDir;
using test::WriteFile;

bool SameCounts(const DataPathCounts& a, const DataPathCounts& b) {
  return a.listings_read == b.listings_read && a.spellings_tried == b.spellings_tried;
}

// Whether the directory's file system is one whose listings are kept (the
// local ones a test directory lies on); elsewhere every look-up pays.
bool ListingsKeptHere() {
  struct statfs fs;
  if (::statfs(".", &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: case TMPFS_MAGIC: case XFS_SUPER_MAGIC: case BTRFS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// Looks the name up until a look-up costs nothing (the listing is trusted);
// false when that does not come within the deadline.
bool LookUpUntilFree(const std::string& name) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    DataPathCounts before = DataPathCountsSoFar();
    DataPath(name);
    if (SameCounts(before, DataPathCountsSoFar())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(DataPath, ExactNamesAndNamesWithoutLettersCostNothing) {
  TempDataDir dir;
  WriteFile("index", "x");
  WriteFile("13", "x");
  DataPathCounts before = DataPathCountsSoFar();
  EXPECT_EQ(DataPath("index"), "index");
  EXPECT_EQ(DataPath("13"), "13");
  EXPECT_EQ(DataPath("42"), "42");
  EXPECT_EQ(DataPath("../index"), "../index");
  EXPECT_TRUE(SameCounts(before, DataPathCountsSoFar()));
}

// Changes made behind the program's back between two look-ups, each by
// the three ways a look-up goes: a short name's spellings tried one by one,
// a long name found in a listing just read (its stamps too fresh to be
// trusted), and in a listing trusted since (the directory left alone).
TEST(DataPath, SeesWhatAnotherProgramChangedBetweenTwoLookUps) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> before, change;
    // What the two look-ups give: 'n' the name as asked, 'C' in capitals,
    // 'M' with a capital first.
    char first, second;
  } cases[] = {
      {"created", [](const std::string&) {}, [](const std::string& n) { WriteFile(n, "x"); }, 'n', 'C'},
      {"renamed", [](const std::string& n) { WriteFile(n, "x"); },
       [](const std::string& n) { std::rename(n.c_str(), ("Other" + n).c_str()); }, 'C', 'n'},
      {"removed", [](const std::string& n) { WriteFile(n, "x"); }, [](const std::string& n) { ::unlink(n.c_str()); },
       'C', 'n'},
      // Given in capitals first, then with a capital first only.
      {"renamed to another case", [](const std::string& n) { WriteFile(n, "x"); },
       [](const std::string& n) {
         std::string mixed = n;
         for (size_t i = 1; i < mixed.size(); ++i) mixed[i] = static_cast<char>(std::tolower(mixed[i]));
         std::rename(n.c_str(), mixed.c_str());
       },
       'C', 'M'},
      // A second spelling beside the first: capitals come first in byte order.
      {"another case beside", [](const std::string& n) {
         std::string mixed = n;
         for (size_t i = 1; i < mixed.size(); ++i) mixed[i] = static_cast<char>(std::tolower(mixed[i]));
         WriteFile(mixed, "x");
       },
       [](const std::string& n) { WriteFile(n, "x"); }, 'M', 'C'},
  };
  enum Way { kSpellings, kFreshListing, kTrustedListing };
  for (Way way : {kSpellings, kFreshListing, kTrustedListing}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (way == kSpellings ? ", spellings" : way == kFreshListing ? ", fresh listing" : ", trusted listing"));
      TempDataDir dir;
      for (int i = 0; i < 20; ++i) WriteFile(std::to_string(i) + ".bak", "x");
      const std::string name = way == kSpellings ? "sil" : "kilavuz.dat";
      std::string capitals = name, mixed = name;
      for (char& ch : capitals) ch = static_cast<char>(std::toupper(ch));
      mixed[0] = static_cast<char>(std::toupper(mixed[0]));
      auto spelt = [&](char form) { return form == 'C' ? capitals : form == 'M' ? mixed : name; };
      c.before(capitals);
      if (way == kTrustedListing) {
        if (!ListingsKeptHere()) GTEST_SKIP() << "no listing is kept on this file system";
        ASSERT_TRUE(LookUpUntilFree(name)) << "the listing is never trusted here";
      }
      DataPathCounts start = DataPathCountsSoFar();
      EXPECT_EQ(DataPath(name), spelt(c.first));
      DataPathCounts looked = DataPathCountsSoFar();
      if (way == kTrustedListing) {
        EXPECT_TRUE(SameCounts(start, looked)) << "the first look-up read the directory";
      } else if (way == kSpellings) {
        EXPECT_EQ(looked.listings_read, start.listings_read);
      }
      c.change(capitals);
      EXPECT_EQ(DataPath(name), spelt(c.second));
    }
  }
}

// The program's own writes and removals are seen at once, whatever the
// listing held.
TEST(DataPath, FollowsTheProgramsOwnWrites) {
  TempDataDir dir;
  for (int i = 0; i < 20; ++i) WriteFile(std::to_string(i) + ".bak", "x");
  if (ListingsKeptHere()) {
    ASSERT_TRUE(LookUpUntilFree("kilavuz.dat"));
  }
  ASSERT_EQ(WriteFileAtomic("KILAVUZ.DAT", "manual"), 0);
  EXPECT_EQ(DataPath("kilavuz.dat"), "KILAVUZ.DAT");
  ASSERT_EQ(RemoveDataFile("kilavuz.dat"), 0);
  EXPECT_FALSE(FileExists("KILAVUZ.DAT"));
  EXPECT_EQ(DataPath("kilavuz.dat"), "kilavuz.dat");
}

// The start-up removes the leftovers of killed writes: those whose writer
// has ended (its process ID in the name), and the names older Vemkos gave,
// in either spelling of a fixed name; a running writer's half is left, and
// so is a user's file that only looks like one.
TEST(DataPath, StartUpClearsLeftoversOfEndedWritersOnly) {
  TempDataDir dir;
  for (int i = 0; i < 200; ++i) WriteFile(std::to_string(i) + ".bak", "x");
  // A write of an encyclopedia text killed before its rename.
  ASSERT_TRUE(test::KilledAtStep(5, [] { WriteFileAtomic("700.bak", std::string(100, 'x')); }));
  auto killed_half = [] {
    for (const std::string& n : DataDirectoryNames())
      if (n.rfind("700.bak.vemko-new.", 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(killed_half());
  const char* leftovers[] = {"index.vemko-new", "BAK.BAK.vemko-new", "sil1.vemko-new", "scr.scr.vemko-new",
                             "unfinished.vemko-new"};
  for (const char* name : leftovers) WriteFile(name, "half");
  WriteFile("mine.vemko-new.txt", "a user's");
  WriteFile("notes.vemko-new", "a user's");
  // Another writer, still running (this process stands for it).
  const std::string running = "127.REC.vemko-new." + std::to_string(::getppid());
  WriteFile(running, "being written");
  RemoveUnfinishedWrites();
  for (const char* name : leftovers) EXPECT_FALSE(FileExists(name)) << name;
  EXPECT_FALSE(killed_half());
  EXPECT_FALSE(FileExists("700.bak"));
  EXPECT_TRUE(FileExists("mine.vemko-new.txt"));
  EXPECT_TRUE(FileExists("notes.vemko-new"));
  EXPECT_TRUE(FileExists(running));
}

}  // namespace
}  // namespace vemko
