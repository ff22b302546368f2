// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of the database files without a screen: the records they
// give and the problems they meet, in the order the screens report them.
#include "database/database_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemko {
namespace {

// Hands the readers file texts held in memory and compares the records and problems they return,
// so no database file is opened. Problems are turned into pairs of code and line in their original
// order, so a problem told too early or too late fails a test just as a wrong code does.
std::vector<std::pair<int, int>> Problems(const std::vector<FileProblem>& problems) {
  std::vector<std::pair<int, int>> out;
  for (const FileProblem& p : problems) out.emplace_back(p.code, p.line);
  return out;
}

TEST(DatabaseFileReaders, RecordsAndProblems) {
  struct Case {
    const char* what;
    DataFileText file;
    // Blanks inside a number do not end it: "1 3" is read as 13.
    std::vector<double> numbers;
    std::vector<std::pair<int, int>> problems;
  } cases[] = {
      {"not opened", {false, ""}, {}, {{52, 1}, {52, 1}}},
      {"empty", {true, ""}, {}, {{62, 1}, {62, 1}}},
      {"one record, open last line", {true, " 1 \r\n A"}, {1}, {}},
      {"final line break", {true, " 1 \r\n A\r\n"}, {1}, {}},
      {"cut last record", {true, " 1 \r\n A\r\n 2 "}, {1}, {{62, 4}}},
      {"LF only, blanks in numbers", {true, "1 3\nA\n 7\nB"}, {13, 7}, {}},
  };
  for (const Case& c : cases) {
    RecordFile index = ParseIndex(c.file);
    std::vector<double> numbers;
    for (const NumberedRecord& r : index.records) numbers.push_back(r.number);
    EXPECT_EQ(numbers, c.numbers) << c.what;
    EXPECT_EQ(Problems(index.problems), c.problems) << c.what;
  }
  // "bak.bak" leaves out a record whose number is no subscript, told where
  // it was met, before the failed read at the end.
  RecordFile bak = ParseProfiles({true, " 0 \r\nxx\r\n 2 \r\nyy\r\n 2000000 \r\nzz\r\n 4 "});
  // Stops the test here on a wrong count, since the next lines index the first record.
  ASSERT_EQ(bak.records.size(), 1u);
  EXPECT_EQ(bak.records[0].text, "yy");
  EXPECT_EQ(bak.records[0].line, 3);
  EXPECT_EQ(Problems(bak.problems), (std::vector<std::pair<int, int>>{{9, 1}, {9, 5}, {62, 8}}));
}

TEST(DatabaseFileReaders, TestsThresholdAndProtocol) {
  TestFile tests = ParseTests({true, "Indole\r\nOrnithine decarbox.\r\nA name of twenty chars"});
  EXPECT_EQ(tests.lines, (std::vector<std::string>{"Indole", "Ornithine decarbox.", "A name of twenty chars"}));
  // A catalogue entry has 20 characters: "Indole" gets 14 blanks, and a name of 22 loses its last
  // two. TestName gives back at most the first 19 of them here.
  EXPECT_EQ(CatalogueEntry(tests.lines[0]), "Indole              ");
  EXPECT_EQ(CatalogueEntry(tests.lines[2]), "A name of twenty cha");
  EXPECT_EQ(TestName(CatalogueEntry(tests.lines[2])), "A name of twenty ch");
  EXPECT_EQ(Problems(ParseTests({true, ""}).problems), (std::vector<std::pair<int, int>>{{62, 1}}));

  struct Threshold {
    const char* line;
    float value;
  } thresholds[] = {{" 80 ", 80}, {"  7.5,3", 7.5f}, {"65\t1", 65}, {"", 0}, {"x", 0}, {" .5 ", 0.5f}};
  for (const Threshold& t : thresholds) EXPECT_EQ(ThresholdValue(t.line), t.value) << t.line;

  ProtocolFile p = ParseProtocol({true, "\xC8\x64\r\nsecond line"}, 61);
  ASSERT_TRUE(p.has_line);
  // The profile has the asked length whatever the line holds: 2 bytes get 59 blanks to make 61,
  // and 70 are cut to 61.
  EXPECT_EQ(p.profile, "\xC8\x64" + std::string(59, ' '));
  EXPECT_EQ(ParseProtocol({true, std::string(70, 'x')}, 61).profile, std::string(61, 'x'));
  ProtocolFile empty = ParseProtocol({true, ""}, 61);
  EXPECT_FALSE(empty.has_line);
  EXPECT_EQ(Problems(empty.problems), (std::vector<std::pair<int, int>>{{62, 1}}));
}

}  // namespace
}  // namespace vemko
