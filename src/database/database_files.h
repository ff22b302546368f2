// SPDX-License-Identifier: GPL-3.0-or-later
// The database files read without a screen: bytes in, records and the
// problems a reader meets out. The loaders report the problems through the
// error handler; the command-line tools print them. Both thus read every
// file the same way.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vemko {

// A failed read or a damaged record: the DOS run-time error the screens
// show (62 read past the end, 52 file not open, 9 record number out of
// range) and the line it concerns (1-based).
struct FileProblem {
  int code;
  int line;
};

// A file's text as a reader sees it: up to its end-of-file mark. A file
// that could not be opened reads as not opened: every read then fails.
struct DataFileText {
  bool opened = false;
  std::string text;
};

// Reads lines as the text files do: up to LF, one CR before it dropped.
// Reads past the end (or of a file not opened) fail and are recorded.
class LineReader {
 public:
  explicit LineReader(const DataFileText& file) : file_(file) {}
  // True at the end, and after any failed read.
  bool Eof() const { return !file_.opened || failed_ || pos_ >= file_.text.size(); }
  std::string ReadLine();
  // The same as a view into the file's text.
  std::string_view ReadLineView();
  int line() const { return line_; }  // of the last line read
  std::vector<FileProblem> problems;

 private:
  const DataFileText& file_;
  size_t pos_ = 0;
  int line_ = 0;
  bool failed_ = false;
};

// The highest bacterium number a file may hold; beyond it a file is
// damaged, refused rather than allocated.
inline constexpr double kMaxBacteriumNumber = 1'000'000;

// The most records "index" or "bak.bak" may hold, duplicates counted; a
// file of more is refused whole (error 7), before it is parsed.
inline constexpr size_t kMaxRecords = 1'000'000;
// The records of a text of two lines a record, a last one cut short counted.
size_t RecordCount(std::string_view text);

// A number line as a table subscript: the nearest whole number in
// 1..kMaxBacteriumNumber, else 0.
int RecordSubscript(double value);

// One record of "index" or "bak.bak": its number line and second line.
struct NumberedRecord {
  double number;     // as the number line reads, blanks ignored
  std::string text;  // the name line or the profile line, unchanged
  int line;          // of the number line
};

struct RecordFile {
  std::vector<NumberedRecord> records;  // whole records, in file order
  std::vector<FileProblem> problems;
  // The number lines read, a last record cut short included (an empty
  // last line is none), and the number of the last of them (0 for none).
  size_t number_lines = 0;
  double last_number = 0;
};

// A record as a view into the file's text, which must outlive it.
struct RecordView {
  double number;
  std::string_view text;
  int line;
};
struct RecordViews {
  std::vector<RecordView> records;
  std::vector<FileProblem> problems;
  size_t number_lines = 0;
  double last_number = 0;
};
// A record number that a file gives more than once, with the lines of
// its number lines in file order; the last of them is the one used.
struct RepeatedRecord {
  int record;
  std::vector<int> lines;
};
// Of the records whose number is a subscript, in order of number.
std::vector<RepeatedRecord> RepeatedRecords(const RecordFile& file);
std::vector<RepeatedRecord> RepeatedRecords(const RecordViews& file);
// A file of more records than kMaxRecords: made error 7, too_many_records,
// its bytes dropped.
struct DatabaseFile;
bool RefuseTooManyRecords(DatabaseFile* file);

// "index": every whole record.
RecordFile ParseIndex(const DataFileText& file);
RecordViews ParseIndexViews(const DataFileText& file);
// "bak.bak": the records whose number is a subscript; one that is not is
// a problem 9 and left out.
RecordFile ParseProfiles(const DataFileText& file);
RecordViews ParseProfileViews(const DataFileText& file);

// The numbers of the whole records of "index" or "bak.bak", as ParseIndex
// reads them, from the file's bytes given piece by piece: the second
// lines are passed over, never kept, so a pass over a big file holds one
// number line at a time.
class RecordNumberPass {
 public:
  explicit RecordNumberPass(std::function<void(double)> on_record) : on_record_(std::move(on_record)) {}
  // The next piece; false once the text has ended at an end-of-file mark
  // (what follows is no part of it).
  bool Take(std::string_view piece);
  // After the last piece: a last line without its line end still counts.
  void Finish();

 private:
  void EndLine();

  std::function<void(double)> on_record_;
  bool ended_ = false;
  bool second_line_ = false;  // the line being read is a record's second
  bool line_open_ = false;    // some byte of it has come
  std::string number_line_;   // the number line so far
  double number_ = 0;         // of the record whose second line is read
};

// "ident": one test per line, each line unchanged.
struct TestFile {
  std::vector<std::string> lines;
  std::vector<FileProblem> problems;
};
TestFile ParseTests(const DataFileText& file);

// A catalogue entry of 20 characters: the line padded or cut; the test's
// name is its first 19 characters, its StateCell the 20th.
std::string CatalogueEntry(std::string line);
// The name of a test as the lists show it: the first 19 characters of its
// entry without the blanks around them.
std::string TestName(std::string_view entry);

// The threshold of "sinir" from its first line: the first number (leading
// blanks skipped, up to the next blank, comma or tab), single precision.
float ThresholdValue(std::string_view first_line);
// The threshold where "sinir" is missing.
inline constexpr double kDefaultThreshold = 80;

// The encyclopedia file of bacterium `number`: "13.bak" for 13.
std::string EncyclopediaFileName(int number);

// One file of the database read whole from the folder `dir` (the data
// directory when empty), found as DataPath finds it.
struct DatabaseFile {
  int error = 0;      // the DOS error of the read; 0: read
  bool too_many_records = false;  // error 7: more than kMaxRecords
  std::string bytes;  // all its bytes; none when not read
  // Its text up to the end-of-file mark; not opened when not read.
  DataFileText Text() const;
};
DatabaseFile ReadDatabaseFile(std::string_view dir, std::string_view name);

// The four files of the database, each read and parsed here alone.
struct IndexFile {
  DatabaseFile file;
  RecordFile parsed;
};
IndexFile ReadIndex(std::string_view dir = {});
// "bak.bak", parsed by ParseProfiles.
IndexFile ReadProfiles(std::string_view dir = {});
struct CatalogueFile {
  DatabaseFile file;
  TestFile parsed;
};
CatalogueFile ReadCatalogue(std::string_view dir = {});
// "sinir": the threshold of its first line; its problems are those of
// reading that line (62: the file is empty).
struct ThresholdFile {
  DatabaseFile file;
  float value = 0;
  std::vector<FileProblem> problems;
};
ThresholdFile ReadThreshold(std::string_view dir = {});

// A protocol file: its first line as the sample's profile, padded with
// blanks or cut to `length`. An empty file gives no line (problem 62).
struct ProtocolFile {
  bool has_line = false;
  std::string profile;
  std::vector<FileProblem> problems;
};
ProtocolFile ParseProtocol(const DataFileText& file, size_t length);

}  // namespace vemko
