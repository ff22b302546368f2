// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/outside_commands.h"
#include "fake_platform.h"
#include "system/files.h"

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

// "copy A+B C >nul": C holds the bytes of A, then those of B; the
// command's messages are discarded, a missing source adds nothing.
TEST(CopyCommand, JoinsTheBytesOfBothFiles) {
  struct Case {
    const char* what;
    const char* first;   // nullptr: no such file
    const char* second;
    const char* joined;  // nullptr: "sil" keeps its old bytes
  } cases[] = {
      {"both", "report\r\n", " 3 y\r\n\xE7\x1A", "report\r\n 3 y\r\n\xE7\x1A"},
      {"first without a line end", "a", "b\r\n", "ab\r\n"},
      {"empty second", "a\r\n", "", "a\r\n"},
      {"missing second", "a\r\n", nullptr, "a\r\n"},
      {"both missing", nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    WriteFile("sil", "old");
    if (c.first) WriteFile("sil.sil", c.first);
    if (c.second) WriteFile("temp", c.second);
    RunCommand(*h.app, "copy sil.sil+temp sil >nul");
    EXPECT_EQ(ReadFile("sil"), c.joined ? c.joined : "old");
    EXPECT_EQ(h.Row(1), "");  // nothing on the screen
  }
}

TEST(RunCommand, TypeGoesToThePrinterAndOthersAreRefused) {
  struct Case {
    const char* line;
    bool print_ok;
    size_t printed;
    const char* shown;  // row 1
  } cases[] = {
      {"type index>lpt1", true, 1, ""},
      {"type index>lpt1", false, 1, "lp: no default destination"},
      {"type kilavuz.dat>lpt1", true, 0, "File not found - kilavuz.dat"},
      {"dir /w", true, 0, "Bad command or file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Harness h;
    WriteFile("index", "1\r\n Alpha\r\n");
    h.printer.print_ok = c.print_ok;
    RunCommand(*h.app, c.line);
    ASSERT_EQ(h.printer.printed.size(), c.printed);
    if (c.printed) {
      EXPECT_EQ(h.printer.printed[0], DataPath("index"));
    }
    EXPECT_EQ(h.Row(1), c.shown);
    EXPECT_TRUE(h.runner.runs.empty());  // no shell, no outside program
  }
}

}  // namespace
}  // namespace vemko
