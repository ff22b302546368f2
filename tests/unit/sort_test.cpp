#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "shell/outside_commands.h"

namespace vemko {
namespace {

using test::Harness;
using test::ReadFile;
using test::WriteFile;

TEST(SortOrder, CaseFoldedForAsciiAndTheTurkishPairs) {
  struct Case {
    std::string a, b;
    bool less, greater;  // SortLess(a, b), SortLess(b, a)
  } cases[] = {
      {"apple", "Banana", true, false},
      {"abc", "ABC", false, false},  // equal once folded
      {"Zebra", "apple", false, true},
      {"ab", "abc", true, false},  // a prefix first
      {"", "a", true, false},
      {" 9", " 10", false, true},  // text, not numbers
      {"\x87", "\x80", false, false},  // ç Ç
      {"\xA7", "\xA6", false, false},  // ğ Ğ
      {"\x8D", "\x98", false, false},  // ı İ
      {"\x94", "\x99", false, false},  // ö Ö
      {"\x9F", "\x9E", false, false},  // ş Ş
      {"\x81", "\x9A", false, false},  // ü Ü
      {"z", "\x87", true, false},      // ASCII before code page letters
      {"\x82", "\x90", true, false},   // é, É: no pair of the six, byte order
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SortLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    EXPECT_EQ(SortLess(c.b, c.a), c.greater) << c.b << " < " << c.a;
  }
}

TEST(SortOrder, StableForLinesEqualWhenFolded) {
  std::vector<std::string> lines = {"b2", "A1", "a1", "B2", "a1"};
  SortLines(lines, false);
  EXPECT_EQ(lines, (std::vector<std::string>{"A1", "a1", "a1", "b2", "B2"}));
  lines = {"b2", "A1", "a1", "B2", "a1"};
  SortLines(lines, true);
  EXPECT_EQ(lines, (std::vector<std::string>{"b2", "B2", "A1", "a1", "a1"}));
}

// The command lines of the callers, on work files, byte for byte.
TEST(SortCommand, WritesTheSortedLinesWithLineEnds) {
  struct Case {
    const char* command;
    const char* in;
    const char* out;
    std::string input, output;
  } cases[] = {
      {"sort<temp1>temp", "temp1", "temp", " Vibrio\r\n aeromonas\r\n Bacillus\r\n",
       " aeromonas\r\n Bacillus\r\n Vibrio\r\n"},
      {"sort<sil>temp", "sil", "temp", " b\r\n A", " A\r\n b\r\n"},  // last line closed
      {"sort/R<sil>sil1", "sil", "sil1", "85% Aeromonas\r\n99% Exact\r\n85% Vibrio\r\n",
       "99% Exact\r\n85% Vibrio\r\n85% Aeromonas\r\n"},
      {"sort/R <sil>temp", "sil", "temp", " 1 x\r\n 3 y\r\n 2 z\r\n", " 3 y\r\n 2 z\r\n 1 x\r\n"},
      {"sort/R<sil>sil1", "sil", "sil1", "", ""},  // empty gives empty
      {"sort<temp1>temp", "temp1", "temp", "a\nb\rc\r\n", "a\r\nb\rc\r\n"},  // LF alone ends a line
  };
  for (const auto& c : cases) {
    Harness h;
    WriteFile(c.in, c.input);
    RunCommand(*h.app, c.command);
    EXPECT_EQ(ReadFile(c.out), c.output) << c.command;
    EXPECT_EQ(ReadFile(c.in), c.input) << c.command;  // the input stays
  }
}

TEST(SortCommand, MissingInputIsReportedAndWritesNothing) {
  Harness h;
  RunCommand(*h.app, "sort/R<sil>sil1");
  EXPECT_FALSE(test::FileExists("sil1"));
  EXPECT_NE(h.Row(1).find("File not found"), std::string::npos) << h.Row(1);
}

}  // namespace
}  // namespace vemko
