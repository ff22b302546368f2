// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up's count of bacteria without a profile: one pass over the
// record numbers of "index" and "bak.bak" that finds what pairing the whole
// files finds, piece boundaries anywhere, with a bit a number as memory.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/database_files.h"
#include "fake_platform.h"

namespace vemko {
namespace {

using test::TempDataDir;
using test::WriteFile;

// What the whole files give: the loader's pairing, and the records of
// "bak.bak" whose number came before.
ProfileCounts FromWholeFiles() {
  IndexFile index = ReadIndex();
  IndexFile profiles = ReadProfiles();
  ProfileCounts counts;
  const auto paired = PairProfiles(index.parsed, profiles.parsed);
  counts.bacteria = paired.size();
  counts.without_profile = static_cast<size_t>(std::count(paired.begin(), paired.end(), nullptr));
  std::set<int> seen;
  for (const NumberedRecord& r : profiles.parsed.records)
    counts.duplicate_profiles += !seen.insert(RecordSubscript(r.number)).second;
  return counts;
}

// A record file of n records numbered from `first`, each second line
// `line`, with CR LF.
std::string Records(int first, int n, const std::string& line) {
  std::string out;
  for (int i = first; i < first + n; ++i) out += " " + std::to_string(i) + " \r\n" + line + "\r\n";
  return out;
}

TEST(ProfileCount, OnePassFindsWhatTheWholeFilesFind) {
  const std::string p(61, 'x');
  // Second lines longer than a piece, so that lines and CR LF pairs fall
  // across the pieces of the read.
  const std::string long_name(100'000, 'n');
  struct Case {
    const char* what;
    std::string index, bak;
    bool bak_there;
    size_t without, duplicates;
  } cases[] = {
      {"whole", Records(1, 5, " A"), Records(1, 5, p), true, 0, 0},
      {"bak.bak cut short", Records(1, 5, " A"), Records(1, 2, p) + " 3 \r\n", true, 3, 0},
      {"bak.bak missing", Records(1, 3, " A"), "", false, 3, 0},
      {"bak.bak empty", Records(1, 3, " A"), "", true, 3, 0},
      {"a damaged number takes the profile at its place", " 1 \r\nA\r\nxx\r\nB\r\n 9 \r\nC\r\n",
       Records(1, 2, p), true, 1, 0},
      {"numbers out of range are none", " 1 \r\nA\r\n 0 \r\nB\r\n", " 0 \r\n" + p + "\r\n 1000001 \r\n" + p + "\r\n",
       true, 2, 0},
      {"duplicates: the later counts once more", Records(1, 3, " A"),
       Records(1, 2, p) + Records(2, 1, p) + Records(1, 1, p), true, 1, 2},
      {"end-of-file mark: nothing after it", Records(1, 4, " A"), Records(1, 2, p) + "\x1A" + Records(3, 2, p), true,
       2, 0},
      {"LF only, blanks within numbers, last line open", "1 3\nA\n 2\nB", "13\n" + p + "\n2\n" + p, true, 0, 0},
      {"index with an odd last line", Records(1, 2, " A") + " 3 ", Records(1, 2, p), true, 0, 0},
      {"empty lines and lone CRs", "\r\n\r\n 1 \r\n\r", "\r\n\r\n 2 \r\n\r", true, 2, 0},
      {"lines across pieces", Records(1, 3, long_name) + " 4\r\n" + long_name,
       Records(1, 1, long_name) + Records(4, 1, p), true, 2, 0},
      {"a number line across pieces", Records(1, 1, long_name) + std::string(70'000, ' ') + "2\r\nB\r\n",
       Records(1, 1, p) + Records(2, 1, p), true, 0, 0},
      {"mark after a CR", Records(1, 2, " A"), " 1 \r\n" + p + "\r\x1A 2 \r\n" + p, true, 1, 0},
  };
  for (const Case& c : cases) {
    TempDataDir dir;
    WriteFile("index", c.index);
    if (c.bak_there) WriteFile("bak.bak", c.bak);
    ProfileCounts whole = FromWholeFiles();
    ProfileCounts pass;
    ASSERT_TRUE(CountProfiles({}, &pass)) << c.what;
    EXPECT_EQ(pass.bacteria, whole.bacteria) << c.what;
    EXPECT_EQ(pass.without_profile, whole.without_profile) << c.what;
    EXPECT_EQ(pass.duplicate_profiles, whole.duplicate_profiles) << c.what;
    // And what each case is there for.
    EXPECT_EQ(pass.without_profile, c.without) << c.what;
    EXPECT_EQ(pass.duplicate_profiles, c.duplicates) << c.what;
  }
}

TEST(ProfileCount, PiecesOfAnySize) {
  const std::string text = " 1 \r\nA\r\n\r\n\r\n1 3\nB\r 7 \r\r\nC\r\n 8";
  std::vector<double> whole;
  for (const NumberedRecord& r : ParseIndex({true, text}).records) whole.push_back(r.number);
  ASSERT_EQ(whole, (std::vector<double>{1, 0, 13, 0}));
  for (size_t size = 1; size <= text.size(); ++size) {
    std::vector<double> got;
    RecordNumberPass pass([&](double n) { got.push_back(n); });
    for (size_t at = 0; at < text.size(); at += size) pass.Take(std::string_view(text).substr(at, size));
    pass.Finish();
    EXPECT_EQ(got, whole) << "pieces of " << size;
  }
}

TEST(ProfileCount, TheNoticeAndWhatIsNotCounted) {
  TempDataDir dir;
  WriteFile("index", Records(1, 65, " A"));
  WriteFile("bak.bak", Records(1, 30, std::string(61, 'x')) + " 31 \r\n");
  EXPECT_EQ(WithoutProfileNotice(), "bak.bak: no profile for 35 of the 65 bacteria in index; they show no values");
  WriteFile("bak.bak", Records(1, 65, std::string(61, 'x')));
  EXPECT_EQ(WithoutProfileNotice(), "");
  // No "index", or a "bak.bak" that cannot be read: no count, no line.
  std::filesystem::remove("bak.bak");
  std::filesystem::create_directory("bak.bak");
  ProfileCounts counts;
  EXPECT_FALSE(CountProfiles({}, &counts));
  EXPECT_EQ(WithoutProfileNotice(), "");
  std::filesystem::remove("index");
  std::filesystem::remove("bak.bak");
  EXPECT_FALSE(CountProfiles({}, &counts));
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return -1;
}

// At 100,000 bacteria (11 MB of files) the count adds at most 4 MB to the
// peak resident size; parsing the files whole took some 40 MB.
TEST(ProfileCount, PeakMemoryAtAHundredThousand) {
  TempDataDir dir;
  std::string index, bak;
  for (int i = 1; i <= 100'000; ++i) {
    const std::string number = " " + std::to_string(i) + " \r\n";
    index += number + " Bacterium " + std::to_string(i % 300) + " strain " + std::to_string(i) + "\r\n";
    bak += number + std::string(61, static_cast<char>(100 + i % 100)) + "\r\n";
  }
  WriteFile("index", index);
  WriteFile("bak.bak", bak.substr(0, bak.size() - 1000));
  std::string().swap(index);
  std::string().swap(bak);
  const size_t without = FromWholeFiles().without_profile;
  ASSERT_GT(without, 0u);
  // In a child, so that what this process has freed cannot hide a peak.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmHWM");
    ProfileCounts counts;
    const bool counted = CountProfiles({}, &counts);
    const long grown = StatusKb("VmHWM") - before;
    std::printf("table: the count at 100,000 bacteria | peak grew by %ld kB | %zu without a profile\n", grown,
                counts.without_profile);
    std::fflush(stdout);
    ::_exit(before > 0 && counted && counts.without_profile == without && grown <= 4096 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace vemko
