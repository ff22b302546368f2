// SPDX-License-Identifier: GPL-3.0-or-later
// The tools read "index", "bak.bak" and "ident" one after another while a
// technician may be adding a bacterium on the screens of the same folder:
// a reader sees each addition whole or not at all.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "database/database.h"
#include "fake_platform.h"
#include "system/number_format.h"
#include "upkeep/add_bacterium.h"

namespace vemko {
namespace {

using test::Harness;
using test::WriteFile;

constexpr int kFirst = 400, kAdded = 40;

std::string NumberLine(int n) { return FormatNumber(n) + "\r\n"; }

TEST(ConsistentRead, AReaderNeverSeesHalfAnAddition) {
  Harness h;
  std::string index, bak, ident;
  for (int n = 1; n <= kFirst; ++n) {
    index += (n > 1 ? "\r\n" : "") + NumberLine(n) + " Bacterium " + std::to_string(n);
    bak += NumberLine(n) + std::string(61, static_cast<char>(100 + n % 101)) + "\r\n";
  }
  for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
  WriteFile("index", index);
  WriteFile("bak.bak", bak);
  WriteFile("ident", ident);
  // The hashes of the files as they stand between additions.
  std::set<std::string> whole = {DatabaseHash(index, bak, ident)};
  for (int k = 1; k <= kAdded; ++k) {
    index += "\r\n" + NumberLine(kFirst + k) + " Added " + std::to_string(k);
    bak += NumberLine(kFirst + k) + std::string(61, ' ') + "\r\n";
    whole.insert(DatabaseHash(index, bak, ident));
  }

  pid_t adder = ::fork();
  ASSERT_GE(adder, 0);
  if (adder == 0) {
    for (int k = 1; k <= kAdded; ++k) {
      h.Fresh();
      h.keys.Barrier();
      h.keys.TypeText("Added " + std::to_string(k));
      h.keys.Type({"\r", "x", "x", "x"});
      try {
        AddBacterium(*h.app);
      } catch (...) {
        ::_exit(1);
      }
      // A technician adds one now and then; here one every few milliseconds.
      timespec pause{0, 10'000'000};
      ::nanosleep(&pause, nullptr);
    }
    ::_exit(0);
  }
  int loads = 0, told = 0, checked = 0, status = 0;
  std::set<std::string> seen;
  for (;;) {
    const bool done = ::waitpid(adder, &status, WNOHANG) == adder;
    Database db;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(LoadDatabase(".", &db, &error, &warnings)) << error;
    ++loads;
    // Read as it stood after the bounded tries: said so.
    bool as_it_stands = false;
    for (const std::string& w : warnings) as_it_stands |= w.find("read as it stands") != std::string::npos;
    if (as_it_stands) {
      ++told;
      continue;
    }
    EXPECT_TRUE(db.without_profile.empty()) << "load " << loads << ": " << db.without_profile.size()
                                            << " names without a profile";
    EXPECT_TRUE(whole.count(db.hash)) << "load " << loads << ": files that never stood together";
    seen.insert(db.hash);
    ++checked;
    if (done) break;
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The reads went on beside the additions, and the last saw them all.
  EXPECT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.count(DatabaseHash(index, bak, ident)), 1u);
  // Loads taken as they stood (told so) are allowed; most are not.
  EXPECT_GE(checked, 20) << told << " of " << loads << " loads read as they stood";
  std::cout << "table: a reader loading the database again and again while " << kAdded
            << " bacteria are added | " << loads << " loads | each addition seen whole or not at all\n";
}

}  // namespace
}  // namespace vemko
