// vemko init's copy of the sample database: all or nothing.
#include "cli/init_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "fake_platform.h"

namespace vemko {
namespace {
namespace fs = std::filesystem;

// Copies small sample databases to good and bad targets inside one temporary directory and checks
// that a copy is either complete or leaves no trace. The cases run in order on the same directory:
// its names are listed before each call, and after a failed one the listing must be the same. A
// good copy is also checked for its file names, the bytes of one file and its permissions.
void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A set, so the order in which the system hands out the entries does not matter. Folders are
// listed by name and not entered.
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
    auto before = Names(".");
    std::string failure = CopySampleDatabase(c.sample, c.target);
    // Only the beginning is compared. For a success this is an empty string against itself, so the
    // whole message is checked below.
    EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure) << failure;
    if (c.failure.empty()) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(Names(c.target), (std::set<std::string>{"bak.bak", "index"}));
      EXPECT_EQ(test::ReadFile(std::string(c.target) + "/index"), " 1 \r\n Bacillus cereus\r\n");
      struct stat st {};
      ::stat(c.target, &st);
      // The mask can be read only by setting one, so 0 is set and the old value put back at once.
      // With a mask of 022 the directory must have 0755.
      mode_t mask = ::umask(0);
      ::umask(mask);
      EXPECT_EQ(st.st_mode & 0777, 0777 & ~mask) << "a directory like any the user makes";
    } else {
      EXPECT_NE(failure, "");
      EXPECT_EQ(Names("."), before) << "nothing made, nothing half made";
    }
  }
  EXPECT_EQ(test::ReadFile("used/notes.txt"), "mine");
  EXPECT_FALSE(fs::exists("fresh"));
}

}  // namespace
}  // namespace vemko
