// SPDX-License-Identifier: GPL-3.0-or-later
// The samples to identify: protocol files ("N.HST") and CSV files of
// responses, read into profiles laid out as the test grid writes them.
// CSV is read as a stream, a block at a time, so that a long input (or a
// pipe that stays open) is identified as it comes, in bounded memory.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv.h"
#include "cli/sample_columns.h"
#include "database/database.h"

namespace vemko::cli {

struct SampleItem {
  std::string id;      // UTF-8: the protocol's file name, or the CSV's id
  std::string where;   // "FILE:LINE", for messages
  std::string sample;  // the profile; empty for a refused row
  std::string error;   // why the row was refused; empty when it was not
  bool input_refused = false;  // the whole input: id is its name
  std::string source{};  // the input as given on the command line ("-": standard input)
  int line = 0;          // the line of the row in it (1 for a protocol); 0: none
  SampleEcho echo{};     // the lab's numbers, echoed in the results
};

// Small letters of code page 857 text as capitals (ASCII and the Turkish
// pairs), as test names are matched.
std::string FoldCase(std::string_view cp857);

// A text of UTF-8 in code page 857, if every character has a byte there.
std::optional<std::string> Cp857Of(std::string_view utf8);

// The separator of a CSV whose header begins with "id": the character after
// it, when that is ';' or a tab; else ','.
char HeaderSeparator(std::string_view data);

// One INPUT of the command line, read in blocks: "-" is CSV on standard
// input; a name ending in ".HST", in any letter case, a protocol file;
// anything else CSV (a file, a named pipe, /dev/fd/N). An input that cannot
// be read, or a CSV whose header is refused, gives one item: the input's
// name as id and the reason as error.
class SampleReader {
 public:
  // A block ends after about block_bytes of input or block_rows rows, or
  // where the input has nothing more ready.
  static constexpr size_t kBlockBytes = 256 << 10;
  // A record this long is no sample: a quote left open, or not a CSV. The
  // input is refused there, whether it comes from a file or a pipe.
  static constexpr size_t kLongestRecord = 1 << 20;
  SampleReader(const Database& db, const std::string& input, size_t block_bytes = kBlockBytes,
               size_t block_rows = SIZE_MAX);
  // A CSV text already in memory, named `label` in messages.
  static SampleReader OfText(const Database& db, std::string_view data, const std::string& label);
  SampleReader(SampleReader&& other) noexcept;
  SampleReader(const SampleReader&) = delete;
  SampleReader& operator=(const SampleReader&) = delete;
  ~SampleReader();

  // The next block of samples, refused ones among them; false (and no
  // items) when the input is done.
  bool Next(std::vector<SampleItem>* items);
  // Why the whole input was refused; empty when it was not.
  const std::string& refusal() const { return refusal_; }
  // A protocol file (its name ends in ".HST").
  bool protocol() const { return protocol_input_; }

 private:
  SampleReader(const Database& db, size_t block_bytes, size_t block_rows, std::string label);
  void Refuse(std::string message, std::vector<SampleItem>* items);
  bool ReadMore();
  bool MoreReady() const;
  void Scan();
  // The first record of ends_ from `from` on longer than kLongestRecord
  // (ends_.size(): the one being read); SIZE_MAX when none is.
  size_t TooLong(size_t from) const;
  void Parse(size_t end, std::vector<SampleItem>* items);
  bool Header(const CsvRecord& header);
  // Marks the echoed columns after "id" in column_test_ (as -1 to -3);
  // returns the first test column, or 0 (with refusal_) for a repeat.
  size_t EchoColumns(const CsvRecord& header, const std::string& at_line);

  const Database* db_;
  std::string input_;  // as given; the id of a refusal
  std::string label_;  // for messages
  size_t block_bytes_, block_rows_;
  int fd_ = -1;
  bool eof_ = false, done_ = false, header_done_ = false, first_part_ = true;
  char separator_ = ',';
  int line_ = 1;
  std::string buffer_;        // read, not yet parsed
  size_t scanned_ = 0;        // of buffer_, looked at for record ends
  bool separator_known_ = false;
  bool too_long_ = false;      // a record longer than kLongestRecord is next
  CsvRecordEnds record_ends_;  // where the records in buffer_ end
  std::vector<size_t> ends_;  // where whole lines of records end in buffer_
  std::string refusal_;
  std::vector<int> column_test_;  // by header column; 0 for "id", below 0 an echoed column
  std::vector<std::string> header_names_;
  size_t columns_ = 0;
  std::optional<SampleItem> protocol_;  // a protocol file's one sample
  bool protocol_input_ = false;
};

// Reads a CSV of responses: a header of "id" and test names (as in
// "ident", letter case and blanks around them ignored), then one sample a
// row: "+", "-", "*" or "v", empty for a test not done. Refused rows come
// back with their error; a header that names an unknown test refuses the
// whole file (false, and the reason in file_error).
bool ReadSampleCsv(std::string_view data, const std::string& label, const Database& db,
                   std::vector<SampleItem>* items, std::string* file_error);

// A protocol file's first line as the sample, padded or cut as the grid's
// F1 key loads it; id is its file name without the folders, whether or not
// the file is there. A line with a byte that is none of
// the grid's codes (blank, 100, 150, 200) is refused at that byte.
SampleItem ReadProtocolSample(std::string_view text, const std::string& path, const Database& db);
// The id of a protocol file: its name without the folders.
std::string ProtocolId(const std::string& path);

}  // namespace vemko::cli
