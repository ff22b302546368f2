// SPDX-License-Identifier: GPL-3.0-or-later
// vemko init's copy of the sample database: all or nothing.
#include "cli/init_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "fake_platform.h"

namespace vemko {
namespace {
namespace fs = std::filesystem;

// Binary mode writes the "\r\n" line ends byte for byte. The temporary stream closes at the end of
// the statement, so the file is complete before the next step reads or copies it.
void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Bare names of one folder level, without the path in front. A set is used because directory
// iteration has no fixed order, and two listings must compare equal.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(InitCommand, CopiesAllButTheReadmeOrLeavesNothing) {
  test::TempDataDir work;
  fs::create_directory("sample");
  Put("sample/index", " 1 \r\n Bacillus cereus\r\n");
  Put("sample/bak.bak", "x\r\n");
  Put("sample/README.md", "about the sample");
  fs::create_directory("broken");
  Put("broken/index", "i");
  fs::create_symlink("no-such-file", "broken/zz");  // a damaged installation
  fs::create_directory("empty");
  fs::create_directory("used");
  Put("used/notes.txt", "mine");
  Put("plain-file", "f");

  struct Case {
    const char *sample, *target;
    std::string failure;  // what the message begins with; "" for success
  };
  // The cases run in order in one working folder and a successful copy stays there, so each
  // successful case needs a target of its own.
  const std::vector<Case> cases = {
      {"sample", "new", ""},
      {"sample", "empty", ""},
      {"sample", "used", "used is not empty"},
      {"sample", "plain-file", "plain-file exists and is not a directory"},
      {"sample", "missing/new", "there is no directory"},
      {"broken", "fresh", "the sample database holds broken/zz"},  // after index was copied
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Taken anew for each case, since "new" from the first case is part of the later listings.
    auto before = Names(".");
    std::string failure = CopySampleDatabase(c.sample, c.target);
    // Only the start of the message is compared. For a success row this compares "" with "" and
    // passes whatever came back, which is why the branch below checks the whole string.
    EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure) << failure;
    if (c.failure.empty()) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(Names(c.target), (std::set<std::string>{"bak.bak", "index"}));
      EXPECT_EQ(test::ReadFile(std::string(c.target) + "/index"), " 1 \r\n Bacillus cereus\r\n");
      struct stat st {};
      ::stat(c.target, &st);
      // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask
      // of 022 the expected mode is 0755.
      mode_t mask = ::umask(0);
      ::umask(mask);
      EXPECT_EQ(st.st_mode & 0777, 0777 & ~mask) << "a directory like any the user makes";
    } else {
      EXPECT_NE(failure, "");
      EXPECT_EQ(Names("."), before) << "nothing made, nothing half made";
    }
  }
  // The listings above see only the top level, so the content of the refused folder is checked
  // here.
  EXPECT_EQ(test::ReadFile("used/notes.txt"), "mine");
  EXPECT_FALSE(fs::exists("fresh"));
}


// What init says is for an 80-column terminal: broken between words
// (scripts/run.sh's ~/vemko-data came out "... (fo" / "r trying"), the
// start command whole on its own line.
TEST(InitCommand, DoneMessageWrapsBetweenWords) {
  const std::string sentence_end =
      ", a copy of the sample database (for trying Vemko out; not a clinical reference). Start Vemko on it with:";
  // The last path is 99 characters long and has no blank, so it cannot fit in 80 columns.
  for (const std::string& where : std::vector<std::string>{"/root/vemko-data", "/home/ayse", "/srv/" + std::string(90, 'p') + "/lab"}) {
    SCOPED_TRACE(where);
    const std::string start = "vemko --data " + where;
    const std::string message = InitDoneMessage(where, start);
    std::vector<std::string> lines;
    for (size_t at = 0; at < message.size();) {
      size_t end = message.find('\n', at);
      // This has to stop the test: with npos, end + 1 would wrap to 0 and the loop would start
      // over without end.
      ASSERT_NE(end, std::string::npos) << "every line ends";
      lines.push_back(message.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "  " + start);
    lines.pop_back();
    std::string joined;
    for (const std::string& line : lines) {
      // A line may pass 80 columns only when it is a single word, such as the long path with its
      // comma.
      EXPECT_TRUE(line.size() <= 80 || line.find(' ') == std::string::npos) << line;
      EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ') << line;
      joined += (joined.empty() ? "" : " ") + line;
    }
    // Joining with one blank must give back the sentence, so each break stands for exactly one
    // blank and no word is lost or cut.
    EXPECT_EQ(joined, "vemko: a new database is in " + where + sentence_end);
  }
}

}  // namespace
}  // namespace vemko
