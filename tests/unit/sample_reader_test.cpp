// SPDX-License-Identifier: GPL-3.0-or-later
// identify's input read as a stream: blocks bounded in bytes and rows, a
// pipe read as far as it has been written, the separator of the header.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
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

namespace vemko::cli {
namespace {

// A pipe fed by a thread: each piece is written only once the reader has
// taken everything before it, so the reads split where the pieces do.
class PipeFeeder {
 public:
  explicit PipeFeeder(std::vector<std::string> pieces) {
    EXPECT_EQ(::pipe(fds_), 0);
    writer_ = std::thread([this, pieces = std::move(pieces)] {
      for (const std::string& piece : pieces) {
        int waiting = 1;
        while (!stop_ && ::ioctl(fds_[0], FIONREAD, &waiting) == 0 && waiting > 0) ::usleep(1000);
        if (stop_) break;  // the reader is done with it
        for (size_t at = 0; at < piece.size();) {
          ssize_t n = ::write(fds_[1], piece.data() + at, piece.size() - at);
          if (n <= 0) break;
          at += static_cast<size_t>(n);
        }
      }
      ::close(fds_[1]);
    });
  }
  ~PipeFeeder() {
    stop_ = true;
    writer_.join();
    ::close(fds_[0]);
  }
  std::string path() const { return "/dev/fd/" + std::to_string(fds_[0]); }

 private:
  int fds_[2];
  std::atomic<bool> stop_{false};
  std::thread writer_;
};

// A byte-order mark is the same whether it came in one read or cut into
// pieces: the header is found behind it.
TEST(SampleReader, ByteOrderMarkSplitAcrossPipeReads) {
  const std::vector<std::vector<std::string>> feeds = {
      {"\xEF\xBB\xBFid,Indole\ns1,+\n"},
      {"\xEF", "\xBB\xBF", "id,Indole\ns1,+\n"},
      {"\xEF\xBB", "\xBF" "id", ",Indole\ns1,+\n"},
  };
  for (const auto& feed : feeds) {
    SCOPED_TRACE(feed.size());
    PipeFeeder pipe(feed);
    SampleReader reader(SampleDatabase(), pipe.path());
    std::vector<SampleItem> items = ReadAll(reader);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, "s1");
    EXPECT_EQ(items[0].error, "");
    EXPECT_EQ(reader.refusal(), "");
  }
}

// A record over 1 MiB (a quote left open) ends the input with one message
// where it began, from a pipe written a little at a time; the rows before
// it stand.
TEST(SampleReader, ARecordOverOneMebibyteEndsThePipe) {
  std::vector<std::string> pieces = {"id,Indole\ns1,+\n\"open,+\n"};
  for (int k = 0; k < 48; ++k) pieces.push_back(std::string(65536, 'x'));  // 3 MiB
  PipeFeeder pipe(pieces);
  SampleReader reader(SampleDatabase(), pipe.path());
  std::vector<SampleItem> items = ReadAll(reader);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, "s1");
  EXPECT_EQ(items[0].error, "");
  EXPECT_EQ(items[1].error, pipe.path() + ":3: a record longer than 1 MiB (is a quote left open?); the rest is not read");
}

// A cell's result: + and -; *, v and V all variable (a capital V as it is
// typed with Caps Lock on); empty for a test not done; anything else
// refuses its row.
TEST(SampleReader, CellValues) {
  const struct {
    const char* cell;
    int code;  // of Indole in the sample; 0: the row refused
  } cases[] = {{"+", 200}, {"-", 100}, {"*", 150}, {"v", 150}, {"V", 150}, {"", ' '}, {"x", 0}, {"vv", 0}, {"P", 0}};
  const std::string indole = "Indole";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    std::vector<SampleItem> items;
    std::string error;
    ASSERT_TRUE(ReadSampleCsv("id,Indole\ns1," + std::string(c.cell) + "\n", "s.csv", SampleDatabase(), &items, &error)) << error;
    ASSERT_EQ(items.size(), 1u);
    if (c.code == 0) {
      EXPECT_NE(items[0].error, "");
      continue;
    }
    EXPECT_EQ(items[0].error, "");
    std::string want(61, ' ');
    want[TestIndex(1, 61)] = static_cast<char>(c.code);  // Indole: test 1 of the sample
    EXPECT_EQ(items[0].sample, want);
  }
}

}  // namespace
}  // namespace vemko::cli
