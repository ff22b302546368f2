// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/database_files.h"

#include <algorithm>
#include <cstring>
#include <cmath>

#include "system/files.h"
#include "system/line_spans.h"
#include "system/number_format.h"

namespace vemko {
namespace {

// Turns the bytes of the database files into records, and collects what goes wrong as numbered
// problems instead of stopping. A file is read whole, its text is taken up to the end-of-file
// mark, and a LineReader walks that text; the parsers loop on its Eof and take over its problems
// at the end. Record files are parsed as views into the text first, then copied so that the result
// can outlive it. RecordNumberPass finds the same two-line records in pieces of a file, without
// its whole text in memory.
constexpr size_t kEntryLength = 20;

}  // namespace

std::string LineReader::ReadLine() { return std::string(ReadLineView()); }

// A failed read gives an empty line and moves neither pos_ nor line_, so two failed reads in a row
// report the same line number.
std::string_view LineReader::ReadLineView() {
  if (!file_.opened) {
    problems.push_back({52, line_ + 1});
    failed_ = true;
    return {};
  }
  const std::string& text = file_.text;
  if (pos_ >= text.size()) {
    problems.push_back({62, line_ + 1});
    failed_ = true;
    return {};
  }
  ++line_;
  return NextLine(text, &pos_);
}

size_t RecordCount(std::string_view text) {
  size_t lines = 0;
  // memchr takes wide steps over a file of a million records.
  for (const char *p = text.data(), *end = p + text.size();
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr; ++p)
    ++lines;
  // A last line without its LF is a line too: "1\nA\n2" has two LFs, so three lines, and (3 + 1) /
  // 2 gives two records.
  if (!text.empty() && text.back() != '\n') ++lines;
  return (lines + 1) / 2;
}

int RecordSubscript(double value) {
  // Halves go to the even neighbour in the default rounding mode: 2.5 becomes 2, and 0.5 becomes
  // 0, which is refused.
  double n = std::nearbyint(value);
  // Written as a negated range so that NaN, which fails both comparisons, gives 0 as well. The
  // cast below needs a value that fits an int.
  if (!(n >= 1 && n <= kMaxBacteriumNumber)) return 0;
  return static_cast<int>(n);
}

namespace {

RecordFile Copies(RecordViews views) {
  RecordFile out;
  out.records.reserve(views.records.size());
  for (const RecordView& r : views.records) out.records.push_back({r.number, std::string(r.text), r.line});
  out.problems = std::move(views.problems);
  out.number_lines = views.number_lines;
  out.last_number = views.last_number;
  return out;
}

}  // namespace

// Whole records in a loop that ends at the end of the file. A read that
// cannot succeed (record cut short) is still made, so that it is reported,
// but its record is dropped.
RecordViews ParseIndexViews(const DataFileText& file) {
  RecordViews out;
  out.records.reserve(std::min(RecordCount(file.text), kMaxRecords));
  LineReader reader(file);
  do {
    bool complete = !reader.Eof();
    int line = reader.line() + 1;
    const bool had_line = !reader.Eof();
    const std::string_view number_line = reader.ReadLineView();
    double n = NumericValue(number_line);
    // An empty last line is not counted as a number line, though the record it would start is
    // still reported as cut short.
    if (had_line && !(reader.Eof() && number_line.empty())) {
      ++out.number_lines;
      out.last_number = n;
    }
    complete = complete && !reader.Eof();
    const std::string_view text = reader.ReadLineView();
    if (!complete) continue;
    out.records.push_back({n, text, line});
  } while (!reader.Eof());
  out.problems = std::move(reader.problems);
  return out;
}

RecordFile ParseIndex(const DataFileText& file) { return Copies(ParseIndexViews(file)); }

bool RecordNumberPass::Take(std::string_view piece) {
  if (ended_) return false;
  if (size_t mark = piece.find(kDosEndOfFile); mark != std::string_view::npos) {
    piece = piece.substr(0, mark);
    ended_ = true;
  }
  while (!piece.empty()) {
    const size_t end = piece.find('\n');
    const std::string_view part = piece.substr(0, end);
    // A number may be split between pieces, so it is gathered here: "1" then "2\nAb" gives 12.
    // Bytes of a second line are dropped.
    if (!second_line_) number_line_.append(part);
    line_open_ = line_open_ || !part.empty();
    if (end == std::string_view::npos) break;
    line_open_ = true;
    EndLine();
    piece.remove_prefix(end + 1);
  }
  return !ended_;
}

void RecordNumberPass::EndLine() {
  if (second_line_) {
    // A record is told only when its second line ends, so a number with nothing after it is never
    // passed on.
    on_record_(number_);
  } else {
    std::string_view line = number_line_;
    // The CR is dropped here, not in Take, since it may come in an earlier piece than its LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    number_ = NumericValue(line);
    number_line_.clear();
  }
  second_line_ = !second_line_;
  line_open_ = false;
}

void RecordNumberPass::Finish() {
  // After "5\nX" this ends the X and so reports 5; after "5\n" no line is open and nothing is
  // reported.
  if (line_open_) EndLine();
}


namespace {

template <typename Records>
std::vector<RepeatedRecord> RepeatedOf(const Records& file) {
  std::vector<std::pair<int, int>> numbers;  // subscript, line
  numbers.reserve(file.records.size());
  for (const auto& r : file.records)
    if (int n = RecordSubscript(r.number)) numbers.push_back({n, r.line});
  std::sort(numbers.begin(), numbers.end());
  std::vector<RepeatedRecord> out;
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j < numbers.size() && numbers[j].first == numbers[i].first) ++j;
    if (j - i > 1) {
      RepeatedRecord r{numbers[i].first, {}};
      for (size_t k = i; k < j; ++k) r.lines.push_back(numbers[k].second);
      out.push_back(std::move(r));
    }
    i = j;
  }
  return out;
}

}  // namespace

std::vector<RepeatedRecord> RepeatedRecords(const RecordFile& file) { return RepeatedOf(file); }
std::vector<RepeatedRecord> RepeatedRecords(const RecordViews& file) { return RepeatedOf(file); }

RecordViews ParseProfileViews(const DataFileText& file) {
  RecordViews out = ParseIndexViews(file);
  // The bad numbers come before the failed reads, as they are met.
  std::vector<FileProblem> problems;
  size_t kept = 0;
  for (const RecordView& r : out.records) {
    if (RecordSubscript(r.number) == 0) {
      problems.push_back({9, r.line});
      continue;
    }
    // Good records are moved forward in place. kept never passes the record being read, and the
    // vector is not resized until the loop is over.
    out.records[kept++] = r;
  }
  out.records.resize(kept);
  problems.insert(problems.end(), out.problems.begin(), out.problems.end());
  out.problems = std::move(problems);
  out.number_lines = 0;
  out.last_number = 0;
  return out;
}

RecordFile ParseProfiles(const DataFileText& file) { return Copies(ParseProfileViews(file)); }

// An empty file gives no lines and one problem 62. A final LF adds no empty test, as the reader is
// then at the end.
TestFile ParseTests(const DataFileText& file) {
  TestFile out;
  LineReader reader(file);
  do {
    bool complete = !reader.Eof();
    std::string line = reader.ReadLine();
    if (!complete) continue;
    out.lines.push_back(std::move(line));
  } while (!reader.Eof());
  out.problems = std::move(reader.problems);
  return out;
}

std::string CatalogueEntry(std::string line) {
  line.resize(kEntryLength, ' ');
  return line;
}

std::string TestName(std::string_view entry) {
  // Leaves out the 20th character, which is the test's state and not part of its name.
  return std::string(TrimBlanks(entry.substr(0, kEntryLength - 1)));
}

float ThresholdValue(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // A comma ends the number as a blank does, so of "82,5" only "82" is read.
  size_t end = text.find_first_of(" ,\t");
  if (end != std::string_view::npos) text = text.substr(0, end);
  return static_cast<float>(NumericValue(text));
}

ProtocolFile ParseProtocol(const DataFileText& file, size_t length) {
  ProtocolFile out;
  LineReader reader(file);
  out.has_line = !reader.Eof();
  // Read even when the file is empty, so that the failure is recorded; the profile then stays
  // empty and is not padded.
  std::string line = reader.ReadLine();
  if (out.has_line) {
    line.resize(length, ' ');
    out.profile = std::move(line);
  }
  out.problems = std::move(reader.problems);
  return out;
}

DataFileText DatabaseFile::Text() const {
  if (error != 0) return {};
  return {true, std::string(TextPart(bytes))};
}

DatabaseFile ReadDatabaseFile(std::string_view dir, std::string_view name) {
  DatabaseFile file;
  file.error = ReadWholeFile(dir, name, &file.bytes);
  // Keeps the rule that a file with an error holds no bytes, even if the read failed part way.
  if (file.error != 0) file.bytes.clear();
  return file;
}

namespace {

// A file of the database read whole, and its text parsed.
template <typename File, typename Parsed>
File ReadParsed(std::string_view dir, std::string_view name, Parsed (*parse)(const DataFileText&)) {
  File out{ReadDatabaseFile(dir, name), {}};
  // After a failed read the text counts as not opened, so the parser itself records problem 52.
  out.parsed = parse(out.file.Text());
  return out;
}

}  // namespace

// True only when this call refuses the file; one that failed earlier keeps its own error and gives
// false. Exactly kMaxRecords records still pass.
bool RefuseTooManyRecords(DatabaseFile* file) {
  if (file->error != 0 || RecordCount(TextPart(file->bytes)) <= kMaxRecords) return false;
  file->error = 7;
  file->too_many_records = true;
  // Swapping with an empty string gives the memory back, where clear could keep it reserved.
  std::string().swap(file->bytes);
  return true;
}

namespace {

// "index" and "bak.bak": a file of more records than a database holds is
// refused whole, before anything is built from it.
IndexFile ReadRecords(std::string_view dir, std::string_view name, RecordFile (*parse)(const DataFileText&)) {
  IndexFile out{ReadDatabaseFile(dir, name), {}};
  RefuseTooManyRecords(&out.file);
  if (out.file.error != 0) {
    out.parsed = parse({});
    return out;
  }
  // The text is parsed where the bytes lie (the records are copies), then
  // the bytes are whole again: no second copy of a big file.
  DataFileText text{true, std::move(out.file.bytes)};
  const size_t text_size = TextPart(text.text).size();
  // The end-of-file mark and whatever follows it are set aside, so that the parser sees only the
  // text and the bytes can be restored in full.
  std::string tail = text.text.substr(text_size);
  text.text.resize(text_size);
  out.parsed = parse(text);
  out.file.bytes = std::move(text.text.append(tail));
  return out;
}

}  // namespace

IndexFile ReadIndex(std::string_view dir) { return ReadRecords(dir, "index", ParseIndex); }

IndexFile ReadProfiles(std::string_view dir) { return ReadRecords(dir, "bak.bak", ParseProfiles); }

CatalogueFile ReadCatalogue(std::string_view dir) { return ReadParsed<CatalogueFile>(dir, "ident", ParseTests); }

ThresholdFile ReadThreshold(std::string_view dir) {
  ThresholdFile out{ReadDatabaseFile(dir, "sinir"), 0, {}};
  // Needs a variable of its own: the reader keeps a reference to it. kDefaultThreshold is not
  // applied here, so the caller must look at file.error.
  DataFileText text = out.file.Text();
  LineReader reader(text);
  out.value = ThresholdValue(reader.ReadLine());
  out.problems = std::move(reader.problems);
  return out;
}

std::string EncyclopediaFileName(int number) { return std::to_string(number) + ".bak"; }

}  // namespace vemko
