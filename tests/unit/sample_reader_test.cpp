// identify's input read as a stream: blocks bounded in bytes and rows, a
// pipe read as far as it has been written, the separator of the header.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/sample_input.h"
#include "cli_sample_database.h"

namespace vemko::cli {
namespace {

using test::SampleDatabase;

std::string TempFile(const std::string& text) {
  std::string path = ::testing::TempDir() + "sample_reader_" + std::to_string(::getpid()) + ".csv";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Every block's items, and how many blocks there were.
std::vector<SampleItem> ReadAll(SampleReader& reader, size_t* blocks = nullptr) {
  std::vector<SampleItem> all, block;
  size_t n = 0;
  while (reader.Next(&block)) {
    EXPECT_FALSE(block.empty());
    ++n;
    for (SampleItem& item : block) all.push_back(std::move(item));
  }
  if (blocks) *blocks = n;
  return all;
}

// Small bounds cut the same rows into many blocks, a quoted line break and
// a refused row among them; their places stay those of the whole file.
TEST(SampleReader, BlocksBoundedInBytesAndRowsGiveTheRowsOfTheWholeFile) {
  std::string csv = "\xEF\xBB\xBFid,Indole,Citrate\r\n";
  for (int i = 0; i < 60; ++i) csv += (i == 17 ? "\"two\nlines\"" : "s" + std::to_string(i)) + (i == 31 ? ",x,-\r\n" : ",+,-\r\n");
  csv += "\r\nlast,-,+";  // no line end
  const std::string path = TempFile(csv);
  std::vector<SampleItem> whole;
  std::string error;
  ASSERT_TRUE(ReadSampleCsv(csv, path, SampleDatabase(), &whole, &error)) << error;
  ASSERT_EQ(whole.size(), 61u);
  const struct {
    size_t bytes, rows, fewest_blocks;
  } bounds[] = {{1, SIZE_MAX, 61}, {100, SIZE_MAX, 6}, {SampleReader::kBlockBytes, 7, 9}, {SampleReader::kBlockBytes, SIZE_MAX, 1}};
  for (const auto& b : bounds) {
    SampleReader reader(SampleDatabase(), path, b.bytes, b.rows);
    size_t blocks = 0;
    std::vector<SampleItem> items = ReadAll(reader, &blocks);
    EXPECT_GE(blocks, b.fewest_blocks) << b.bytes << " " << b.rows;
    ASSERT_EQ(items.size(), whole.size()) << b.bytes << " " << b.rows;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].id, whole[i].id) << i;
      EXPECT_EQ(items[i].where, whole[i].where) << i;
      EXPECT_EQ(items[i].sample, whole[i].sample) << i;
      EXPECT_EQ(items[i].error, whole[i].error) << i;
    }
  }
  EXPECT_EQ(whole[17].id, "two\nlines");
  EXPECT_EQ(whole[18].where, path + ":21");
  EXPECT_NE(whole[31].error, "");
  EXPECT_EQ(whole[60].where, path + ":64");
  std::filesystem::remove(path);
}

// A pipe whose writer stays open: the rows written so far come back
// without waiting for its end, the rest when it comes.
TEST(SampleReader, PipeReadAsFarAsItHasBeenWritten) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string first = "id,Indole\ns1,+\ns2,-\ns3";  // s3 not whole yet
  ASSERT_EQ(::write(fds[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  SampleReader reader(SampleDatabase(), "/dev/fd/" + std::to_string(fds[0]));
  std::vector<SampleItem> block;
  ASSERT_TRUE(reader.Next(&block));
  ASSERT_EQ(block.size(), 2u);
  EXPECT_EQ(block[1].id, "s2");
  const std::string rest = ",+\ns4,v\n";
  ASSERT_EQ(::write(fds[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  ::close(fds[1]);
  std::vector<SampleItem> after = ReadAll(reader);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].id, "s3");
  EXPECT_EQ(after[0].where, "/dev/fd/" + std::to_string(fds[0]) + ":4");
  EXPECT_EQ(after[1].id, "s4");
  ::close(fds[0]);
}

TEST(SampleReader, TheSeparatorIsWhatFollowsId) {
  const struct {
    const char* header;
    char separator;
  } cases[] = {
      {"id,Indole", ','},          {"id;Indole;Dulcitol, acid", ';'}, {"\"ID\"\tIndole", '\t'},
      {"\xEF\xBB\xBF\r\n id ;Indole", ';'}, {"id", ','},          {"name;Indole", ','},
  };
  for (const auto& c : cases) EXPECT_EQ(HeaderSeparator(c.header), c.separator) << c.header;
  std::vector<SampleItem> items;
  std::string error;
  ASSERT_TRUE(ReadSampleCsv("id;Indole;Dulcitol, acid\ns1;+;-\n", "s.csv", SampleDatabase(), &items, &error)) << error;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].error, "");
}

// An input that cannot be read is one item: its name and the reason.
TEST(SampleReader, AnInputThatCannotBeReadIsOneRecord) {
  const std::string folder = ::testing::TempDir();
  const struct {
    std::string input, error;
  } cases[] = {
      {"no-such.csv", "cannot read no-such.csv: file not found"},
      {"no-such.HST", "cannot read no-such.HST: file not found"},
      {folder, "cannot read " + folder + ": " + DosErrorText(75)},
  };
  for (const auto& c : cases) {
    SampleReader reader(SampleDatabase(), c.input);
    std::vector<SampleItem> items = ReadAll(reader);
    ASSERT_EQ(items.size(), 1u) << c.input;
    EXPECT_EQ(items[0].id, c.input);
    EXPECT_EQ(items[0].error, c.error);
    EXPECT_TRUE(items[0].input_refused);
  }
}

}  // namespace
}  // namespace vemko::cli
